/*
 * Checks the conversion and formatting helpers, the numeric helpers, the reply rule and the comm
 * slot pool against literal cases. Each test calls a helper and compares its result with the
 * expected value. ErrorOf runs a callable and yields the error number it raised, so failing
 * conversions are compared with ErrTypeMismatch, ErrOverflow and the other codes. The reading and
 * formatting cases run inside InBothLocales. The reply-rule test changes the shared ProgramState
 * and resets it before and after.
 */
#include "base/VbCompat.h"
#include "engine/CommSlots.h"
#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/ReplyRules.h"
#include "support/CoreTestSupport.h"

#include <cfenv>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zr4;
using zr4::test::ErrorOf;
using zr4::test::InBothLocales;

// Val reads as much of a number as it can and never fails. Blanks, tabs and newlines inside the
// digits are skipped (" 5 2 5" gives 525), reading stops at the first other character ("1,5" gives
// 1), "&H" text of up to four digits is taken as signed 16-bit ("&HFFFF" gives -1, "&H10000" gives
// 65536), "&O" is octal, "D" is an exponent ("2D3" gives 2000), and an overflowing "1e999" gives
// 0.
TEST(VbCompat, LenientReading) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},      {"abc", 0},      {" 5 2 5", 525}, {"525abc", 525},    {"-3.5e2x", -350},
        {"1,5", 1},   {"&H20D", 525},  {"&HFFFF", -1},  {"&H10000", 65536}, {"\t1\n2", 12},
        {".5", 0.5},  {"-.25", -0.25}, {"1e", 1},       {"+7", 7},          {"2D3", 2000},
        {"&O17", 15}, {"1.2.3", 1.2},  {"-", 0},        {"1e999", 0},
    };
    InBothLocales([&] {
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    });
}

// CDbl is strict: apart from blanks around it, the whole text must be one number. Trailing
// letters, a comma, an inner blank, a bare sign or "&H" without a valid digit all give
// ErrTypeMismatch.
TEST(VbCompat, StrictReading) {
    InBothLocales([] {
        EXPECT_DOUBLE_EQ(CDbl(" 22.5 "), 22.5);
        EXPECT_DOUBLE_EQ(CDbl("-1e3"), -1000);
        EXPECT_DOUBLE_EQ(CDbl("&H20D"), 525);
        EXPECT_DOUBLE_EQ(CDbl("1."), 1);
        for (const char* bad : {"", "   ", "12abc", "1,5", "abc", "1 2", "&H", "&HG", "-"})
            EXPECT_EQ(ErrorOf([&] { CDbl(bad); }), ErrTypeMismatch) << '"' << bad << '"';
        EXPECT_TRUE(IsNumeric("3"));
        EXPECT_FALSE(IsNumeric("3x"));
    });
}

// NumText keeps 15 significant digits, so 0.1 + 0.2 prints "0.3" and 64.930455031782998 is cut to
// "64.930455031783". Negative zero prints "0". 1e15 and 0.00001 switch to exponent form with a
// signed two-digit exponent, while 0.0001 and the 15-digit 123456789012345 stay plain.
// NumTextSingle keeps 7 digits, so 12345678 becomes "1.234568E+07".
TEST(VbCompat, NumberText) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {64.930455031782998, "64.930455031783"},
        {129.860910063566, "129.860910063566"},
        {22.5, "22.5"},
        {0.1 + 0.2, "0.3"},
        {-0.0, "0"},
        {5, "5"},
        {-3, "-3"},
        {1e15, "1E+15"},
        {123456789012345, "123456789012345"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {100, "100"},
    };
    InBothLocales([&] {
        for (const auto& c : cases)
            EXPECT_EQ(NumText(c.value), c.text) << c.value;
        EXPECT_EQ(NumTextSingle(1.1f), "1.1");
        EXPECT_EQ(NumTextSingle(12345678.0f), "1.234568E+07");
    });
}

// Ties go to the even neighbour: 2.5 gives 2 and -1.5 gives -2. 0.49999999999999994 must give 0,
// which adding 0.5 and flooring gets wrong because that sum rounds up to 1.
TEST(VbCompat, RoundHalfEven) {
    struct Case {
        double value, rounded;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {-2.6, -3},
        {0.49999999999999994, 0},
        {4503599627370495.5, 4503599627370496},
        {2251799813685248.5, 2251799813685248},
        {1e300, 1e300},
    };
    // The result is the same whatever rounding mode the floating-point unit is in.
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto& c : cases)
            EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value << " in mode " << mode;
    }
    // Puts the default rounding mode back so later tests run in it.
    std::fesetround(FE_TONEAREST);
    const double inf = std::numeric_limits<double>::infinity();
    // Infinities and NaN pass through RoundHalfEven, but the integer conversions refuse them with
    // ErrOverflow.
    EXPECT_EQ(RoundHalfEven(inf), inf);
    EXPECT_EQ(RoundHalfEven(-inf), -inf);
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
    EXPECT_EQ(ErrorOf([] { CInt(std::nan("")); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([&] { CLng(inf); }), ErrOverflow);
}

// The range check is made after the half-even rounding: 32767.4 rounds to 32767 and fits, while
// 32767.5 ties to the even 32768 and overflows. Likewise CByte takes 254.5 as 254 but refuses
// 255.6, which rounds to 256. Int floors (-1.5 gives -2) and Fix truncates (-1.5 gives -1).
TEST(VbCompat, IntegerConversions) {
    EXPECT_EQ(CInt(162.5), 162);
    EXPECT_EQ(CInt(163.5), 164);
    EXPECT_EQ(CInt(-2.5), -2);
    EXPECT_EQ(CInt(2.6), 3);
    EXPECT_EQ(CInt(32767.4), 32767);
    EXPECT_EQ(ErrorOf([] { CInt(32767.5); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { CInt(-32769); }), ErrOverflow);
    EXPECT_EQ(CByte(254.5), 254);
    EXPECT_EQ(ErrorOf([] { CByte(-1); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { CByte(255.6); }), ErrOverflow);
    EXPECT_EQ(CLng(2.5), 2);
    EXPECT_EQ(CIntText("12.5"), 12);
    EXPECT_EQ(ErrorOf([] { CIntText("x"); }), ErrTypeMismatch);
    EXPECT_EQ(Int(-3.0 / 2), -2);
    EXPECT_EQ(Fix(-3.0 / 2), -1);
    EXPECT_EQ(Int(22.5), 22);
    EXPECT_EQ(Index16(-32768), -32768);
    EXPECT_EQ(ErrorOf([] { Index16(32768); }), ErrOverflow);
}

// Leading hex digits are read until the first other character ("1G" gives 1, "G1" gives 0). Four
// digits are taken as signed 16-bit ("A53C" is 42300 - 65536 = -23236), five keep their full
// value, and nine overflow.
TEST(VbCompat, HexStatusText) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {{"0D", 13}, {"A53C", -23236}, {"10000", 65536}, {"1G", 1}, {"", 0}, {"ffff", -1}, {"G1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HexStatusValue(c.text), c.value) << c.text;
    EXPECT_EQ(ErrorOf([] { HexStatusValue("123456789"); }), ErrOverflow);
}

// Fields are numbered from 1. "a,,b," has four fields because the trailing separator ends an empty
// one. Index 0 and indexes past NF read as empty text rather than failing.
TEST(VbCompat, FieldSplitter) {
    FieldSplitter f("a,,b,", ",");
    ASSERT_EQ(f.NF(), 4);
    EXPECT_EQ(f.Field(1), "a");
    EXPECT_EQ(f.Field(2), "");
    EXPECT_EQ(f.Field(3), "b");
    EXPECT_EQ(f.Field(4), "");
    EXPECT_EQ(f.Field(5), "");
    EXPECT_EQ(f.Field(0), "");

    // Every character of the separator string ends a field: CR LF gives an empty field between.
    f.Split("l1\r\nl2\nl3\r", "\r\n");
    EXPECT_EQ(f.Fields(), (std::vector<std::string>{"l1", "", "l2", "l3", ""}));
    // Empty text gives no fields at all, not one empty field.
    f.Split("", ",");
    EXPECT_EQ(f.NF(), 0);
}

// The two error texts differ in their line breaks (CR LF twice or CR twice) and in their label.
// The number is uppercase hex without leading zeros, and negative numbers show as 32-bit two's
// complement (-1 gives FFFFFFFF).
TEST(VbCompat, ErrorTexts) {
    ZrError timeout(ErrTimeout, "COMM Timeout!");
    EXPECT_EQ(PageErrorText(timeout), "COMM Timeout!\r\n\r\nError Number:  0x80040001");
    EXPECT_EQ(MenuErrorText(timeout), "COMM Timeout!\r\rError number = 0x80040001");
    ZrError alias(ErrAlias, "An alias must be entered for the input.");
    EXPECT_EQ(PageErrorText(alias), "An alias must be entered for the input.\r\n\r\nError Number:  0x1");
    EXPECT_EQ(MenuErrorText(alias), "An alias must be entered for the input.\r\rError number = 0x1");
    EXPECT_EQ(HexNumber(-1), "FFFFFFFF");
}

// A nonzero dividend over zero gives ErrDivisionByZero, but 0 / 0 and a quotient beyond the double
// range both give ErrOverflow.
TEST(VbCompat, FloatDivision) {
    EXPECT_DOUBLE_EQ(FloatDivide(1000000.0, 16.0), 62500.0);
    EXPECT_DOUBLE_EQ(FloatDivide(-3.0, 2.0), -1.5);
    EXPECT_EQ(ErrorOf([] { (void)FloatDivide(5, 0); }), ErrDivisionByZero);
    EXPECT_EQ(ErrorOf([] { (void)FloatDivide(0, 0); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { (void)FloatDivide(1e300, 1e-300); }), ErrOverflow) << "beyond the double range";
}

// The results add half the blank lines (total minus active) to the back porch given: 525 - 480 =
// 45 gives 23, added to 0 and to 15, and 626 - 576 = 50 gives 25 on top of 10. FrameToField
// subtracts the same amount again.
TEST(NumericHelpers, BackPorchAndFrontPorch) {
    EXPECT_FLOAT_EQ(FieldToFrameBackPorch(525, 480, 0, 7), 23);
    EXPECT_FLOAT_EQ(FrameToFieldBackPorch(525, 480, 23, 3), 0);
    EXPECT_FLOAT_EQ(FieldToFrameBackPorch(1125, 1080, 15, 5), 38);
    EXPECT_FLOAT_EQ(FieldToFrameBackPorch(626, 576, 10, 5), 35);
    EXPECT_FLOAT_EQ(FrameToFieldBackPorch(626, 576, 35, 5), 10);
    EXPECT_FLOAT_EQ(FieldToFrameBackPorch(100, 103, 0, 0), -1); // blank -3: half is -2
    EXPECT_EQ(ErrorOf([] { FieldToFrameBackPorch(-32768, 1, 0, 0); }), ErrOverflow);

    // fp starts at 99 so the test shows that CalcFrontPorch writes it: 800 - 640 - 96 - 48 = 16,
    // and 100 - 90 - 8 - 5 = -3. When the call overflows, fp keeps its 7.
    std::int16_t fp = 99;
    CalcFrontPorch(800, 640, 96, 48, fp);
    EXPECT_EQ(fp, 16);
    CalcFrontPorch(100, 90, 8, 5, fp);
    EXPECT_EQ(fp, -3);
    fp = 7;
    EXPECT_EQ(ErrorOf([&] { CalcFrontPorch(-32768, 1, 0, 0, fp); }), ErrOverflow);
    EXPECT_EQ(fp, 7);

    // MakeWord puts the first byte high and the second low: 6 * 256 + 24 = 1560.
    EXPECT_EQ(MakeWord(6, 24), 1560);
    EXPECT_EQ(MakeWord(4, 12), 1036);
    EXPECT_EQ(MakeWord(6, 0), 1536);
    EXPECT_EQ(MakeWord(0, 239), 239);
}

// An empty reply is never unexpected. With FeedbackHigh off, only the all-caps or all-lowercase
// "error" counts, so "Error here" passes. With it on, any nonempty reply counts, "OK" included.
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

// The pool hands out the lowest free index from 0 to 59, and a released slot is reused first.
// Releasing calls closePort with the index. Once all 60 are taken it gives -1. Tag past the range
// gives empty text, while releasing 61 raises ErrNoControlElement.
TEST(CommSlots, HandsOutSixtySlots) {
    CommSlotPool pool;
    std::vector<int> closed;
    pool.closePort = [&](int i) { closed.push_back(i); };
    EXPECT_EQ(pool.FindFreeComm(), 0);
    EXPECT_EQ(pool.FindFreeComm(), 1);
    pool.ReleaseComm(0);
    EXPECT_EQ(closed, std::vector<int>{0});
    EXPECT_EQ(pool.FindFreeComm(), 0);
    for (int i = 2; i < 60; ++i)
        EXPECT_EQ(pool.FindFreeComm(), i);
    EXPECT_EQ(pool.FindFreeComm(), -1);
    EXPECT_EQ(pool.Tag(60), "");
    EXPECT_EQ(ErrorOf([&] { pool.ReleaseComm(61); }), ErrNoControlElement);
}
