/*
 * Checks the board rules: firmware versions built from a configuration byte and a revision byte,
 * the older or newer board style, the table status byte, which file lines Apply sends, the
 * frame-ratio clock warning, the ordered settings queries and their conditions, reply lines and
 * boolean text. Module properties are filled through channel-0 setters, and the helpers
 * RatioModule, Words and Asked feed them to the functions under test. Failures raised inside a
 * call are caught with ErrorOf and compared as error codes.
 */
#include "shell/BoardRules.h"
#include "base/VbCompat.h"
#include "engine/ParseReply.h"
#include "model/ModelTestHelpers.h"
#include "model/clsQYModuleProperties.h"

#include <gtest/gtest.h>

namespace zr4 {
namespace {

using test::ErrorOf;

// The revision byte is read as hexadecimal and becomes the digits after the point, so "0C" gives
// 3.12, not 3.0C. That makes 3.12 compare below 3.6. An empty pair gives 0.0, below the
// on-screen-display firmware.
TEST(BoardRules, FirmwareVersionComparesAsADecimalFraction) {
    struct Case {
        const char* config;
        const char* rev;
        double version;
        bool osd;
    };
    const Case cases[] = {
        {"03", "0C", 3.12, false}, // revision 12 makes 3.12, which is below 3.6
        {"03", "05", 3.5, false},  {"03", "06", 3.6, true}, {"05", "02", 5.2, true},
        {"06", "0D", 6.13, true},  {"", "", 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + "." + c.rev);
        EXPECT_DOUBLE_EQ(FirmwareVersion(c.config, c.rev), c.version);
        // kOsdFirmware lies above 3.5 and at or below 3.6, as the 3.5 and 3.6 rows fix.
        EXPECT_EQ(FirmwareVersion(c.config, c.rev) >= kOsdFirmware, c.osd);
    }
}

// Only a board that answered is judged, and only majors below 6 count as older.
TEST(BoardRules, BoardStyleFollowsTheMajorOfABoardThatAnswered) {
    EXPECT_TRUE(IsOlderBoard("05", true));
    EXPECT_TRUE(IsOlderBoard("3", true));
    EXPECT_FALSE(IsOlderBoard("06", true));
    EXPECT_FALSE(IsOlderBoard("05", false)); // no board: nothing to reconcile with
    // Firmware 10 and above: the board's hexadecimal major, not a decimal misreading of it.
    EXPECT_FALSE(IsOlderBoard("0A", true));
    // "0A" is read as hexadecimal 10; a decimal read would not give 10.
    EXPECT_EQ(FirmwareMajor("0A"), 10);
}

// These cases show that one status text yields both the table number and the automatic flag: "11"
// gives table 3 with the flag set, and "7" gives table 7 without it.
TEST(BoardRules, TableByteCarriesTheTableAndTheAutoBit) {
    EXPECT_EQ(TableFromStatus("11").table, 3);
    EXPECT_TRUE(TableFromStatus("11").autoMode);
    EXPECT_EQ(TableFromStatus("7").table, 7);
    EXPECT_FALSE(TableFromStatus("7").autoMode);
    // Empty text gives table 0 with the flag clear rather than an error.
    EXPECT_EQ(TableFromStatus("").table, 0);
    EXPECT_FALSE(TableFromStatus("").autoMode);
}

// Comment lines, even ones holding a valid command after "//", are never sent. OSD lines are sent
// only when the label reaches 3.6, and an empty label counts as below it. Other commands are sent
// whatever the label.
TEST(BoardRules, ApplySkipsCommentsAndOsdLinesOfOldFirmware) {
    struct Case {
        const char* line;
        const char* label;
        bool sent;
    };
    const Case cases[] = {
        {"", "6.13", false},
        {"//ZR4 OutVesaStandard=VGA", "6.13", false},
        {"//Connection=3", "6.13", false},
        {"ZR4 OSD1=1 HELLO", "3.12", false},
        {"ZR4 OSDOpt1=0 0 1", "3.5", false},
        {"ZR4 OSD1=1 HELLO", "", false},
        {"ZR4 OSD1=1 HELLO", "3.6", true},
        {"ZR4 OSDOpt1=0 0 1", "6.13", true},
        {"ZR4 OTIME=640 800 97 96 480 525 36 2 NEG NEG 0 PROG", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplySendsLine(c.line, c.label), c.sent) << c.line << " @ " << c.label;
}

// Every divisor is 1 or a fixed total, so hTotal alone sets the clock: 1365 gives 136.5 MHz, as
// the check after the loop confirms.
clsQYModuleProperties RatioModule(const char* config, const char* rev, const char* hTotal) {
    clsQYModuleProperties m;
    m.FWConfig(0, config);
    m.FWRev(0, rev);
    m.SyncSource(0, "RATIO");
    m.OutputInFrames(0, "1");
    m.OutputOutFrames(0, "1");
    m.OutputHTotal(0, hTotal);
    m.OutputVTotal(0, "100");
    m.InputLineTime(0, "1");
    m.InputVTotal(0, "1000");
    return m;
}

TEST(BoardRules, FrameRatioClockWarningBoundaries) {
    struct Case {
        const char* config;
        const char* rev;
        const char* hTotal;
        bool warn;
    };
    const Case cases[] = {
        {"6", "0C", "1365", true},  // 6.12, 136.5 MHz
        {"6", "0D", "1365", false}, // 6.13 supports it
        {"6", "0C", "1360", false}, // exactly 136 passes
        {"5", "63", "1361", true},  // any 5.x
        {"07", "00", "2000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + "." + c.rev + " " + c.hTotal);
        const clsQYModuleProperties m = RatioModule(c.config, c.rev, c.hTotal);
        EXPECT_EQ(FrameRatioClockWarning(m, 0), c.warn);
    }
    EXPECT_DOUBLE_EQ(FrameRatioClockMHz(RatioModule("6", "0C", "1365"), 0), 136.5);

    clsQYModuleProperties clockSync = RatioModule("6", "0C", "1365");
    // Only the RATIO sync source is checked; CLOCK never warns.
    clockSync.SyncSource(0, "CLOCK");
    EXPECT_FALSE(FrameRatioClockWarning(clockSync, 0));

    clsQYModuleProperties noLineTime = RatioModule("6", "0C", "1365");
    noLineTime.InputLineTime(0, "");
    // An empty line time divides by zero, and zero input and output frames overflow. Both are
    // raised as errors, not returned as false.
    EXPECT_EQ(ErrorOf([&] { FrameRatioClockWarning(noLineTime, 0); }), ErrDivisionByZero);
    clsQYModuleProperties nothing = RatioModule("6", "0C", "1365");
    nothing.OutputOutFrames(0, "0");
    nothing.OutputInFrames(0, "0");
    EXPECT_EQ(ErrorOf([&] { FrameRatioClockWarning(nothing, 0); }), ErrOverflow);
}

std::vector<std::string> Words(bool oldStyle) {
    std::vector<std::string> words;
    for (const SettingsQuery& q : SettingsQueries(oldStyle))
        words.push_back(q.word);
    return words;
}

// Both styles share the common head and the tail. The newer style adds VIDG and VIDL in the
// middle, and the older style adds BLPU and BLPD there instead.
TEST(BoardRules, SettingsQueriesInOrderForBothStyles) {
    const std::vector<std::string> common = {"ICA",  "ADCA",  "DVIA",   "VIDA",  "ADJA",  "RGBA", "NVMA",
                                             "SCPA", "OTIME", "OCSYNC", "OSYNC", "OFORM", "PNPU", "PNPD"};
    const std::vector<std::string> tail = {"VLST",    "CTRST",   "BRGHT", "Status", "OSDOpt1",
                                           "OSDOpt2", "OSDOpt3", "OSD1",  "OSD2",   "OSD3"};
    std::vector<std::string> newer = common, older = common;
    newer.insert(newer.end(), {"VIDG", "VIDL"});
    older.insert(older.end(), {"BLPU", "BLPD"});
    newer.insert(newer.end(), tail.begin(), tail.end());
    older.insert(older.end(), tail.begin(), tail.end());
    EXPECT_EQ(Words(false), newer);
    EXPECT_EQ(Words(true), older);
}

// The words asked of a module, judged as the load would judge them.
std::vector<std::string> Asked(const clsQYModuleProperties& m, bool oldStyle) {
    std::vector<std::string> words;
    for (const SettingsQuery& q : SettingsQueries(oldStyle))
        if (QueryWanted(q, m, 0, oldStyle))
            words.push_back(q.word);
    return words;
}

TEST(BoardRules, QueryConditions) {
    clsQYModuleProperties m;
    m.FWConfig(0, "03");
    m.FWRev(0, "0C"); // 3.12
    std::vector<std::string> asked = Asked(m, false);
    // Below 3.6 with DCS disabled, OCSYNC is skipped and the list ends at Status, since every OSD
    // query is dropped.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "OCSYNC"), 0);
    EXPECT_EQ(asked.back(), "Status");

    // The firmware reaches 3.6 and DCS is enabled together, so both OCSYNC and the six OSD queries
    // appear.
    m.OutputDCSEnabled(0, "1");
    m.FWRev(0, "06"); // 3.6
    asked = Asked(m, false);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "OCSYNC"), 1);
    EXPECT_EQ(std::vector<std::string>(asked.end() - 6, asked.end()),
              (std::vector<std::string>{"OSDOpt1", "OSDOpt2", "OSDOpt3", "OSD1", "OSD2", "OSD3"}));

    asked = Asked(m, true); // the older style has one message
    EXPECT_EQ(std::vector<std::string>(asked.end() - 3, asked.end()),
              (std::vector<std::string>{"Status", "OSDOpt1", "OSD1"}));

    // The DCS flag is parsed as CBoolText does, so "yes" fails with a type mismatch.
    m.OutputDCSEnabled(0, "yes");
    EXPECT_EQ(ErrorOf([&] { Asked(m, false); }), ErrTypeMismatch);
}

// A single-line reply becomes one "ZR4 WORD=" line. A multi-line reply splits on CRLF, one line
// each. A numbered reply also prefixes each piece with its 1-based index, and an empty middle line
// is kept as "2 ".
TEST(BoardRules, ReplyLinesOfEachForm) {
    const SettingsQuery single{"OTIME", ReplyForm::SingleLine, QueryCondition::Always};
    const SettingsQuery multi{"PNPU", ReplyForm::MultiLine, QueryCondition::Always};
    const SettingsQuery numbered{"OSD2", ReplyForm::Numbered, QueryCondition::Always};
    EXPECT_EQ(ReplyLinesFor(single, "1 2 3"), std::vector<std::string>{"ZR4 OTIME=1 2 3"});
    EXPECT_EQ(ReplyLinesFor(multi, "1 DELAY 10\r\n2 CLEAR"),
              (std::vector<std::string>{"ZR4 PNPU=1 DELAY 10", "ZR4 PNPU=2 CLEAR"}));
    EXPECT_EQ(ReplyLinesFor(numbered, "NO SIGNAL\r\n\r\nCHECK CABLE"),
              (std::vector<std::string>{"ZR4 OSD2=1 NO SIGNAL", "ZR4 OSD2=2 ", "ZR4 OSD2=3 CHECK CABLE"}));
}

TEST(BoardRules, CBoolText) {
    EXPECT_TRUE(CBoolText("1"));
    EXPECT_TRUE(CBoolText("-1"));
    EXPECT_TRUE(CBoolText("true"));
    EXPECT_FALSE(CBoolText("0"));
    EXPECT_FALSE(CBoolText("False"));
    EXPECT_EQ(ErrorOf([] { CBoolText(""); }), ErrTypeMismatch);
    EXPECT_EQ(ErrorOf([] { CBoolText("on"); }), ErrTypeMismatch);
}

TEST(BoardRules, RevalidateChannelResetsFlagsThatNoLongerHold) {
    clsQYModuleProperties m;
    // Every flag on both channels is set first, so only the invalid timing on channel 0 can clear
    // a flag.
    for (int c = 0; c < 2; ++c) {
        m.InputValid(c * 2, true);
        m.OutputValid(c, true);
        m.OutputContentValid(c, true);
        m.VideoActionValid(c, true);
        m.BrightnessContrastValid(c, true);
    }
    m.OutputHTotal(0, "0"); // an output timing that cannot be valid
    RevalidateChannel(m, 0);
    EXPECT_FALSE(m.OutputValid(0));
    EXPECT_TRUE(m.OutputValid(1)); // the other channel is left alone
}

} // namespace
} // namespace zr4
