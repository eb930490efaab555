// The parser frame: word splitting, empty and comment lines, the prefix, the dispatch, and the
// words that only report (status and measurements) or change nothing.

#include "engine/ParseReply.h"
#include "engine/CommandGrammar.h"
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

// Word 0 ends at the first blank, and word 1 ends at the first "=" or at the line's end. The
// values after it are split at runs of blanks and tabs, with trailing separators dropped. "ZR4
// ==1" gives an empty word 1, and the second "=" stays in the value "=1".
TEST(CommandGrammar, SplitsWordsAtTheFirstEqualsAndRunsOfSeparators) {
    using Words = std::vector<std::string>;
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"ZR4 ICA=1 2", {"ZR4", "ICA", "1", "2"}},
        {"ZR4 VLST=\t 1 \t\t0  50 \t", {"ZR4", "VLST", "1", "0", "50"}},
        {"ZR4 SAVE=", {"ZR4", "SAVE"}},
        {"ZR4 SAVE=   ", {"ZR4", "SAVE"}},
        {"ZR4 OSD1=1 a=b", {"ZR4", "OSD1", "1", "a=b"}}, // "=" after word 1 is an ordinary character
        {"a=b c", {"a=b", "c"}},                         // and so is one in word 0
        {"ZR4 ==1", {"ZR4", "", "=1"}},
        {"ZR4", {"ZR4"}},
        {" ", {""}},
        {"//Connection= 3", {"//Connection=", "3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << '"' << c.line << '"';

    // A separator before word 0 or inside word 1, or a second blank between them, refuses with
    // ErrInvalidLine. "// a b" fails because "a b" is read as word 1.
    for (const char* bad :
         {"ZR4  SAVE=1", "ZR4 SAVE =1", "ZR4 SA VE=1", "\tZR4 SAVE=1", "  ", "// a b", "ZR4 SAVE\t=1"})
        EXPECT_EQ(ErrorOf([&] { SplitCommandLine(bad); }), ErrInvalidLine) << '"' << bad << '"';
}

// An empty line or a lone CRLF is accepted and stores nothing, while a lone blank or CR is
// refused. The prefix must be ZR4 in any case, and a word with no value after "=" is refused.
// SAVE, APPLY, RESTORE, ADCPhaseA and IBDA are accepted without storing anything. Unknown words,
// VIDI and ADCB are refused.
TEST(ParseReply, FrameAcceptsIgnoresAndRefuses) {
    RunParseCases({
        {"", false, {}},
        {"\r\n", false, {}},
        {" ", true, {}},
        {"\r", true, {}},
        {"ZR4", true, {}},
        {"ZR4 SAVE", true, {}},
        {"ZR4 SAVE=", true, {}},
        {"ZR4 SAVE=  \t", true, {}},
        {"ZR4 SAVE=1", false, {}},
        {"zr4 apply=x y", false, {}},
        {"Zr4 Restore=0", false, {}},
        {"ZR4 ADCPhaseA=17", false, {}},
        {"zr4 ibda=1", false, {}},
        {"ZR4  SAVE=1", true, {}},
        {"ZR5 SAVE=1", true, {}},
        {"ZR4 BOGUS=1", true, {}},
        {"ZR4 VIDI=PROG 0", true, {}}, // the live decoder word is written only
        {"ZR4 ADCB=PROG DSS 1 4 0 0 0 0 0 0", true, {}},
        {"ZR4 =1", true, {}},
        // Separators after "=" and between values, blanks or tabs, read like single blanks.
        {"zr4 vlst=\t1  0\t50 \t", false, {{"PDPanel(0)", "1"}, {"VideoLostDelay(0)", "50"}}},
    });
}

// "//Connection=" is matched in any case and stores its single value after an optional blank. A
// value such as COM3, or an empty one, is accepted but stores nothing, and two values refuse the
// line. After the case-exact "//ZR4 " marker, PictureA and PictureB keep the rest of the line with
// its inner and trailing blanks, but not the separators right after "=".
TEST(ParseReply, CommentLines) {
    // Custom stores nothing for either VESA word, and OutVesaStandard also stores nothing for the
    // NTSC and 720p60 names shown. HorizSyncWidth keeps its first number and ignores a non-number.
    // Unknown marker words, a word without "=" and plain comments are accepted and ignored.
    RunParseCases({
        {"//Connection=3", false, {{"Connection", "3"}}},
        {"//CONNECTION=3", false, {{"Connection", "3"}}},
        {"//Connection= 3", false, {{"Connection", "3"}}},
        {"//connection=255", false, {{"Connection", "255"}}},
        {"//Connection=COM3", false, {}},
        {"//Connection=", false, {}},
        {"//Connection=&H10", false, {{"Connection", "&H10"}}},
        {"//Connection= 3 4", true, {}},
        {"//ZR4 PictureA=C:\\My Pictures\\a  b.bmp  ",
         false,
         {{"AOIPictureFile(0)", "C:\\My Pictures\\a  b.bmp  "}}},
        {"//ZR4 pictureb=\t x", false, {{"AOIPictureFile(1)", "x"}}},
        {"//ZR4 PictureA=", false, {}},
        {"//ZR4 OutVesaStandard=640 x 480 @ 60Hz", false, {{"OutputVesaStandard(0)", "640 x 480 @ 60Hz"}}},
        {"//ZR4 OUTVESASTANDARD=1600 X 1200 @ 60HZ",
         false,
         {{"OutputVesaStandard(0)", "1600 X 1200 @ 60HZ"}}},
        {"//ZR4 OutVesaStandard=Custom", false, {}},
        {"//ZR4 OutVesaStandard=NTSC (for Video input)", false, {}},
        {"//ZR4 OutVesaStandard=720p60 ", false, {}},
        {"//ZR4 InVesaStandardA=ntsc (for video input)",
         false,
         {{"InputVesaStandard(0)", "ntsc (for video input)"}}},
        {"//ZR4 InVesaStandardB=720P60", false, {{"InputVesaStandard(1)", "720P60"}}},
        {"//ZR4 InVesaStandardA=Custom", false, {}},
        {"//ZR4 HorizSyncWidthA=44", false, {{"InputHPulseWidth(0)", "44"}}},
        {"//ZR4 HORIZSYNCWIDTHB=12 13", false, {{"InputHPulseWidth(1)", "12"}}},
        {"//ZR4 HorizSyncWidthB=x", false, {}},
        {"//zr4 PictureA=x", false, {}}, // the marker keeps its case
        {"//ZR4 Unknown=5", false, {}},
        {"//ZR4 PictureA", false, {}},
        {"//comment", false, {}},
        {"// a b", true, {}},
        {"//ZR4 Picture A=x", true, {}},
    });
}

// Status needs seven fields and stores the configuration values only when all four follow,
// ignoring anything after them. Nine fields therefore store seven values. MEAS2 needs thirteen
// fields plus an optional scan type, and MEAS takes seven in its own order. One field fewer
// refuses either word.
TEST(ParseReply, StatusAndMeasurementReplies) {
    Changes status7 = {{"FWConfig(0)", "6"}, {"FWRev(0)", "1a"},     {"FPGARev(0)", "3"}, {"BoardID(0)", "2"},
                       {"Table(0)", "9"},    {"BoardState(0)", "5"}, {"Adjusted(0)", "1"}};
    Changes status11 = status7;
    status11.insert({{"Config1(0)", "A1"}, {"Config2(0)", "B2"}, {"Config3(0)", "C3"}, {"Config4(0)", "D4"}});
    Changes meas2 = {
        {"MeasVTotal(0)", "525"},         {"MeasVSyncPulseWidth(0)", "3"},  {"MeasVPolarity(0)", "0"},
        {"MeasLineTime(0)", "31.778"},    {"MeasHSyncPulseWidth(0)", "96"}, {"MeasHPolarity(0)", "1"},
        {"MeasFrameRate(0)", "59.94"},    {"MeasPixelClock(0)", "25.175"},  {"MeasVactive(0)", "480"},
        {"MeasVActiveStart(0)", "36"},    {"MeasHActive(0)", "640"},        {"MeasHActiveStart(0)", "145"},
        {"MeasHorizontalTotal(0)", "800"}};
    Changes meas2scan = meas2;
    meas2scan["MeasScanType(0)"] = "INT";
    RunParseCases({
        {"ZR4 Status=6 1a 3 2 9 5 1", false, status7},
        {"ZR4 STATUS=6 1a 3 2 9 5 1 A1 B2", false, status7},
        {"zr4 status=6 1a 3 2 9 5 1 A1 B2 C3 D4 extra", false, status11},
        {"ZR4 Status=6 1a 3 2 9 5", true, {}},
        {"ZR4 MEAS2=525 3 0 31.778 96 1 59.94 25.175 480 36 640 145 800", false, meas2},
        {"ZR4 MEAS2=525 3 0 31.778 96 1 59.94 25.175 480 36 640 145 800 INT", false, meas2scan},
        {"ZR4 MEAS2=525 3 0 31.778 96 1 59.94 25.175 480 36 640 145", true, {}},
        {"ZR4 meas=640 31.778 480 525 1 0 25.175",
         false,
         {{"MeasHActive(0)", "640"},
          {"MeasLineTime(0)", "31.778"},
          {"MeasVactive(0)", "480"},
          {"MeasVTotal(0)", "525"},
          {"MeasHPolarity(0)", "1"},
          {"MeasVPolarity(0)", "0"},
          {"MeasPixelClock(0)", "25.175"}}},
        {"ZR4 MEAS=640 31.778 480 525 1 0", true, {}},
    });
}

// A reply with a single configuration byte updates FWRev but leaves all four Config values from
// the earlier eleven-field reply.
TEST(ParseReply, StatusKeepsConfigurationBytesOfAShortReply) {
    clsQYModuleProperties m;
    ParseReply("ZR4 Status=6 1 3 2 0 0 1 A1 B2 C3 D4", m);
    ParseReply("ZR4 Status=6 2 3 2 0 0 1 FF", m);
    EXPECT_EQ(m.FWRev(0), "2");
    EXPECT_EQ(m.Config1(0), "A1");
    EXPECT_EQ(m.Config4(0), "D4");
}

TEST(ParseReply, AControlCharacterRefusesTheWholeLine) {
    // Fields that are stored unchecked (decoder values, OFORM mapping, comment values) would carry
    // such a byte on to the board, where CR ends the line and DC1 the reply. Tab is a separator.
    const std::string dc1(1, '\x11'), dc3(1, '\x13'), del(1, '\x7f'), nul(1, '\0');
    // The check covers comment lines and unchecked fields alike. A trailing LF is refused, though
    // a line of only CRLF is accepted. Bytes at 0x80 and above are not treated as control
    // characters, so the picture name holding them is stored.
    RunParseCases({
        {"ZR4 VIDA=INT 0 svideo PAL 120 1.1 0.9 -10" + dc1, true, {}},
        {"ZR4 VIDA=INT 0 svid" + dc3 + "eo PAL 120 1.1 0.9 -10", true, {}},
        {"ZR4 VIDA=INT 0 svideo\rPAL 120 1.1 0.9 -10", true, {}},
        {"ZR4 OFORM=lvds 1 1 " + del, true, {}},
        {"ZR4 OFORM=lvds 1 1 0" + nul + "1", true, {}},
        {"ZR4 SAVE=1\n", true, {}},
        {"//ZR4 PictureA=C:\\a" + dc1 + ".bmp", true, {}},
        {"//Connection=3\x1b", true, {}},
        {"// any comment \x07", true, {}},
        {"ZR4 VIDA=INT\t0\tsvideo PAL 120 1.1 0.9 -10",
         false,
         {{"InputType(0)", "INT"},
          {"VideoOddSignalPol(0)", "0"},
          {"VideoInput(0)", "SVIDEO"},
          {"VideoStandard(0)", "PAL"},
          {"VideoLuminanceBrightness(0)", "120"},
          {"VideoLuminanceContrast(0)", "1.1"},
          {"VideoChrominanceSaturation(0)", "0.9"},
          {"VideoChrominanceHue(0)", "-10"}}},
        {"//ZR4 PictureA=C:\\caf\xc3\xa9.bmp", false, {{"AOIPictureFile(0)", "C:\\caf\xc3\xa9.bmp"}}},
    });
}
