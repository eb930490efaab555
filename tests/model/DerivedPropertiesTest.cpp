/*
 * Checks the properties of clsQYModuleProperties that read or rewrite other properties. These are
 * the input source and green-to-gray flag that reset an input's YUV adjustments, the even back
 * porch and odd offset that recompute each other from the odd back porch, the output pixel clock
 * derived from output and input timing, and the YUV default check and reset. Each case starts from
 * a new object, sets what the rule reads and performs one write or read. It then compares the
 * stored text, or the error number ErrorOf returns.
 */
#include "ModelTestHelpers.h"
#include "support/CoreTestSupport.h"

#include <clocale>
#include <functional>
#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

namespace {

// Sets all five adjustments of input i to "5", which matches none of the neutral values, so any
// reset shows.
void SpoilYUV(clsQYModuleProperties& m, int i) {
    m.AdjYUVYBlack(i, "5");
    m.AdjYUVYContrast(i, "5");
    m.AdjYUVYBrightness(i, "5");
    m.AdjYUVSaturation(i, "5");
    m.AdjYUVHue(i, "5");
}

std::vector<std::string> YUV(const clsQYModuleProperties& m, int i) {
    return {m.AdjYUVYBlack(i), m.AdjYUVYContrast(i), m.AdjYUVYBrightness(i), m.AdjYUVSaturation(i),
            m.AdjYUVHue(i)};
}

// Black, contrast, brightness, saturation and hue, as SetYUVAdjDefaults leaves them; kSpoilt is
// the row SpoilYUV leaves.
const std::vector<std::string> kNeutral = {"0", "1", "0", "1", "0"};
const std::vector<std::string> kSpoilt = {"5", "5", "5", "5", "5"};

} // namespace

// A reset happens only on an exact text match: source "VIDEO", source "ADC" while green-to-gray is
// "1", or green-to-gray "1" while the source is "ADC"; "video", "ADC " and " 1" reset nothing.
// Example: with source "DVI" and gray "1", a Let of InputSource "ADC" turns row i from kSpoilt
// into kNeutral.
TEST(DerivedProperties, SourceAndGreenToGrayApplyTheYUVDefaults) {
    struct Case {
        const char* written; // "InputSource" or "InputADCGreenToGray"
        const char* source;  // source before the write
        const char* gray;    // green-to-gray before the write
        const char* value;
        bool resets;
    } cases[] = {
        {"InputSource", "ADC", "0", "VIDEO", true},      {"InputSource", "ADC", "0", "video", false},
        {"InputSource", "DVI", "0", "ADC", false},       {"InputSource", "DVI", "1", "ADC", true},
        {"InputSource", "ADC", "1", "DVI", false},       {"InputSource", "DVI", "1", "adc", false},
        {"InputSource", "DVI", "1", "ADC ", false},      {"InputADCGreenToGray", "VIDEO", "0", "1", false},
        {"InputADCGreenToGray", "ADC", "0", "1", true},  {"InputADCGreenToGray", "ADC", "1", "0", false},
        {"InputADCGreenToGray", "DVI", "0", "1", false}, {"InputADCGreenToGray", "ADC", "0", " 1", false},
    };
    // For i = 1 the other input is 2 and for i = 2 it is 1, so each case also proves the reset
    // stays on its own input.
    for (int i : {1, 2}) {
        for (const Case& c : cases) {
            clsQYModuleProperties m;
            m.InputSource(i, c.source);
            m.InputADCGreenToGray(i, c.gray);
            SpoilYUV(m, i);
            SpoilYUV(m, 3 - i);
            m.Let(c.written, c.value, i);
            const std::string label = std::string(c.written) + "(" + std::to_string(i) + ")=\"" + c.value +
                                      "\" with source " + c.source + ", green-to-gray " + c.gray;
            EXPECT_EQ(m.Get(c.written, i), c.value) << label;
            EXPECT_EQ(YUV(m, i), c.resets ? kNeutral : kSpoilt) << label;
            EXPECT_EQ(YUV(m, 3 - i), kSpoilt) << label << ": another input changed";
        }
    }
}

// The offset is odd minus even, and writing the offset sets even to odd minus offset: 21 - 20 = 1,
// then 21 - (-2) = 23.
TEST(DerivedProperties, EvenBackPorchAndOddOffsetFollowEachOther) {
    InBothLocales([] {
        clsQYModuleProperties m;
        m.InputVBackPorchOdd(0, "21");
        m.InputVBackPorchEven(0, "20");
        EXPECT_EQ(m.InputOddOffset(0), "1");
        m.InputOddOffset(0, "-2");
        EXPECT_EQ(m.InputVBackPorchEven(0), "23");
        EXPECT_EQ(m.InputOddOffset(0), "-2");

        // The written text stays as written; only its twin is reformatted.
        m.InputVBackPorchOdd(3, "22.5");
        m.InputVBackPorchEven(3, " 20.0 ");
        EXPECT_EQ(m.InputVBackPorchEven(3), " 20.0 ");
        // 22.5 - 20.0 = 2.5: the spaced " 20.0 " is still read as a number for the twin's sake.
        EXPECT_EQ(m.InputOddOffset(3), "2.5");

        // The odd back porch alone changes neither twin.
        m.InputVBackPorchOdd(0, "40");
        EXPECT_EQ(m.InputVBackPorchEven(0), "23");
        EXPECT_EQ(m.InputOddOffset(0), "-2");
    });
}

// Each case has a non-number either in the value written or in the odd back porch. The Let reports
// ErrTypeMismatch yet stores its text, and the twin keeps what it held before; "1,5" counts as a
// non-number.
TEST(DerivedProperties, BackPorchLetWithANonNumberStoresButLeavesTheTwin) {
    struct Case {
        const char* odd;
        const char* written; // "InputVBackPorchEven" or "InputOddOffset"
        const char* value;
    } cases[] = {
        {"21", "InputVBackPorchEven", ""},    {"21", "InputOddOffset", ""},
        {"21", "InputVBackPorchEven", "20x"}, {"", "InputVBackPorchEven", "20"},
        {"abc", "InputOddOffset", "1"},       {"21", "InputOddOffset", "1,5"},
    };
    for (const Case& c : cases) {
        clsQYModuleProperties m;
        m.InputVBackPorchOdd(0, c.odd);
        const std::string twin =
            std::string(c.written) == "InputOddOffset" ? "InputVBackPorchEven" : "InputOddOffset";
        ErrorOf([&] { m.Let(twin, "7", 0); }); // fails when odd is not a number, but stores the "7"
        const std::string twinBefore = m.Get(twin, 0);
        EXPECT_EQ(ErrorOf([&] { m.Let(c.written, c.value, 0); }), ErrTypeMismatch)
            << c.written << "=" << c.value;
        EXPECT_EQ(m.Get(c.written, 0), c.value);
        EXPECT_EQ(m.Get(twin, 0), twinBefore);
    }
}

// The derived cases equal hTotal × vTotal ÷ (input VTotal × input line time): 1344 × 806 = 1083264
// and 525 × 31.778 = 16683.45 give 64.930455…, and OutFrames 2 doubles it. Only the exact source
// "CLOCK" returns the stored "55.5". The input read is 2 × channel, plus 1 unless OutputSyncChan
// is exactly "A".
TEST(DerivedProperties, OutputPixelClockIsDerivedUnlessTheOutputRunsFromItsClock) {
    struct Case {
        int channel;
        const char* source;
        const char* syncChan;
        const char* hTotal;
        const char* vTotal;
        const char* outFrames;
        const char* inFrames;
        const char* inVTotal;
        const char* inLineTime;
        int input;            // the input index whose timing is written
        const char* expected; // nullptr: error 13
    } cases[] = {
        {0, "RATIO", "A", "1344", "806", "1", "1", "525", "31.778", 0, "64.930455031783"},
        {0, "RATIO", "A", "1344", "806", "2", "1", "525", "31.778", 0, "129.860910063566"},
        {0, "FSYNC", "A", "1344", "806", "1", "1", "525", "31.778", 0, "64.930455031783"},
        {0, "EXT", "A", "1344", "806", "1", "1", "525", "31.778", 0, "64.930455031783"},
        {0, "clock", "A", "1344", "806", "1", "1", "525", "31.778", 0, "64.930455031783"},
        {0, "CLOCK", "A", "1344", "806", "1", "1", "525", "31.778", 0, "55.5"},
        {1, "RATIO", "B", "1344", "806", "1", "1", "525", "31.778", 3, "64.930455031783"},
        {1, "RATIO", "a", "1344", "806", "1", "1", "525", "31.778", 3, "64.930455031783"},
        {1, "RATIO", "A", "1344", "806", "1", "1", "525", "31.778", 3, "0"}, // input 2 has no timing
        {1, "RATIO", "A", "1344", "806", "1", "1", "525", "31.778", 2, "64.930455031783"},
        {0, "RATIO", "A", "1344", "806", "1", "1", "525", "", 0, "0"},
        {0, "RATIO", "A", "1344", "806", "1", "1", "0", "31.778", 0, "0"},
        {0, "RATIO", "A", "1344", "806", "1", "0", "525", "31.778", 0, "0"},
        {0, "RATIO", "A", "1344", "806", "1", "", "525", "31.778", 0, nullptr},
        {0, "RATIO", "A", "1344", "806", "1", "", "0", "31.778", 0, nullptr},
        {0, "RATIO", "A", "", "806", "1", "1", "525", "31.778", 0, nullptr},
        {0, "RATIO", "A", "1344", "806", "x", "1", "525", "31.778", 0, nullptr},
        {0, "RATIO", "A", "", "", "", "1", "0", "31.778", 0, "0"}, // output values unread at zero
        {0, "RATIO", "A", "1344", "806", "1", "1", " 5 25", "31.778x", 0, "64.930455031783"},
    };
    // Input VTotal and line time are read leniently (" 5 25" acts as 525, "31.778x" as 31.778, ""
    // as 0), while InFrames, OutFrames and the output totals must be numbers. A zero input VTotal
    // or InFrames gives "0"; at a zero input VTotal the output values are not read at all.
    InBothLocales([&] {
        for (const Case& c : cases) {
            clsQYModuleProperties m;
            const int ch = c.channel;
            m.OutputPixelClock(ch, "55.5");
            m.SyncSource(ch, c.source);
            m.OutputSyncChan(ch, c.syncChan);
            m.OutputHTotal(ch, c.hTotal);
            m.OutputVTotal(ch, c.vTotal);
            m.OutputOutFrames(ch, c.outFrames);
            m.OutputInFrames(ch, c.inFrames);
            // Timing written at an input other than the one the rule reads leaves the derived
            // clock at "0".
            m.InputVTotal(c.input, c.inVTotal);
            m.InputLineTime(c.input, c.inLineTime);
            const std::string label = std::string(c.source) + " sync " + c.syncChan + " in " + c.inFrames +
                                      " out " + c.outFrames + " input " + std::to_string(c.input);
            if (c.expected) {
                EXPECT_EQ(m.OutputPixelClock(ch), c.expected) << label;
                EXPECT_EQ(m.Get("OutputPixelClock", ch), c.expected) << label;
            } else {
                EXPECT_EQ(ErrorOf([&] { m.OutputPixelClock(ch); }), ErrTypeMismatch) << label;
            }
            // Reading the derived clock must not overwrite the stored "55.5".
            m.SyncSource(ch, "CLOCK");
            EXPECT_EQ(m.OutputPixelClock(ch), "55.5") << label << ": the Get wrote the clock";
        }
    });
    // Channel 2 is past the two output channels.
    clsQYModuleProperties fresh;
    EXPECT_EQ(fresh.OutputPixelClock(0), "0");
    EXPECT_EQ(ErrorOf([&] { fresh.OutputPixelClock(2); }), ErrSubscript);
}

// (1, 1) follows the row at index 3 in these checks. Values are compared as numbers, so "1.0"
// equals 1 and "0.001" differs from 0, and any non-number, "" included, raises ErrTypeMismatch.
TEST(DerivedProperties, YUVAdjustmentDefaults) {
    clsQYModuleProperties m;
    EXPECT_TRUE(m.YUVAdjHasDefaults(0, 0)); // "1.0" counts as one
    SpoilYUV(m, 3);
    EXPECT_FALSE(m.YUVAdjHasDefaults(1, 1));
    m.SetYUVAdjDefaults(3);
    EXPECT_EQ(YUV(m, 3), kNeutral);
    EXPECT_TRUE(m.YUVAdjHasDefaults(1, 1));
    m.AdjYUVHue(3, "0.001");
    EXPECT_FALSE(m.YUVAdjHasDefaults(1, 1));
    m.AdjYUVHue(3, "x");
    EXPECT_EQ(ErrorOf([&] { m.YUVAdjHasDefaults(1, 1); }), ErrTypeMismatch);
    // Every value is converted before any comparison, so a later non-number fails even after a mismatch.
    m.AdjYUVHue(3, "");
    m.AdjYUVYBlack(3, "9");
    EXPECT_EQ(ErrorOf([&] { m.YUVAdjHasDefaults(1, 1); }), ErrTypeMismatch);

    // Each index is range-checked on its own: 2 or -1 is out of range, while 20000 gives
    // ErrOverflow instead.
    EXPECT_EQ(ErrorOf([&] { m.YUVAdjHasDefaults(2, 0); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.YUVAdjHasDefaults(0, -1); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.YUVAdjHasDefaults(20000, 0); }), ErrOverflow);

    // Failed SetYUVAdjDefaults calls must leave row 0 spoilt.
    SpoilYUV(m, 0);
    EXPECT_EQ(ErrorOf([&] { m.SetYUVAdjDefaults(4); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.SetYUVAdjDefaults(-1); }), ErrSubscript);
    EXPECT_EQ(YUV(m, 0), kSpoilt);
}
