// Power-sequence lines: the step grammar shared by the six words, the older-style marker, and
// the lines generated for empty, partial and full sequences.

#include "engine/SequenceCommands.h"
#include "engine/EngineTestSupport.h"
#include "engine/ParseReply.h"
#include "engine/ProgramState.h"

#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

namespace {

// Pre-fills step index 2 (step 3) with DELAY 7, so the CLEAR and FIELD cases below show which of
// action and parameter each one empties.
void WithSteps(clsQYModuleProperties& m) {
    m.PanelPowerUpSeqAction(2, "DELAY");
    m.PanelPowerUpSeqParam(2, "7");
}

} // namespace

// Step numbers in the lines are one-based: PNPU=1 writes index 0 and VIDG=12 writes index 11. VIDG
// writes the backlight power-up sequence and VIDL the backlight power-down one. Words are
// upper-cased (high becomes HIGH) but &HFF is kept, and text after the parameter is ignored. The
// cases marked true change nothing: a step below 1 or above 12, a missing or unknown action, an
// OSD value outside 0 to 255 or INF, and DISCRETE8.
TEST(SequenceCommands, StepLines) {
    RunParseCases({
        {"ZR4 PNPU=1 DELAY 100",
         false,
         {{"PanelPowerUpSeqAction(0)", "DELAY"}, {"PanelPowerUpSeqParam(0)", "100"}}},
        {"zr4 pnpd=2 blonoff high",
         false,
         {{"PanelPowerDownSeqAction(1)", "BLONOFF"}, {"PanelPowerDownSeqParam(1)", "HIGH"}}},
        {"ZR4 VIDG=12 ps3 Ground x",
         false,
         {{"BacklightPowerUpSeqAction(11)", "PS3"}, {"BacklightPowerUpSeqParam(11)", "GROUND"}}},
        {"ZR4 BLPD=4 uutpower off",
         false,
         {{"BacklightPowerDownSeqAction(3)", "UUTPOWER"}, {"BacklightPowerDownSeqParam(3)", "OFF"}}},
        {"ZR4 VIDL=1 OSD2 inf",
         false,
         {{"BacklightPowerDownSeqAction(0)", "OSD2"}, {"BacklightPowerDownSeqParam(0)", "INF"}}},
        {"ZR4 VIDL=1 OSD3 255",
         false,
         {{"BacklightPowerDownSeqAction(0)", "OSD3"}, {"BacklightPowerDownSeqParam(0)", "255"}}},
        {"ZR4 VIDL=1 OSD1 &HFF",
         false,
         {{"BacklightPowerDownSeqAction(0)", "OSD1"}, {"BacklightPowerDownSeqParam(0)", "&HFF"}}},
        {"ZR4 PNPU=1 DELAY -5",
         false,
         {{"PanelPowerUpSeqAction(0)", "DELAY"}, {"PanelPowerUpSeqParam(0)", "-5"}}},
        {"ZR4 PNPU=1 DELAY 70000",
         false,
         {{"PanelPowerUpSeqAction(0)", "DELAY"}, {"PanelPowerUpSeqParam(0)", "70000"}}},
        {"ZR4 PNPU=3 FIELD 7", false, {{"PanelPowerUpSeqAction(2)", "FIELD"}}},
        {"ZR4 PNPU=2.5 video on",
         false,
         {{"PanelPowerUpSeqAction(2)", "VIDEO"}, {"PanelPowerUpSeqParam(2)", "ON"}}},
        {"ZR4 PNPU=1.5 PSS ON",
         false,
         {{"PanelPowerUpSeqAction(0)", "PSS"}, {"PanelPowerUpSeqParam(0)", "ON"}}},
        {"ZR4 PNPU=11.5 DISCRETE7 HIGH",
         false,
         {{"PanelPowerUpSeqAction(10)", "DISCRETE7"}, {"PanelPowerUpSeqParam(10)", "HIGH"}}},
        {"ZR4 PNPU=0 DELAY 5", true, {}},
        {"ZR4 PNPU=0.9 DELAY 5", true, {}},
        {"ZR4 PNPU=12.4 DELAY 5", true, {}},
        {"ZR4 PNPD=13 CLEAR", true, {}},
        {"ZR4 VIDG=x DELAY 5", true, {}},
        {"ZR4 BLPD=1", true, {}},
        {"ZR4 PNPU=3 DELAY", true, {}},
        {"ZR4 PNPU=3 DELAY soon", true, {}},
        {"ZR4 PNPU=3 WAIT 5", true, {}},
        {"ZR4 VIDG=1 OSD2 0", true, {}},
        {"ZR4 VIDG=1 OSD2 256", true, {}},
        {"ZR4 VIDG=1 OSD2 forever", true, {}},
        {"ZR4 VIDL=1 DISCRETE3 ON", true, {}},
        {"ZR4 VIDL=1 VIDEO HIGH", true, {}},
        {"ZR4 VIDL=1 DISCRETES HIGH", true, {}},
        {"ZR4 VIDL=1 DISCRETE8 HIGH", true, {}},
    });
    // CLEAR empties only the action; FIELD empties the parameter too.
    RunParseCases({{"ZR4 PNPU=3 CLEAR X", false, {{"PanelPowerUpSeqAction(2)", ""}}},
                   {"ZR4 PNPU=3 FIELD",
                    false,
                    {{"PanelPowerUpSeqAction(2)", "FIELD"}, {"PanelPowerUpSeqParam(2)", ""}}}},
                  WithSteps);
}

// OldSequencesSeen is set only by BLPU and BLPD lines that are accepted. BLPU=0 leaves it unset,
// and VIDL or PNPU lines never set it.
TEST(SequenceCommands, OlderWordsMarkTheOlderStyle) {
    struct Case {
        const char* line;
        bool marks;
    } cases[] = {
        {"ZR4 BLPD=1 CLEAR", true},    {"ZR4 BLPU=4 FIELD", true},  {"zr4 blpu=1 DELAY 5", true},
        {"ZR4 VIDL=1 DELAY 5", false}, {"ZR4 PNPU=1 CLEAR", false}, {"ZR4 BLPU=0 DELAY 5", false},
    };
    for (const auto& c : cases) {
        // The flag lives in shared program state, so each case starts from a reset.
        ResetProgramState();
        clsQYModuleProperties m;
        // A refused line throws ZrError. It is swallowed here so the flag can still be checked
        // afterwards.
        try {
            ParseReply(c.line, m);
        } catch (const ZrError&) {
        }
        EXPECT_EQ(ProgramState().OldSequencesSeen, c.marks) << c.line;
    }
    // Never cleared by the parser.
    ResetProgramState();
    clsQYModuleProperties m;
    ParseReply("ZR4 BLPU=1 CLEAR", m);
    // A newer-style line that follows an older one leaves the flag set.
    ParseReply("ZR4 VIDG=1 CLEAR", m);
    EXPECT_TRUE(ProgramState().OldSequencesSeen);
    // Reset again so that later tests do not see the flag.
    ResetProgramState();
}

TEST(SequenceCommands, GeneratedLines) {
    clsQYModuleProperties m;
    // With nothing stored, a sequence is a single CLEAR at step 1.
    EXPECT_EQ(BuildSequenceCommands(m, 1, 1, "PNPD"), std::vector<std::string>{"ZR4 PNPD=1 CLEAR"});

    // A step after the first empty action is not part of the sequence.
    m.BacklightPowerUpSeqAction(12, "delay");
    m.BacklightPowerUpSeqParam(12, "100");
    m.BacklightPowerUpSeqAction(13, "FIELD");
    m.BacklightPowerUpSeqAction(15, "VIDEO");
    // With the second argument 1, the lines come from steps 12 onward. The stored case is kept
    // ("delay"), and FIELD with no parameter prints a trailing space. The empty index 14 ends the
    // sequence with a CLEAR at step 3, so the VIDEO at index 15 is not written.
    EXPECT_EQ(BuildSequenceCommands(m, 1, 2, "VIDG"),
              (std::vector<std::string>{"ZR4 VIDG=1 delay 100", "ZR4 VIDG=2 FIELD ", "ZR4 VIDG=3 CLEAR"}));

    for (int i = 12; i < 24; ++i) {
        m.BacklightPowerDownSeqAction(i, "DELAY");
        m.BacklightPowerDownSeqParam(i, std::to_string(i));
    }
    auto full = BuildSequenceCommands(m, 1, 3, "BLPD");
    ASSERT_EQ(full.size(), 12u); // a full sequence has no CLEAR line
    EXPECT_EQ(full.front(), "ZR4 BLPD=1 DELAY 12");
    EXPECT_EQ(full.back(), "ZR4 BLPD=12 DELAY 23");
    // Emptying the last step leaves 11 steps; the CLEAR then takes step 12, so the count stays at
    // 12.
    m.BacklightPowerDownSeqAction(23, "");
    auto eleven = BuildSequenceCommands(m, 1, 3, "BLPD");
    ASSERT_EQ(eleven.size(), 12u);
    EXPECT_EQ(eleven.back(), "ZR4 BLPD=12 CLEAR");
}

TEST(SequenceCommands, StepsWithoutAStepBetweenGiveAShorterSequence) {
    clsQYModuleProperties m;
    ParseReply("ZR4 PNPU=1 DELAY 5", m);
    // Step 2 stays empty, so the generated lines end with a CLEAR there and step 3 is not written.
    ParseReply("ZR4 PNPU=3 DELAY 5", m);
    EXPECT_EQ(BuildSequenceCommands(m, 0, 0, "PNPU"),
              (std::vector<std::string>{"ZR4 PNPU=1 DELAY 5", "ZR4 PNPU=2 CLEAR"}));
}

TEST(SequenceCommands, StepsOfTheFourSequencesAndNoOther) {
    clsQYModuleProperties m;
    for (int s = 0; s < 4; ++s)
        SetSequenceStep(m, s, 13, "DELAY", std::to_string(s));
    EXPECT_EQ(m.PanelPowerUpSeqParam(13), "0");
    EXPECT_EQ(m.PanelPowerDownSeqParam(13), "1");
    EXPECT_EQ(m.BacklightPowerUpSeqParam(13), "2");
    EXPECT_EQ(m.BacklightPowerDownSeqParam(13), "3");
    EXPECT_EQ(SequenceAction(m, 3, 13), "DELAY");
    EXPECT_EQ(SequenceParam(m, 3, 13), "3");

    // Sequence numbers outside 0 to 3 raise ErrSubscript for reads and writes alike.
    for (int s : {-1, 4}) {
        EXPECT_EQ(ErrorOf([&] { (void)SequenceAction(m, s, 0); }), ErrSubscript) << s;
        EXPECT_EQ(ErrorOf([&] { (void)SequenceParam(m, s, 0); }), ErrSubscript) << s;
        EXPECT_EQ(ErrorOf([&] { SetSequenceStep(m, s, 0, "DELAY", "1"); }), ErrSubscript) << s;
    }
    EXPECT_EQ(m.BacklightPowerDownSeqAction(0), "") << "a bad sequence number writes nothing";
}
