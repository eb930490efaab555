// The timing helpers of the pages and the reply error rule.

#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/ReplyRules.h"
#include "support/CoreTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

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

// A reply is a refusal when it holds "error" or "ERROR" anywhere, in any of its lines; "Error"
// alone is none. Only the text lines of a message, in the reply to the query that asks for them,
// are the board's data whatever they say; every other line of that reply is judged too.
TEST(NumericHelpers, ReplyErrorRule) {
    ResetProgramState();
    struct Case {
        const char* line; // the line the reply answers
        const char* reply;
        bool low, high;
    } cases[] = {{"ZR4 Save", "", false, false},
                 {"ZR4 Save", "ERROR", true, true},
                 {"ZR4 Save", "Syntax error", true, true},
                 {"ZR4 Save", "Command ERROR 3", true, true},
                 {"ZR4 Save", "?error", true, true},
                 {"ZR4 Save", "EEPROM write error", true, true},
                 {"ZR4 Save", "ERROR7", true, true},
                 {"ZR4 Save", "*ERROR*", true, true},
                 {"ZR4 Save", "ERRORS: 0", true, true},
                 {"ZR4 Save", "ERROR\r\nUnknown command", true, true},
                 {"ZR4 Save", "done\r\nsave error 2", true, true},
                 {"ZR4 Save", "Error here", false, true},
                 {"ZR4 Save", "OK", false, true},
                 // A message's three text lines are its data; a fourth line is the board's word.
                 {"ZR4 OSD1?", "VIDEO ERROR\r\nno error\r\nERRORS: 0", false, true},
                 {"ZR4 OSD3?", "ERROR 5\r\n\r\n", false, true},
                 {"zr4 osd2?", "ERROR 5", false, true},
                 {"ZR4 OSD1?", "a\r\nb\r\nc\r\nERROR 7", true, true},
                 // The same text in the reply to any other line, another message's options among
                 // them, is a refusal.
                 {"ZR4 OSDOpt1?", "VIDEO ERROR", true, true},
                 {"ZR4 OSD1=1 VIDEO ERROR", "VIDEO ERROR", true, true},
                 {"ZR4 OSD4?", "VIDEO ERROR", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " -> " + c.reply);
        EXPECT_EQ(ReplyHoldsError(c.line, c.reply), c.low);
        // The rule alone, without the line, is the rule for a line that asks for no message.
        if (std::string_view(c.line).find("OSD") == std::string_view::npos &&
            std::string_view(c.line).find("osd") == std::string_view::npos) {
            EXPECT_EQ(ReplyHoldsError(c.reply), c.low);
            ProgramState().FeedbackHigh = false;
            EXPECT_EQ(IsUnexpected(c.reply), c.low);
            ProgramState().FeedbackHigh = true;
            EXPECT_EQ(IsUnexpected(c.reply), c.high);
            ProgramState().FeedbackHigh = false;
        }
    }
    ResetProgramState();
}

// Text that answers no line being waited for: an answer in it (from its echo on) is judged as
// the reply to its line, loose text line by line; at the high feedback level any text is
// unexpected.
TEST(NumericHelpers, PendingInputRule) {
    ResetProgramState();
    struct Case {
        const char* text;
        bool low;
    } cases[] = {{"", false},
                 {"chatter\r\n", false},
                 {">\x11", false},
                 {"ERROR junk", true},
                 {"Syntax error\r\n", true},
                 {"VIDEO ERROR\r\n", true},
                 {"chatter\r\nERROR 7\r\n>\x11", true},
                 {"ERROR 7\r\n>\x11", true},
                 {"ZR4 Save\r\nERROR 9\r\n>\x11", true},
                 {"ZR4 Save\r\nEEPROM write error\r\n>\x11", true},
                 {"FPGA WRITE 300\r\nSyntax error\r\n>\x11", true},
                 {"ZR4 VLST?\r\n4\r\n>\x11", false},
                 // The echo of a line carrying a message's text is the program's own line.
                 {"ZR4 OSD1=1 VIDEO ERROR\r\n>\x11", false},
                 {"ZR4 OSD1=1 VIDEO ERROR", false},
                 {"ZR4 OSD1=1 VIDEO ERROR\r\nCommand ERROR 3\r\n>\x11", true},
                 // A message query's answer, whole or not yet ended.
                 {"ZR4 OSD1?\r\nERROR 5\r\nno error\r\n\r\n>\x11", false},
                 {"ZR4 OSD2?\r\nVIDEO ERROR\r\n", false},
                 {"ZR4 OSD1?\r\na\r\nb\r\nc\r\nERROR\r\n>\x11", true},
                 {"chatter\r\nZR4 OSD1?\r\nVIDEO ERROR\r\n\r\n\r\n>\x11", false},
                 {"ZR4 OSD1?\r\nVIDEO ERROR\r\n\r\n\r\n>\x11ZR4 Save\r\nERROR 9\r\n>\x11", true},
                 {"ZR4 OSD1?\r\nVIDEO ERROR\r\n\r\n\r\n>\x11?error\r\n", true}};
    for (const auto& c : cases) {
        ProgramState().FeedbackHigh = false;
        EXPECT_EQ(ErrorOf([&] { JudgeUnpairedText(c.text); }), c.low ? ErrUnexpected : 0) << c.text;
        ProgramState().FeedbackHigh = true;
        EXPECT_EQ(ErrorOf([&] { JudgeUnpairedText(c.text); }), *c.text ? ErrUnexpected : 0) << c.text;
    }
    ResetProgramState();
}
