// The timing helpers of the pages and the reply error rule.

#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/ReplyRules.h"
#include "support/CoreTestSupport.h"

#include <gtest/gtest.h>

using namespace zr4;
using zr4::test::ErrorOf;

TEST(NumericHelpers, BackPorchAndFrontPorch) {
    EXPECT_FLOAT_EQ(FieldToFrameBackPorch(525, 480, 0, 7), 23);
    EXPECT_FLOAT_EQ(FrameToFieldBackPorch(525, 480, 23, 3), 0);
    EXPECT_FLOAT_EQ(FieldToFrameBackPorch(1125, 1080, 15, 5), 38);
    EXPECT_FLOAT_EQ(FieldToFrameBackPorch(626, 576, 10, 5), 35);
    EXPECT_FLOAT_EQ(FrameToFieldBackPorch(626, 576, 35, 5), 10);
    EXPECT_FLOAT_EQ(FieldToFrameBackPorch(100, 103, 0, 0), -1); // blank -3: half is -2
    EXPECT_EQ(ErrorOf([] { FieldToFrameBackPorch(-32768, 1, 0, 0); }), ErrOverflow);

    std::int16_t fp = 99;
    CalcFrontPorch(800, 640, 96, 48, fp);
    EXPECT_EQ(fp, 16);
    CalcFrontPorch(100, 90, 8, 5, fp);
    EXPECT_EQ(fp, -3);
    fp = 7;
    EXPECT_EQ(ErrorOf([&] { CalcFrontPorch(-32768, 1, 0, 0, fp); }), ErrOverflow);
    EXPECT_EQ(fp, 7);

    EXPECT_EQ(MakeWord(6, 24), 1560);
    EXPECT_EQ(MakeWord(4, 12), 1036);
    EXPECT_EQ(MakeWord(6, 0), 1536);
    EXPECT_EQ(MakeWord(0, 239), 239);
}

// A refusal is the board's refusal form, a reply of one line whose first word is "ERROR" or
// "error"; the word inside a text the board holds (an on-screen-display message) is none.
TEST(NumericHelpers, ReplyErrorRule) {
    ResetProgramState();
    struct Case {
        const char* text;
        bool low, high;
    } cases[] = {{"", false, false},
                 {"ERROR", true, true},
                 {"ERROR 5", true, true},
                 {"error: gain clipped", true, true},
                 {"  ERROR 7", true, true},
                 {"bad error", false, true},
                 {"VIDEO ERROR", false, true},
                 {"no error", false, true},
                 {"ERRORS: 0", false, true},
                 {"Error here", false, true},
                 {"OK", false, true},
                 // The three text lines of a message, the first of which reads like a refusal.
                 {"ERROR 5\r\n\r\n", false, true},
                 {"VIDEO ERROR\r\nno error\r\nERRORS: 0", false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReplyHoldsError(c.text), c.low) << c.text;
        ProgramState().FeedbackHigh = false;
        EXPECT_EQ(IsUnexpected(c.text), c.low) << c.text;
        ProgramState().FeedbackHigh = true;
        EXPECT_EQ(IsUnexpected(c.text), c.high) << c.text;
    }
    ResetProgramState();
}

// Text that answers no line being waited for: a complete answer is judged by its reply, loose
// text line by line; at the high feedback level any text is unexpected.
TEST(NumericHelpers, PendingInputRule) {
    ResetProgramState();
    struct Case {
        const char* text;
        bool low;
    } cases[] = {{"", false},
                 {"chatter\r\n", false},
                 {">\x11", false},
                 {"ERROR junk", true},
                 {"chatter\r\nERROR 7\r\n>\x11", true},
                 {"ERROR 7\r\n>\x11", true},
                 {"VIDEO ERROR\r\n", false},
                 {"ZR4 Save\r\nERROR 9\r\n>\x11", true},
                 {"ZR4 VLST?\r\n4\r\n>\x11", false},
                 {"ZR4 OSD1?\r\nERROR 5\r\nno error\r\n\r\n>\x11", false},
                 {"ZR4 OSD1?\r\nVIDEO ERROR\r\n\r\n\r\n>\x11ZR4 Save\r\nERROR 9\r\n>\x11", true}};
    for (const auto& c : cases) {
        ProgramState().FeedbackHigh = false;
        EXPECT_EQ(ErrorOf([&] { JudgeUnpairedText(c.text); }), c.low ? ErrUnexpected : 0) << c.text;
        ProgramState().FeedbackHigh = true;
        EXPECT_EQ(ErrorOf([&] { JudgeUnpairedText(c.text); }), *c.text ? ErrUnexpected : 0) << c.text;
    }
    ResetProgramState();
}
