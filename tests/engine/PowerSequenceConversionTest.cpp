// Converting the older power sequences to the 6.0 style, and clearing them for older boards.

#include "engine/PowerSequenceConversion.h"
#include "engine/EngineTestSupport.h"
#include "engine/SequenceCommands.h"

#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

namespace {

// Indexes of the four older sequences as SetSequenceStep and SequenceAction take them: panel up,
// panel down, backlight up, backlight down. After conversion, index 0 holds Board Initialization,
// 2 holds Video Detected and 3 holds Video Lost, while 1 keeps the panel power-down steps.
constexpr int PU = 0, PD = 1, BU = 2, BD = 3;

// Fills the first n steps of an older sequence with distinct DELAY steps ("<tag><k>").
void Fill(clsQYModuleProperties& m, int sequence, int n, const std::string& tag) {
    // Step k gets the parameter tag plus k+1. So Fill(m, PU, 3, "u") writes DELAY u1, u2 and u3 at
    // steps 0 to 2, which is the list Delays("u", 3) expects.
    for (int k = 0; k < n; ++k)
        SetSequenceStep(m, sequence, k, "DELAY", tag + std::to_string(k + 1));
}

// A sequence of channel 0 as "ACTION param" texts up to its first empty action.
std::vector<std::string> Steps(const clsQYModuleProperties& m, int sequence) {
    std::vector<std::string> steps;
    // Reading stops at step 12 or at the first empty action, so a step that sits after a gap is
    // never returned. An empty parameter still leaves the joining space.
    for (int k = 0; k < 12 && !SequenceAction(m, sequence, k).empty(); ++k)
        steps.push_back(SequenceAction(m, sequence, k) + " " + SequenceParam(m, sequence, k));
    return steps;
}

std::vector<std::string> Delays(const std::string& tag, int n) {
    std::vector<std::string> v;
    for (int k = 1; k <= n; ++k)
        v.push_back("DELAY " + tag + std::to_string(k));
    return v;
}

// a is taken by value, so it can be extended and returned without touching the caller's list.
std::vector<std::string> Cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The flat-field step as Steps prints it: FIELD has no parameter, so only the joining space
// follows the action.
const std::vector<std::string> kField = {"FIELD "};

// Expected report lines, one for each new sequence that cannot be built. Each ends in CR LF, so
// two problems concatenate into a two-line report.
const std::string kProblem1 =
    "-The Board Initialization sequence cannot be converted.  There are too many steps in the Panel Power Up and Backlight Power Up Sequence.  Please manually edit the Board Initialization Sequence under 'Power Sequences'.\r\n";
const std::string kProblem2 =
    "-The Board Initialization sequence cannot be converted.  There are too many steps in the Panel Power Up Sequence and an additional Drive Flat Field step.  Please manually edit the Board Initialization Sequence under 'Power Sequences'.\r\n";
const std::string kProblem3 =
    "-The Video Detected sequence cannot be converted.  There are too many steps in the Panel Power Up Sequence and and Backlight Power Up Sequence.  Please manually edit the Video Detected Sequence under 'Power Sequences'.\r\n";
const std::string kProblem4 =
    "-The Video Lost sequence cannot be converted.  There are too many steps in the Panel Power Down Sequence and and Backlight Power Down Sequence.  Please manually edit the Video Lost Sequence under 'Power Sequences'.\r\n";

// panel and backlight are channel 0's video-lost flags as stored text. nPU to nBD are how many
// steps to fill in each older sequence. result is the expected report, and the three lists are the
// expected new sequences.
struct Case {
    const char* name;
    const char* panel;
    const char* backlight;
    int nPU, nPD, nBU, nBD;
    std::string result;
    std::vector<std::string> boardInit, videoDetected, videoLost;
};

} // namespace

TEST(PowerSequenceConversion, BuildsTheNewSequencesByTheVideoLostFlags) {
    // Traced from the cases: with flags 0/0, Board Initialization is panel up, then backlight up,
    // then FIELD. So 5+6+1 = 12 fits, and 6+6+1 = 13 fails with kProblem1 and leaves it empty.
    // With 1/1, Video Detected is panel up then backlight up, and 7+6 = 13 fails. With 0/1, Video
    // Lost gets a FIELD after 5 backlight-down steps but none after 12.
    const Case cases[] = {
        {"all empty, flat field", "0", "0", 0, 0, 0, 0, "", kField, {}, kField},
        {"5 + 6 + field fits",
         "0",
         "0",
         5,
         2,
         6,
         3,
         "",
         Cat(Cat(Delays("u", 5), Delays("b", 6)), kField),
         {},
         kField},
        {"6 + 6 + field is too long", "0", "0", 6, 2, 6, 3, kProblem1, {}, {}, kField},
        {"panel off only", "1", "0", 12, 12, 12, 12, "", Delays("b", 12), Delays("u", 12), Delays("d", 12)},
        {"12 panel up steps and a field step",
         "0",
         "1",
         12,
         0,
         3,
         5,
         kProblem2,
         {},
         Delays("b", 3),
         Cat(Delays("e", 5), kField)},
        {"backlight off only", "0", "1", 2, 0, 3, 12, "", Cat(Delays("u", 2), kField), Delays("b", 3),
         Delays("e", 12)},
        {"both off, detected too long",
         "1",
         "1",
         7,
         6,
         6,
         6,
         kProblem3,
         kField,
         {},
         Cat(Delays("d", 6), Delays("e", 6))},
        {"both off, both too long", "1", "1", 7, 7, 6, 6, kProblem3 + kProblem4, kField, {}, {}},
        {"both off, fits", "1", "1", 6, 1, 6, 11, "", kField, Cat(Delays("u", 6), Delays("b", 6)),
         Cat(Delays("d", 1), Delays("e", 11))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsQYModuleProperties m;
        m.PDPanel(0, c.panel);
        m.PDBacklight(0, c.backlight);
        Fill(m, PU, c.nPU, "u");
        Fill(m, PD, c.nPD, "d");
        Fill(m, BU, c.nBU, "b");
        Fill(m, BD, c.nBD, "e");
        // Set before converting and checked afterwards: conversion must leave it true, whereas
        // ClearPowerSequences sets it to False.
        m.VideoActionValid(0, true);
        // Taken before conversion. The Diff below may then name only sequence action and parameter
        // keys.
        auto channel1 = Snapshot(m);
        EXPECT_EQ(ConvertPowerSequences(m), c.result);
        EXPECT_EQ(Steps(m, 0), c.boardInit);
        EXPECT_EQ(Steps(m, 1), Delays("d", c.nPD)); // Panel Power Down keeps its steps
        EXPECT_EQ(Steps(m, 2), c.videoDetected);
        EXPECT_EQ(Steps(m, 3), c.videoLost);
        EXPECT_TRUE(m.VideoActionValid(0));
        // Every step past a new sequence's end is emptied; nothing outside channel 0's sequences changes.
        for (int s : {0, 2, 3})
            for (int k = static_cast<int>(Steps(m, s).size()); k < 12; ++k) {
                EXPECT_EQ(SequenceAction(m, s, k), "");
                EXPECT_EQ(SequenceParam(m, s, k), "");
            }
        for (const auto& [key, value] : Diff(channel1, Snapshot(m)))
            EXPECT_TRUE(key.find("SeqAction(") != std::string::npos ||
                        key.find("SeqParam(") != std::string::npos)
                << key;
    }
}

// Each case pairs odd flag texts with the flags they behave like. In these cases only the exact
// text "1" counts as set, so "2", " 1", "01" and "1.0" all act as "0".
TEST(PowerSequenceConversion, AFlagOtherThanOneCountsAsZero) {
    // A file may hold any text in the flags; none of it may empty the sequences unreported.
    const struct {
        const char* panel;
        const char* backlight;
        const char* likePanel;
        const char* likeBacklight;
    } cases[] = {{"", "", "0", "0"},
                 {"2", "1", "0", "1"},
                 {"1", "x", "1", "0"},
                 {" 1", "01", "0", "0"},
                 {"1", "1.0", "1", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + "|" + c.backlight);
        // expected gets the canonical flags and the same steps, so the report and the sequences of
        // both can be compared directly.
        clsQYModuleProperties m, expected;
        m.PDPanel(0, c.panel);
        m.PDBacklight(0, c.backlight);
        expected.PDPanel(0, c.likePanel);
        expected.PDBacklight(0, c.likeBacklight);
        for (clsQYModuleProperties* x : {&m, &expected}) {
            Fill(*x, PU, 3, "u");
            Fill(*x, PD, 2, "d");
            Fill(*x, BU, 4, "b");
            Fill(*x, BD, 1, "e");
        }
        EXPECT_EQ(ConvertPowerSequences(m), ConvertPowerSequences(expected));
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(Steps(m, s), Steps(expected, s)) << "sequence " << s;
        EXPECT_FALSE(Steps(m, 0).empty());
        EXPECT_EQ(m.PDPanel(0), c.panel) << "the flags themselves are left as they are";
    }
}

// With the panel flag set, Video Detected (index 2) takes the panel power-up steps. The VIDEO step
// at index 3 comes after the empty index 2, so it is dropped.
TEST(PowerSequenceConversion, AStepAfterTheFirstEmptyActionIsNotCarried) {
    clsQYModuleProperties m;
    m.PDPanel(0, "1");
    Fill(m, PU, 2, "u");
    SetSequenceStep(m, PU, 3, "VIDEO", "ON"); // step 3 is empty, step 4 is left over
    ConvertPowerSequences(m);
    EXPECT_EQ(Steps(m, 2), Delays("u", 2));
    EXPECT_EQ(SequenceAction(m, 2, 3), "");
}

// Only steps 0 to 11 of each sequence and VideoActionValid(0) change. Steps 12 to 23 and
// VideoActionValid(1) keep their values, which the exact Diff comparison proves.
TEST(PowerSequenceConversion, ClearEmptiesChannelZeroOnly) {
    clsQYModuleProperties m;
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 24; ++k)
            SetSequenceStep(m, s, k, "DELAY", std::to_string(k));
    m.VideoActionValid(0, true);
    m.VideoActionValid(1, true);
    auto before = Snapshot(m);
    ClearPowerSequences(m);
    Changes expected = {{"VideoActionValid(0)", "False"}};
    const char* names[] = {"PanelPowerUpSeq", "PanelPowerDownSeq", "BacklightPowerUpSeq",
                           "BacklightPowerDownSeq"};
    for (const char* n : names)
        for (int k = 0; k < 12; ++k) {
            expected[std::string(n) + "Action(" + std::to_string(k) + ")"] = "";
            expected[std::string(n) + "Param(" + std::to_string(k) + ")"] = "";
        }
    EXPECT_EQ(Diff(before, Snapshot(m)), expected);
}
