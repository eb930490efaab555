// The simulated board's protocol logic, without a line.

#include "Board.h"

#include <gtest/gtest.h>

using zr4sim::Board;
using zr4sim::Firmware;

namespace {

Firmware Fw(const char* text) {
    Firmware f;
    EXPECT_TRUE(Firmware::Parse(text, f)) << text;
    return f;
}

std::vector<std::string> Lines(Board& b, const std::string& line) { return b.Handle(line).lines; }
std::string One(Board& b, const std::string& line) {
    auto r = b.Handle(line);
    EXPECT_EQ(r.lines.size(), 1u) << line;
    return r.lines.empty() ? "" : r.lines[0];
}

} // namespace

TEST(SimBoard, NewBoardAnswersWhatTheProgramsDefaultsSend) {
    Board b(Fw("6.13"));
    const std::vector<std::pair<const char*, const char*>> defaults = {
        {"ICA", "0 0 1 0 0 0 0 1 0 1 1 ADC"},
        {"ADCA", "PROG DSS 1 4 0 0 0 0 0 0 0"},
        {"DVIA", "0 1 0 PROG"},
        {"VIDA", "PROG 1 COMPOSITE1 NTSC 128 1.063 1.0 0 0"},
        {"ADJA", "0 0 1 0"},
        {"RGBA", "0 0 0 1 1 1 0 0 0"},
        {"SCPA", "0 0 400 400 0 0 400 400 0 0 0 0 0"},
        {"OTIME", "0 0 1 0 0 0 1 0 1 1 0 PROG"},
        {"OCSYNC", "1S1E 0 0 0 0"},
        {"OSYNC", "CLOCK 0"},
        {"OFORM", "PARALLEL 0 0 0 0 0 0"},
        {"VLST", "0 0 0 0 0 0"},
        {"CTRST", "NONE"},
        {"BRGHT", "NONE"},
        {"OSDOpt1", "0 0 0 0 1 255 255 255 0 0 0 0"},
        {"OSDOpt3", "0 0 0 0 1 255 255 255 0 0 0 0"},
    };
    for (const auto& [word, values] : defaults)
        EXPECT_EQ(One(b, std::string("ZR4 ") + word + "?"), values) << word;
    for (const char* word : {"PNPU", "PNPD", "VIDG", "VIDL"})
        EXPECT_EQ(Lines(b, std::string("ZR4 ") + word + "?"), std::vector<std::string>{"1 CLEAR"}) << word;
    EXPECT_EQ(Lines(b, "ZR4 OSD2?"), (std::vector<std::string>{"", "", ""}));
}

TEST(SimBoard, SetLinesAreStoredAndAnsweredInTheQueryForms) {
    Board b(Fw("6.13"));
    EXPECT_TRUE(Lines(b, "ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0 ADC").empty());
    EXPECT_EQ(One(b, "zr4 ica?"), "640 800 145 96 31.778 480 525 36 2 0 0 ADC");
    EXPECT_TRUE(Lines(b, "ZR4 CTRST=DIGITAL\t2  10 20 1 16 1").empty());
    EXPECT_EQ(One(b, "ZR4 CTRST?"), "DIGITAL 2 10 20 1 16 1");

    // An input has one scan type: every converter word reports the one sent last.
    b.Handle("ZR4 DVIA=1 0 1 INT");
    EXPECT_EQ(One(b, "ZR4 ADCA?"), "INT DSS 1 4 0 0 0 0 0 0 0");
    EXPECT_EQ(One(b, "ZR4 VIDA?"), "INT 1 COMPOSITE1 NTSC 128 1.063 1.0 0 0");
    b.Handle("ZR4 DVIA=0 0 0");
    EXPECT_EQ(One(b, "ZR4 DVIA?"), "0 0 0 INT");
    EXPECT_EQ(One(b, "ZR4 DVIB?"), "0 1 0 PROG");

    // Sequences: one line per step, ended by the first CLEAR.
    for (const char* l : {"ZR4 VIDL=1 DELAY 100", "ZR4 VIDL=2 osd2 inf", "ZR4 VIDL=3 FIELD ", "ZR4 VIDL=4 CLEAR"})
        EXPECT_TRUE(Lines(b, l).empty()) << l;
    EXPECT_EQ(Lines(b, "ZR4 VIDL?"), (std::vector<std::string>{"1 DELAY 100", "2 OSD2 INF", "3 FIELD", "4 CLEAR"}));
    for (int k = 1; k <= 12; ++k)
        b.Handle("ZR4 PNPU=" + std::to_string(k) + " PS1 HIGH");
    EXPECT_EQ(Lines(b, "ZR4 PNPU?").size(), 12u);
    EXPECT_EQ(Lines(b, "ZR4 PNPU?").back(), "12 PS1 HIGH");

    // On-screen texts keep every blank after the one that follows the line number.
    EXPECT_TRUE(Lines(b, "ZR4 OSD3=2   A  B ").empty());
    EXPECT_TRUE(Lines(b, "ZR4 OSD3=3 ").empty());
    EXPECT_EQ(Lines(b, "ZR4 OSD3?"), (std::vector<std::string>{"", "  A  B ", ""}));
}

TEST(SimBoard, RefusesWhatItDoesNotKnowWithError) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"6.13", "ZR4 FOO=1"},         {"6.13", "ZR4 Bogus"},        {"6.13", "XYZ ICA?"},
        {"6.13", "ZR4 ICA=1 2 3"},     {"6.13", "ZR4 PNPU=13 CLEAR"}, {"6.13", "ZR4 PNPU=1 JUMP 5"},
        {"6.13", "ZR4 PNPU=1 DELAY"},  {"6.13", "ZR4 OSD1=4 x"},     {"6.13", "ZR4 OSD1=1"},
        {"6.13", "ZR4 Table=8"},       {"6.13", "ZR4 BLPU=1 CLEAR"}, {"6.13", "ZR4 BLPD?"},
        {"5.2", "ZR4 VIDG=1 CLEAR"},   {"5.2", "ZR4 OSDOpt2?"},      {"5.2", "ZR4 OSD3=1 x"},
        {"3.5", "ZR4 OSDOpt1=0 0 0 0 1 255 255 255 0 0 0 0"}, {"3.12", "ZR4 OSD1?"},
    };
    for (const auto& [fw, line] : cases) {
        Board b(Fw(fw));
        const auto r = b.Handle(line);
        EXPECT_TRUE(r.error) << fw << " " << line;
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_NE(r.lines[0].find("ERROR"), std::string::npos);
    }
    Board older(Fw("5.2"));
    EXPECT_FALSE(older.Handle("ZR4 BLPU=1 DELAY 5").error);
    EXPECT_FALSE(older.Handle("ZR4 OSD1=1 Hello").error);
}

TEST(SimBoard, TablesSaveRestoreAndSelection) {
    Board b(Fw("6.13"));
    b.Handle("ZR4 VLST=1 0 50 1 2 3");
    b.Handle("ZR4 Save");
    b.Handle("ZR4 VLST=0 1 20 0 0 0");
    b.Handle("ZR4 Table=0"); // the table in use: what was sent stays
    EXPECT_EQ(One(b, "ZR4 VLST?"), "0 1 20 0 0 0");
    b.Handle("ZR4 Restore");
    EXPECT_EQ(One(b, "ZR4 VLST?"), "1 0 50 1 2 3");

    b.Handle("ZR4 Table=5");
    EXPECT_EQ(One(b, "ZR4 VLST?"), "0 0 0 0 0 0"); // table 5 was never saved
    b.Handle("ZR4 Table=AUTO");
    EXPECT_TRUE(b.Auto());
    EXPECT_EQ(One(b, "ZR4 Status?"), "6 D 3 1A 13 0 0 11 00 00 F0");
    b.Handle("ZR4 Table=0");
    EXPECT_FALSE(b.Auto());
    EXPECT_EQ(One(b, "ZR4 VLST?"), "1 0 50 1 2 3");
    b.Handle("ZR4 ADJA=1 2 1 300");
    EXPECT_EQ(One(b, "ZR4 Status?"), "6 D 3 1A 0 0 1 11 00 00 F0"); // adjusted once ADJA came
    EXPECT_TRUE(Lines(b, "ZR4 EXT").empty());
    EXPECT_TRUE(Lines(b, "ZR4 Apply").empty());
    EXPECT_TRUE(b.Applied());
}

TEST(SimBoard, StatusCarriesTheFirmwareInHexadecimal) {
    for (const auto& [fw, head] : std::vector<std::pair<const char*, const char*>>{
             {"3.5", "3 5 "}, {"5.2", "5 2 "}, {"6.13", "6 D "}, {"6.24", "6 18 "}, {"3.12", "3 C "}}) {
        Board b(Fw(fw));
        EXPECT_EQ(One(b, "ZR4 Status?").rfind(head, 0), 0u) << fw;
    }
    Board b(Fw("6.0"));
    b.identity().reportConfigBytes = false;
    EXPECT_EQ(One(b, "ZR4 Status?"), "6 0 3 1A 0 0 0");
    Firmware f;
    EXPECT_FALSE(Firmware::Parse("6", f));
    EXPECT_FALSE(Firmware::Parse("6.x", f));
    EXPECT_LT(Fw("3.12").Value(), Fw("3.6").Value());
}

TEST(SimBoard, GainTableLinesStoreOneStepsGain) {
    Board b;
    EXPECT_FALSE(b.Handle("ZR4 WGT 01 1F 0E BF 0F FF 03 FF ").error);
    EXPECT_FALSE(b.Handle("ZR4 WGT 02 00 00 00 08 3E 02 00").error);
    EXPECT_EQ(b.gainTables[0][31], 1023);
    EXPECT_EQ(b.gainTables[1][0], 512);
    EXPECT_EQ(b.gainTables[2][0], -1);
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
    b.boundary[1] = "4 -5 1";
    b.sumDiff[7] = 1234;
    EXPECT_FALSE(b.Handle("ZR4 ADJB=0 0 1 9").error);
    EXPECT_EQ(One(b, "ZR4 IBDB"), "IBDB= 4 -5 1");
    // The board captures with the detected shifts and keeps its phase.
    EXPECT_EQ(One(b, "ZR4 ADJB?"), "4 -5 1 9");
    EXPECT_FALSE(b.Handle("ZR4 ADJB=0 0 1 7").error);
    EXPECT_EQ(One(b, "ZR4 SumDiffB"), "SUMDIFFB= 1234");
    // Input A's phase is its own: still 0 on a new board.
    EXPECT_EQ(One(b, "ZR4 SumDiffA"), "SUMDIFFA= " + std::to_string(b.sumDiff[0]));
    EXPECT_TRUE(b.Handle("ZR4 SumDiffC").error);
}
