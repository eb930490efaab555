// On-screen-display options and text lines: texts keep their blanks both ways, and a text the
// board could not take as one line is refused by the parser and never generated.

#include "engine/OsdCommands.h"
#include "engine/EngineTestSupport.h"
#include "engine/ParseReply.h"

#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

TEST(OsdCommands, OptionsLines) {
    Changes message2 = {
        {"OSDFlipVertical(0)", "1"},  {"OSDLeft(1)", "10"},           {"OSDTop(1)", "20"},
        {"OSDScale(1)", "4"},         {"OSDForegroundGreen(1)", "0"}, {"OSDBackgroundRed(1)", "7"},
        {"OSDBackgroundBlue(1)", "9"}};
    Changes enabled = message2;
    enabled["OSDEnabled(0)"] = "1";
    RunParseCases({
        {"ZR4 OSDOpt2=0 1 10 20 4 255 0 255 7 0 9 1", false, enabled},
        {"zr4 osdopt2=0 1 10 20 4 255 0 255 7 0 9", false, message2}, // 11 fields keep the enabled flag
        {"ZR4 OSDOpt2=0 1 10 20 5 255 0 255 7 0 9 1", true, {}},
        {"ZR4 OSDOpt2=0 1 10 20 0.5 255 0 255 7 0 9 1", true, {}},
        {"ZR4 OSDOpt2=0 1 10 20 4 255 0 255 7 0 9 2", true, {}},
        {"ZR4 OSDOpt2=0 1 10 20 4 255 0 255 7 0 x 1", true, {}},
        {"ZR4 OSDOpt2=0 1 10 20 4 255 0 255 7 0", true, {}},
        {"ZR4 OSDOpt2=0 yes 10 20 4 255 0 255 7 0 9", true, {}},
        {"ZR4 OSDOpt3=1 0 -5 9999 1 255 255 255 0 0 0",
         false,
         {{"OSDFlipHorizontal(0)", "1"}, {"OSDLeft(2)", "-5"}, {"OSDTop(2)", "9999"}}},
        {"ZR4 OSDOpt4=1 0 0 0 1 255 255 255 0 0 0", true, {}},
    });
    // The flips and the enabled flag belong to the channel: the last options line wins.
    clsQYModuleProperties m;
    ParseReply("ZR4 OSDOpt1=1 1 0 0 1 255 255 255 0 0 0 1", m);
    ParseReply("ZR4 OSDOpt2=0 1 0 0 1 255 255 255 0 0 0 0", m);
    ParseReply("ZR4 OSDOpt3=1 0 0 0 1 255 255 255 0 0 0", m);
    EXPECT_EQ(m.OSDFlipHorizontal(0), "1");
    EXPECT_EQ(m.OSDFlipVertical(0), "0");
    EXPECT_EQ(m.OSDEnabled(0), "0");
}

TEST(OsdCommands, TextLines) {
    RunParseCases({
        {"ZR4 OSD1=1 Hello", false, {{"OSD1Message(0)", "Hello"}}},
        {"zr4 osd2=2 Hello", false, {{"OSD2Message(1)", "Hello"}}},
        {"ZR4 OSD3=3   A  B ", false, {{"OSD3Message(2)", "  A  B "}}}, // the second blank is the text's
        {"ZR4 OSD1=\t 2\tx\ty", true, {}},                              // a tab inside the text
        {"ZR4 OSD1=\t 2\tx y", false, {{"OSD1Message(1)", "x y"}}},     // a tab as the separator is fine
        {"ZR4 OSD1=2 a=b", false, {{"OSD1Message(1)", "a=b"}}},
        {"ZR4 OSD1=1", true, {}},
        {"ZR4 OSD3=4 Hello", true, {}},
        {"ZR4 OSD3=0 Hello", true, {}},
        {"ZR4 OSD3=first Hello", true, {}},
        {"ZR4 OSD2=2.5 Hello", false, {{"OSD2Message(2)", "Hello"}}}, // 1.5 rounds to the even index 2
        {"ZR4 OSD2=1.5 Hello", false, {{"OSD2Message(0)", "Hello"}}}, // 0.5 rounds to 0
        {"ZR4 OSD1=1 Caf\xe9", true, {}},
        {"ZR4 OSD1=1 bell\x07", true, {}},
        {"ZR4 OSD1=1 a\x11", true, {}},
        {"ZR4 OSD1=1 a\rZR4 SAVE=1", true, {}},
        {"ZR4 OSD1=1 ~ !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}",
         false,
         {{"OSD1Message(0)", "~ !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}"}}},
    });
    // A line ending in its separator stores the empty text.
    clsQYModuleProperties m;
    m.OSD1Message(0, "old");
    ParseReply("ZR4 OSD1=1 ", m);
    EXPECT_EQ(m.OSD1Message(0), "");
}

TEST(OsdCommands, GeneratedLinesKeepTheTextAndRefuseUnprintableCharacters) {
    clsQYModuleProperties m;
    m.OSD2Message(3 + 2, "  A  B ");
    m.OSDLeft(3 + 1, "12");
    m.OSDEnabled(1, "1");
    EXPECT_EQ(BuildOSDTextCommand(m, 1, 2, 3), "ZR4 OSD2=3   A  B ");
    EXPECT_EQ(BuildOSDTextCommand(m, 1, 2, 1), "ZR4 OSD2=1 ");
    EXPECT_EQ(BuildOSDOptCommand(m, 1, 2), "ZR4 OSDOpt2=0 0 12 0 1 255 255 255 0 0 0 1");

    for (const char* bad : {"a\tb", "line\r", "\n", "x\x11", "\x7f", "\xc3\xa9"}) {
        m.OSD3Message(0, bad);
        try {
            BuildOSDTextCommand(m, 0, 3, 1);
            ADD_FAILURE() << "generated a line with an unprintable text";
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), ErrInvalidLine);
            EXPECT_EQ(e.description(), std::string("Invalide Line:  ZR4 OSD3=1 ") + bad);
        }
    }
}
