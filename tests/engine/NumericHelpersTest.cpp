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

TEST(NumericHelpers, ReplyErrorRule) {
    ResetProgramState();
    struct Case {
        const char* text;
        bool low, high;
    } cases[] = {{"", false, false},
                 {"ERROR 5", true, true},
                 {"bad error", true, true},
                 {"Error here", false, true},
                 {"OK", false, true}};
    for (const auto& c : cases) {
        ProgramState().FeedbackHigh = false;
        EXPECT_EQ(IsUnexpected(c.text), c.low) << c.text;
        ProgramState().FeedbackHigh = true;
        EXPECT_EQ(IsUnexpected(c.text), c.high) << c.text;
    }
    ResetProgramState();
}
