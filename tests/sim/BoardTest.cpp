// The simulated board's protocol logic, without a line.

#include "Board.h"
#include "base/VbCompat.h"
#include "engine/ParseReply.h"
#include "model/clsQYModuleProperties.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using zr4sim::Board;
using zr4sim::Firmware;

namespace {

// Parses a version such as "6.13"; bad text fails the test without stopping it and leaves a
// default Firmware.
Firmware Fw(const char* text) {
    Firmware f;
    EXPECT_TRUE(Firmware::Parse(text, f)) << text;
    return f;
}

std::vector<std::string> Lines(Board& b, const std::string& line) {
    return b.Handle(line).lines;
}
// Expects exactly one reply line and gives an empty string when there is none, so a failing
// comparison does not index an empty vector.
std::string One(Board& b, const std::string& line) {
    auto r = b.Handle(line);
    EXPECT_EQ(r.lines.size(), 1u) << line;
    return r.lines.empty() ? "" : r.lines[0];
}

} // namespace

// Selects each table 0 to 7, joins the replies of seven queries into one string per table and
// counts the distinct strings, then checks each table's timings and sequences and the board's
// EDID.
TEST(SimBoard, NewBoardHoldsEightDistinctRealisticTables) {
    Board b(Fw("6.13"));
    std::set<std::string> seen;
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        ASSERT_FALSE(b.Handle("ZR4 Table=" + std::to_string(t)).error);
        std::string all;
        for (const char* word : {"ICA", "OTIME", "OSYNC", "OFORM", "SCPA", "VLST", "OSD1"})
            for (const auto& l : Lines(b, std::string("ZR4 ") + word + "?"))
                all += l + "|";
        seen.insert(all);
        // A standard input and output timing: active sizes that are not zero, and the area
        // of the input scaled onto the whole output.
        const auto ica = zr4sim::Words(One(b, "ZR4 ICA?"));
        const auto otime = zr4sim::Words(One(b, "ZR4 OTIME?"));
        // ICA and OTIME each answer twelve words, word 0 being an active size.
        ASSERT_EQ(ica.size(), 12u);
        ASSERT_EQ(otime.size(), 12u);
        EXPECT_GE(std::stoi(ica[0]), 640);
        EXPECT_GE(std::stoi(otime[0]), 640);
        // The expected SCPA spans the input from ICA's words 0 and 5 and the output from OTIME's
        // words 0 and 4; for an ICA of "640 800 145 96 31.778 480 ..." the input part reads "0 0
        // 640 480".
        EXPECT_EQ(One(b, "ZR4 SCPA?"),
                  "0 0 " + ica[0] + " " + ica[5] + " 0 0 " + otime[0] + " " + otime[4] + " 0 0 0 0 0");
        // Sequences and a start-up message.
        EXPECT_GT(Lines(b, "ZR4 PNPU?").size(), 2u);
        // The last PNPU step is the CLEAR that ends the sequence.
        EXPECT_EQ(Lines(b, "ZR4 PNPU?").back().find("CLEAR") != std::string::npos, true);
        EXPECT_FALSE(Lines(b, "ZR4 OSD1?")[0].empty());
    }
    EXPECT_EQ(seen.size(), 8u) << "every table is different";
    // The EEPROM holds a real monitor's EDID: the header, and a valid checksum per block.
    EXPECT_EQ(std::vector<std::uint8_t>(b.edid.begin(), b.edid.begin() + 8),
              (std::vector<std::uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    for (int block = 0; block < 2; ++block) {
        unsigned sum = 0;
        for (int k = 0; k < 128; ++k)
            sum += b.edid[static_cast<std::size_t>(block * 128 + k)];
        EXPECT_EQ(sum % 256, 0u) << block;
    }
}

// Every factory table holds only steps that the firmware's style of sequences offers: before
// 6.0 no message or flat-field step, and the backlight sequences only switch the backlight.
TEST(SimBoard, FactorySequencesHoldOnlyStepsOfTheFirmwaresStyle) {
    const std::set<std::string> common = {"DISCRETE0", "DISCRETE1", "DISCRETE2", "DISCRETE3", "DISCRETE4",
                                          "DISCRETE5", "DISCRETE6", "DISCRETE7", "DISCRETES", "DELAY"};
    const std::set<std::string> panel = {"UUTPOWER", "VIDEO", "PS0", "PS1", "PS2", "PS3", "PSS"};
    const std::set<std::string> backlight = {"BLPOWER", "BLONOFF"};
    const std::set<std::string> newer = {"FIELD", "OSD1", "OSD2", "OSD3"};
    struct Case {
        const char* firmware;
        std::vector<std::pair<const char*, std::vector<std::set<std::string>>>> sequences;
    };
    // Older panel sequences take the common and panel steps, and older backlight sequences take
    // the common and backlight ones; 6.13 names VIDG and VIDL instead of BLPU and BLPD and offers
    // every group in every sequence.
    const std::vector<std::set<std::string>> olderPanel{common, panel}, olderBacklight{common, backlight},
        all{common, panel, backlight, newer};
    for (const Case& c :
         std::vector<Case>{{"3.5",
                            {{"PNPU", olderPanel},
                             {"PNPD", olderPanel},
                             {"BLPU", olderBacklight},
                             {"BLPD", olderBacklight}}},
                           {"5.2",
                            {{"PNPU", olderPanel},
                             {"PNPD", olderPanel},
                             {"BLPU", olderBacklight},
                             {"BLPD", olderBacklight}}},
                           {"6.13", {{"PNPU", all}, {"PNPD", all}, {"VIDG", all}, {"VIDL", all}}}}) {
        Board b(Fw(c.firmware));
        for (int t = 0; t < 8; ++t) {
            ASSERT_FALSE(b.Handle("ZR4 Table=" + std::to_string(t)).error);
            for (const auto& [word, offered] : c.sequences) {
                const auto steps = Lines(b, std::string("ZR4 ") + word + "?");
                ASSERT_GE(steps.size(), 2u) << c.firmware << " " << word;
                for (const auto& step : steps) {
                    // The action is a step's second word, upper-cased, so "1 delay 100" gives
                    // DELAY; CLEAR, the end mark, is taken in any sequence.
                    const std::string action = zr4sim::Upper(zr4sim::Words(step).at(1));
                    const bool known = action == "CLEAR" ||
                                       std::any_of(offered.begin(), offered.end(),
                                                   [&](const auto& set) { return set.count(action) > 0; });
                    EXPECT_TRUE(known) << c.firmware << " table " << t << " " << word << ": " << step;
                }
            }
        }
    }
}

// A set line gets no reply, and a query answers the text after the equals sign byte for byte, tabs
// and doubled blanks included; the command word is matched in any case.
TEST(SimBoard, SetLinesAreStoredAndAnsweredExactlyAsWritten) {
    Board b(Fw("6.13"));
    EXPECT_TRUE(Lines(b, "ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0 ADC").empty());
    EXPECT_EQ(One(b, "zr4 ica?"), "640 800 145 96 31.778 480 525 36 2 0 0 ADC");
    EXPECT_TRUE(Lines(b, "ZR4 CTRST=DIGITAL\t2  10 20 1 16 1").empty());
    EXPECT_EQ(One(b, "ZR4 CTRST?"), "DIGITAL\t2  10 20 1 16 1");

    // An input has one scan type: every converter word reports the one sent last.
    b.Handle("ZR4 ADCA=PROG DSS 1 4 0 0 0 0 0 0 0");
    b.Handle("ZR4 VIDA=PROG 1 COMPOSITE1 NTSC 128 1.063 1.0 0 0");
    b.Handle("ZR4 DVIA=1 0 1 INT");
    EXPECT_EQ(One(b, "ZR4 ADCA?"), "INT DSS 1 4 0 0 0 0 0 0 0");
    EXPECT_EQ(One(b, "ZR4 VIDA?"), "INT 1 COMPOSITE1 NTSC 128 1.063 1.0 0 0");
    // A DVIA line of three words leaves the scan type as it was, so INT is added back as the
    // fourth word.
    b.Handle("ZR4 DVIA=0 0 0");
    EXPECT_EQ(One(b, "ZR4 DVIA?"), "0 0 0 INT");

    // Sequences: one line per step, as written, ended by the first CLEAR.
    for (const char* l :
         {"ZR4 VIDL=1 DELAY 100", "ZR4 VIDL=2 osd2 inf", "ZR4 VIDL=3 FIELD ", "ZR4 VIDL=4 CLEAR"})
        EXPECT_TRUE(Lines(b, l).empty()) << l;
    // Lower case and the trailing blank of "3 FIELD " come back unchanged.
    EXPECT_EQ(Lines(b, "ZR4 VIDL?"),
              (std::vector<std::string>{"1 DELAY 100", "2 osd2 inf", "3 FIELD ", "4 CLEAR"}));
    // A step with more than the board reads comes back with all of it.
    EXPECT_TRUE(Lines(b, "ZR4 PNPU=2 DELAY 100 msec").empty());
    EXPECT_EQ(Lines(b, "ZR4 PNPU?")[1], "2 DELAY 100 msec");
    // Writing steps 1 to 12 with no CLEAR among them gives twelve lines; step 13 is refused, as
    // RefusesWhatItDoesNotKnowWithError checks.
    for (int k = 1; k <= 12; ++k)
        b.Handle("ZR4 PNPU=" + std::to_string(k) + " PS1 HIGH");
    EXPECT_EQ(Lines(b, "ZR4 PNPU?").size(), 12u);
    EXPECT_EQ(Lines(b, "ZR4 PNPU?").back(), "12 PS1 HIGH");

    // On-screen texts keep every blank after the one that follows the line number.
    EXPECT_TRUE(Lines(b, "ZR4 OSD3=2   A  B ").empty());
    EXPECT_TRUE(Lines(b, "ZR4 OSD3=3 ").empty());
    EXPECT_EQ(Lines(b, "ZR4 OSD3?")[1], "  A  B ");
    EXPECT_EQ(Lines(b, "ZR4 OSD3?")[2], "");
}

// Each refused line goes to a fresh board; the refusal must be a one-line error reply beginning
// with ERROR, and the same 21 queries must answer alike before and after.
TEST(SimBoard, ChecksEveryValueAsTheCommandGrammarDoes) {
    // Each line is refused with an error line, and the board keeps what it held.
    const char* const refused[] = {
        "ZR4 ICA=a b c d e f g h i 0 0 ADC",
        "ZR4 ICA=640 800 145 96 31.778 480 525 36 2 2 0 ADC",
        "ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0 RGB",
        "ZR4 ADCA=PROGX DSS 1 4 0 0 0 0 0 0",
        "ZR4 ADCA=PROG DSS 1 4 0 0 0 0 0 0 x",
        "ZR4 DVIA=1 0 2",
        "ZR4 DVIA=1 0 1 FAST",
        "ZR4 VIDA=PROG 1 COMPOSITE1 NTSC 128",
        "ZR4 RGBA=0 0 0 1 1 1 0 0",
        "ZR4 NVMA=1 1 1 x",
        "ZR4 OTIME=1 2 3 4 5 6 7 8 1 1 0",
        "ZR4 OTIME=1 2 3 4 5 6 7 8 1 1 0 FAST",
        "ZR4 OCSYNC=3S1E 0 0 0 0",
        "ZR4 OSYNC=RATIO 1",
        "ZR4 OSYNC=CLOCK fast",
        "ZR4 OFORM=LVDS 0 0",
        "ZR4 OFORM=LVDS 0 0 8",
        "ZR4 OFORM=PARALLEL 2 0",
        "ZR4 SCPA=0 0 640 480 0 0 640 480 0 0 0 0 x",
        "ZR4 VLST=0 0 50",
        "ZR4 VLST=0 0 50 255 0",
        "ZR4 CTRST=BOGUS",
        "ZR4 CTRST=ANALOG 4",
        "ZR4 CTRST=DIGITAL 2 10 20 1 17 1",
        "ZR4 BRGHT=DIGITAL 10 20 0 1 3",
        "ZR4 BRGHT=REMOTE 2",
        "ZR4 OSDOPT2=0 1 10 20 5 255 255 255 0 0 0 1",
        "ZR4 OSDOPT1=0 1 10 20 1 255 255 255 0 0 0 2",
        "ZR4 PNPU=0 DELAY 5",
        "ZR4 PNPU=12.6 DELAY 5",
        "ZR4 VIDG=x DELAY 5",
        "ZR4 PNPU=1 DELAY soon",
        "ZR4 VIDG=1 OSD2 0",
        "ZR4 VIDG=1 OSD2 256",
        "ZR4 VIDL=1 DISCRETE3 ON",
        "ZR4 VIDL=1 VIDEO HIGH",
        "ZR4 OSD3=4 Hello",
        "ZR4 OSD1=1",
    };
    for (const char* line : refused) {
        Board b(Fw("6.13"));
        // Collects every reply line of the queries below in order; called once before the line is
        // sent and once after.
        const auto before = [&] {
            std::vector<std::string> all;
            for (const char* w : {"ICA",     "ADCA",    "DVIA",  "VIDA", "RGBA", "NVMA",  "OTIME",
                                  "OCSYNC",  "OSYNC",   "OFORM", "SCPA", "VLST", "CTRST", "BRGHT",
                                  "OSDOPT1", "OSDOPT2", "PNPU",  "VIDG", "VIDL", "OSD1",  "OSD3"})
                for (const auto& l : Lines(b, std::string("ZR4 ") + w + "?"))
                    all.push_back(l);
            return all;
        };
        const auto held = before();
        const auto r = b.Handle(line);
        EXPECT_TRUE(r.error) << line;
        ASSERT_EQ(r.lines.size(), 1u) << line;
        // rfind with position 0 only matches at the start, so this checks that the line begins
        // with ERROR.
        EXPECT_EQ(r.lines[0].rfind("ERROR", 0), 0u) << line;
        EXPECT_EQ(before(), held) << line;
    }
    // The forms the grammar allows.
    const char* const accepted[] = {
        "ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0 video",
        "ZR4 ICA=&H280 8e2 145 96 -1.5 480 525 36 2 0 0 DVI",
        "ZR4 ADCA=INT_STATIC acs 1 4 0 0 0 0 0 0",
        "ZR4 DVIA=1 0 1",
        "ZR4 VIDA=INT 0",
        "ZR4 OTIME=1 2 3 4 5 6 7 8 1 1",
        "ZR4 OTIME=1 2 3 4 5 6 7 8 1 1 0 int",
        "ZR4 OSYNC=RATIO 1 2",
        "ZR4 OFORM=PARALLEL 0 1",
        "ZR4 OFORM=LVDS 1 0 -3 0 0 0",
        "ZR4 VLST=1 0 50",
        "ZR4 VLST=0 0 50 0 0 255",
        "ZR4 CTRST=ANALOG 0",
        "ZR4 CTRST=digital 2 10 20 1 16 1",
        "ZR4 BRGHT=DIGITAL 10 20 1 50 0 4",
        "ZR4 BRGHT=REMOTE 1 50 0 9",
        "ZR4 OSDOPT2=0 1 10 20 4 255 255 255 0 0 0",
        "ZR4 PNPU=2.5 DELAY 5",
        "ZR4 PNPU=1 DELAY -5",
        "ZR4 VIDG=1 OSD2 inf",
        "ZR4 PNPU=3 FIELD 7",
        "ZR4 OSD1=1 ",
    };
    // Accepted forms include keywords in any case, &H numbers, an exponent, negative values and
    // optional trailing words: OTIME takes ten or twelve words, while eleven is refused.
    for (const char* line : accepted) {
        Board b(Fw("6.13"));
        const auto r = b.Handle(line);
        EXPECT_FALSE(r.error) << line << ": " << (r.lines.empty() ? "" : r.lines[0]);
    }
    // A step number with a fraction goes to the nearest step, a half to the even one.
    Board b(Fw("6.13"));
    b.Handle("ZR4 PNPD=2.5 DELAY 7");
    // The step line keeps 2.5 as written rather than a rounded number.
    EXPECT_EQ(Lines(b, "ZR4 PNPD?")[2], "2.5 DELAY 7");
}

// The board takes a number in every form the program's reader takes and refuses the forms that
// reader refuses: "&H" and "&O" numbers as signed 16- or 32-bit values, the exponent after D,
// the seconds of an on-screen-display step read the same way, numbers beyond a double's range.
TEST(SimBoard, ReadsNumbersAsTheProgramsReaderDoes) {
    struct Case {
        const char* line;
        bool taken;
    };
    const Case cases[] = {
        {"ZR4 CTRST=ANALOG &HFFFF", true},     // -1
        {"ZR4 CTRST=ANALOG &HFFFFFFFF", true}, // -1 as a 32-bit number
        {"ZR4 CTRST=ANALOG &O177777", true},   // -1
        {"ZR4 CTRST=DIGITAL &HFFFE 10 20 1 32 1", true},
        {"ZR4 CTRST=ANALOG &H4", false},
        {"ZR4 CTRST=ANALOG &H10000", false}, // 65536
        {"ZR4 OFORM=LVDS 0 0 &HFFF9", true}, // -7
        {"ZR4 VIDG=1 OSD2 &HFF", true},      // 255 seconds
        {"ZR4 VIDG=1 OSD2 &O377", true},
        {"ZR4 VIDG=1 OSD2 &H100", false},
        {"ZR4 VIDG=1 OSD2 2.55D2", true},
        {"ZR4 VIDG=1 OSD2 3D2", false}, // 300 seconds
        {"ZR4 VIDG=1 OSD2 0x10", false},
        {"ZR4 RGBA=1D2 0 0 1 1 1 0 0 0", true},
        {"ZR4 RGBA=1e999 0 0 1 1 1 0 0 0", false}, // beyond a double
        {"ZR4 RGBA=1e-999 0 0 1 1 1 0 0 0", true}, // 0
        {"ZR4 RGBA=&H123456789 0 0 1 1 1 0 0 0", false},
        {"ZR4 RGBA=&H000000001 0 0 1 1 1 0 0 0", true},
        {"ZR4 RGBA=&H 0 0 1 1 1 0 0 0", false},
        {"ZR4 RGBA=&O8 0 0 1 1 1 0 0 0", false},
        {"ZR4 RGBA=.5 -.5 +5. 1 1 1 0 0 0", true},
        {"ZR4 OSDOPT1=0 1 10 20 &H4 255 255 255 0 0 0", true},
        {"ZR4 OSD1=&H3 text", true},
        {"ZR4 PNPU=&HC DELAY 5", true},
        {"ZR4 PNPU=&HFFFF DELAY 5", false},
    };
    // Each case goes through the program's own ParseReply into fresh module properties, where a
    // ZrError means refused, and through a fresh 6.13 board; both must agree with taken.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool programTakes = true;
        try {
            zr4::clsQYModuleProperties m;
            zr4::ParseReply(c.line, m);
        } catch (const zr4::ZrError& e) {
            programTakes = false;
        }
        EXPECT_EQ(programTakes, c.taken) << "the program's reader";
        Board b(Fw("6.13"));
        const auto r = b.Handle(c.line);
        EXPECT_EQ(!r.error, c.taken) << "the board: " << (r.lines.empty() ? "" : r.lines[0]);
    }
}

TEST(SimBoard, RefusesWhatItDoesNotKnowWithError) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"6.13", "ZR4 FOO=1"},         {"6.13", "ZR4 Bogus"},
        {"6.13", "XYZ ICA?"},          {"6.13", "ZR4 ICA=1 2 3"},
        {"6.13", "ZR4 PNPU=13 CLEAR"}, {"6.13", "ZR4 PNPU=1 JUMP 5"},
        {"6.13", "ZR4 PNPU=1 DELAY"},  {"6.13", "ZR4 OSD1=4 x"},
        {"6.13", "ZR4 OSD1=1"},        {"6.13", "ZR4 Table=8"},
        {"6.13", "ZR4 BLPU=1 CLEAR"},  {"6.13", "ZR4 BLPD?"},
        {"2.0", "ZR4 Table=AUTO"},     {"2.9", "ZR4 Table=auto"},
        {"5.2", "ZR4 VIDG=1 CLEAR"},   {"5.2", "ZR4 OSDOpt2?"},
        {"5.2", "ZR4 OSD3=1 x"},       {"3.5", "ZR4 OSDOpt1=0 0 0 0 1 255 255 255 0 0 0 0"},
        {"3.12", "ZR4 OSD1?"},
    };
    for (const auto& [fw, line] : cases) {
        Board b(Fw(fw));
        const auto r = b.Handle(line);
        EXPECT_TRUE(r.error) << fw << " " << line;
        ASSERT_EQ(r.lines.size(), 1u);
        // Here the error word may stand anywhere in the reply line.
        EXPECT_NE(r.lines[0].find("ERROR"), std::string::npos);
    }
    // 5.2 still takes BLPU and OSD1 lines, which the cases above refuse on 6.13 and 3.12.
    Board older(Fw("5.2"));
    EXPECT_FALSE(older.Handle("ZR4 BLPU=1 DELAY 5").error);
    EXPECT_FALSE(older.Handle("ZR4 OSD1=1 Hello").error);
}

TEST(SimBoard, TablesSaveRestoreAndSelection) {
    Board b(Fw("6.13"));
    // Save stores this table's values; the edit after it stays in the table in use but is not
    // stored.
    b.Handle("ZR4 VLST=1 0 50 1 2 3");
    b.Handle("ZR4 Save");
    b.Handle("ZR4 VLST=0 1 20 0 0 0");
    b.Handle("ZR4 Table=0"); // the table in use: what was sent stays
    EXPECT_EQ(One(b, "ZR4 VLST?"), "0 1 20 0 0 0");
    // Restore reloads the stored values over the unsaved edit.
    b.Handle("ZR4 Restore");
    EXPECT_EQ(One(b, "ZR4 VLST?"), "1 0 50 1 2 3");

    b.Handle("ZR4 Table=5");
    const std::string table5 = One(b, "ZR4 VLST?"); // as the board came
    EXPECT_NE(table5, "1 0 50 1 2 3");
    b.Handle("ZR4 Table=AUTO");
    EXPECT_TRUE(b.Auto());
    EXPECT_EQ(One(b, "ZR4 Status?"), "06 0D 3 1A 13 0 0 11 00 00 F0");
    // Selecting table 0 after AUTO loads it as stored, so the saved VLST comes back.
    b.Handle("ZR4 Table=0");
    EXPECT_FALSE(b.Auto());
    EXPECT_EQ(One(b, "ZR4 VLST?"), "1 0 50 1 2 3");
    b.Handle("ZR4 ADJA=1 2 1 300");
    EXPECT_EQ(One(b, "ZR4 Status?"), "06 0D 3 1A 0 0 1 11 00 00 F0"); // adjusted once ADJA came
    // EXT and Apply answer nothing; Apply sets Applied.
    EXPECT_TRUE(Lines(b, "ZR4 EXT").empty());
    EXPECT_TRUE(Lines(b, "ZR4 Apply").empty());
    EXPECT_TRUE(b.Applied());

    // Firmware before 3.0 has no automatic table.
    Board old(Fw("2.0"));
    EXPECT_TRUE(old.Handle("ZR4 Table=AUTO").error);
    EXPECT_FALSE(old.Auto());
    // A temporary board shows the limit is 3.0 exactly: 2.0 and 2.9 refuse AUTO, and 3.0 takes it.
    EXPECT_FALSE(Board(Fw("3.0")).Handle("ZR4 Table=AUTO").error);

    // The power comes back: the table as stored, what was sent and not saved is gone.
    b.Handle("ZR4 VLST=0 1 99 0 0 0");
    // PowerUp reloads the stored table, dropping the unsaved VLST.
    b.PowerUp();
    EXPECT_EQ(One(b, "ZR4 VLST?"), "1 0 50 1 2 3");

    // A board may come back on another table than it left: its power-on table, as stored.
    b.Handle("ZR4 Table=2");
    b.Handle("ZR4 VLST=0 1 99 0 0 0");
    // With power-on table 5, PowerUp leaves table 2's unsaved edit behind and answers table 5 in
    // its factory state, the same as a fresh board of the same firmware on table 5.
    b.powerOnTable = 5;
    b.PowerUp();
    EXPECT_EQ(b.Table(), 5);
    Board fresh(b.firmware());
    fresh.Handle("ZR4 Table=5");
    for (const char* query : {"ZR4 VLST?", "ZR4 OTIME?", "ZR4 ICA?"})
        EXPECT_EQ(One(b, query), One(fresh, query)) << query;
    // On table 5 the fifth status field reads 5, as it read 0 on table 0 in the checks above.
    EXPECT_EQ(One(b, "ZR4 Status?").substr(0, 12), "06 0D 3 1A 5");
}

// The major and minor numbers come as two-digit hex bytes: 13 is 0D, 24 is 18 and 12 is 0C.
TEST(SimBoard, StatusCarriesTheFirmwareInHexadecimal) {
    for (const auto& [fw, head] : std::vector<std::pair<const char*, const char*>>{{"3.5", "03 05 "},
                                                                                   {"5.2", "05 02 "},
                                                                                   {"6.13", "06 0D "},
                                                                                   {"6.24", "06 18 "},
                                                                                   {"3.12", "03 0C "}}) {
        Board b(Fw(fw));
        EXPECT_EQ(One(b, "ZR4 Status?").rfind(head, 0), 0u) << fw;
    }
    Board b(Fw("6.0"));
    // Without the configuration bytes the status stops after seven fields, where a 6.13 board
    // sends eleven.
    b.identity().reportConfigBytes = false;
    EXPECT_EQ(One(b, "ZR4 Status?"), "06 00 3 1A 0 0 0");
    Firmware f;
    // A version needs a dot and a number after it.
    EXPECT_FALSE(Firmware::Parse("6", f));
    EXPECT_FALSE(Firmware::Parse("6.x", f));
    // Value orders 3.12 below 3.6, so the part after the dot counts as a decimal fraction, not as
    // the integer 12.
    EXPECT_LT(Fw("3.12").Value(), Fw("3.6").Value());
}

TEST(SimBoard, GainTableLinesStoreOneStepsGain) {
    Board b;
    EXPECT_FALSE(b.Handle("ZR4 WGT 01 1F 0E BF 0F FF 03 FF ").error);
    EXPECT_FALSE(b.Handle("ZR4 WGT 02 00 00 00 08 3E 02 00").error);
    // In "01 1F ... 03 FF", table 01 goes to index 0, step 1F to index 31, and the last two bytes
    // 03 FF make 1023; "02 00 ... 02 00" likewise puts 512 at table index 1, step 0.
    EXPECT_EQ(b.gainTables[0][31], 1023);
    EXPECT_EQ(b.gainTables[1][0], 512);
    // Table index 2 was never written and still reads -1.
    EXPECT_EQ(b.gainTables[2][0], -1);
    // Refused are table 04, step 10 of table 02, the value 04 00 (1024), a missing last byte,
    // middle bytes 01 00 00 in place of 00 00 01, and a digit that is not hex.
    for (const char* bad : {"ZR4 WGT 04 00 00 00 01 3F 02 00", "ZR4 WGT 02 10 00 00 01 3F 02 00",
                            "ZR4 WGT 01 00 00 00 01 3F 04 00", "ZR4 WGT 01 00 00 00 01 3F 02",
                            "ZR4 WGT 01 00 01 00 00 3F 02 00", "ZR4 WGT 01 0G 00 00 01 3F 02 00"}) {
        const Board::Reply r = b.Handle(bad);
        EXPECT_TRUE(r.error) << bad;
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0].rfind("ERROR", 0), 0u) << bad;
    }
}

TEST(SimBoard, LiveAdjustmentAnswersBoundariesAndTheSumAtThePhaseLastSet) {
    Board b(Fw("6.13"));
    // Input B's detected boundary is "4 -5 1", and the sum kept for phase 7 is 1234.
    b.boundary[1] = "4 -5 1";
    b.sumDiff[7] = 1234;
    EXPECT_FALSE(b.Handle("ZR4 ADJB=0 0 1 9").error);
    // The IBDB reply is the boundary text after "IBDB= ".
    EXPECT_EQ(One(b, "ZR4 IBDB"), "IBDB= 4 -5 1");
    // The board captures with the detected shifts and keeps its phase.
    EXPECT_EQ(One(b, "ZR4 ADJB?"), "4 -5 1 9");
    EXPECT_FALSE(b.Handle("ZR4 ADJB=0 0 1 7").error);
    // With phase 7 set last, SumDiffB answers sumDiff[7].
    EXPECT_EQ(One(b, "ZR4 SumDiffB"), "SUMDIFFB= 1234");
    // Input A's phase is its own: still 0 on a new board.
    EXPECT_EQ(One(b, "ZR4 SumDiffA"), "SUMDIFFA= " + std::to_string(b.sumDiff[0]));
    EXPECT_TRUE(b.Handle("ZR4 SumDiffC").error);
}
