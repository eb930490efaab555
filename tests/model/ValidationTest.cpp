/*
 * Exercises the validation methods of clsQYModuleProperties. Each method takes a channel or input
 * index, returns error text built from fixed messages, and stores a valid flag for that index.
 * Most tests are tables of Case rows run by RunCases. For each given index it prepares a fresh
 * object, lets a captureless setup write fields through a static index that the prepare step sets
 * first, and compares the text byte for byte with Text of the expected messages, in order. The
 * other tests cover bad indices and strict number reading, and check through Snapshot, Changed,
 * ErrorOf and the flags that bad-index and failing calls leave state alone.
 */
#include "ModelTestHelpers.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

namespace {

using Setup = std::function<void(clsQYModuleProperties&)>;

// The validation text a page shows for these messages ("" for none).
std::string Text(const std::vector<std::string>& messages) {
    // An empty list gives the empty string, which every passing row without a warning expects. Any
    // message at all brings in the header.
    if (messages.empty())
        return "";
    // The header and every message line end in CR LF, and each message is indented by two spaces
    // and a dash. For example, Text({kType}) is the header followed by "  -An input type was not
    // selected.\r\n".
    std::string text = "The following errors were found:\r\n";
    for (const std::string& m : messages)
        text += "  -" + m + "\r\n";
    return text;
}

// Input setup messages.
const std::string kType = "An input type was not selected.";
const std::string kSource = "An input source was not selected.";
const std::string kEven = "The even vertical timing parameters are invalid.";
const std::string kVTotal = "The vertical total cannot be 0.";
const std::string kHTotal = "The horizontal total cannot be 0.";
const std::string kOdd = "The odd vertical timing parameters are invalid.";
const std::string kVertical = "The vertical timing parameters are invalid.";
const std::string kHorizontal = "The horizontal timing parameters are invalid.";
const std::string kPixelClock = "The pixel clock cannot be 0.";
const std::string kLineTime = "The line time cannot be 0.";
const std::string kAdcSync = "An ADC synchronization type was not selected.";
const std::string kVPol = "A vertical polarity type was not selected.";
const std::string kHPol = "A horizontal polarity type was not selected.";
const std::string kAdjustments =
    "The adjustments are not valid or have not been made using Input Boundary Detect.";

// Output setup messages.
const std::string kSyncSource = "A synchronization source was not selected.";
const std::string kBackground = "A background source was not selected.";
const std::string kContrast = "The contrast must be in the range 0 to 1.998.";
// The blanking is passed as the exact text the message shows, Total minus Active. 525 - 480 gives
// "45", 502.5 - 480 gives "22.5", and zero totals give "0", so whole numbers carry no decimal
// part.
std::string BackPorch(const std::string& blanking) {
    return "The vertical timing parameters are invalid.  The front porch + pulse sync pulse width cannot be greater than the total blanking of " +
           blanking + " (Total - Active).";
}
const std::string kClock0 = "The output clock cannot be 0.";
const std::string kClock162 = "The output clock cannot be greater than 162MHz.";
const std::string kInFrames = "The number of input frames cannot be 0.";
const std::string kOutFrames = "The number of output frames cannot be 0.";
// Frame Sync and External Sync hide the counts: their messages say where they are set.
const std::string kInFramesFrameSync =
    "The number of input frames cannot be 0.  Frame Sync works out its clock from the frame counts, which are set under Frame Ratio: select Frame Ratio, set In Frames, then select Frame Sync again.";
const std::string kOutFramesFrameSync =
    "The number of output frames cannot be 0.  Frame Sync works out its clock from the frame counts, which are set under Frame Ratio: select Frame Ratio, set Out Frames, then select Frame Sync again.";
const std::string kOutFramesExternal =
    "The number of output frames cannot be 0.  External Sync works out its clock from the frame counts, which are set under Frame Ratio: select Frame Ratio, set Out Frames, then select External Sync again.";
const std::string kDiscreteLong =
    "Discrete 0 cannot be used in a power sequence while using a DAC board.  Please de-select 'Dac Used' or remove Discrete 0 from any sequences under 'Power Sequences'.";
// This is a warning. The rows below show it can appear in the text while the valid flag stays
// true.
const std::string kFlipWarning =
    "WARNING:  Frame Ratio output sync should be used when using Vertical Flip (see Scale and Positioning).";

// Output content and power sequence messages.
std::string Scaled(const std::string& name, const char* direction, int decrease, int increase) {
    // The rows imply the rule scaled >= AOI / 2 + 1, using real division. For AOI 401 and scaled
    // 200 the limit is 201.5, so the scaled size must rise by 2 to 202. Otherwise the AOI must
    // drop by 3 to 398, since 398 / 2 + 1 = 200.
    return "The " + name + " scaled AOI " + direction + " size cannot be less than the AOI " + direction +
           " Size / 2 + 1.\r\n    Either decrease the AOI size by " + std::to_string(decrease) +
           " or increase the scaled AOI size by " + std::to_string(increase) + ".";
}
const std::string kMainSource = "A main source for the output was not selected.";
const std::string kWindowSource = "A window source for the output was not selected.";
// ValidateVideoAction uses this short form. ValidateOutputSetup uses kDiscreteLong with its hint.
const std::string kDiscreteShort = "Discrete 0 cannot be used in a power sequence while using a DAC board.";
// k is the message number from 1 to 3. The OSD properties for message k of channel C sit at index
// C * 3 + k - 1.
std::string OsdHorizontal(int k) {
    return "The OSD" + std::to_string(k) +
           " message box will not fit on the screen horizontally.  Either adjust the horizontal position, or change the scale under 'OSD options.'";
}
std::string OsdVertical(int k) {
    return "The OSD" + std::to_string(k) +
           " message box will not fit on the screen vertically.  Either adjust the vertical position, or change the scale under 'OSD options.'";
}

// A 640 x 480 input timing at index i that passes every rule.
void GoodInput(clsQYModuleProperties& m, int i) {
    // The vertical sum is 525 - 480 - 2 - 33 = 10 and the horizontal sum is 800 - 640 - 96 - 48 =
    // 16, both non-negative. The rows below push one of them below zero. Type, source, sync type,
    // polarities and the line-time mode keep a new object's values, and that mode is not PCLK.
    m.InputVTotal(i, "525");
    m.InputVActive(i, "480");
    m.InputVPulseWidth(i, "2");
    m.InputVBackPorchOdd(i, "33");
    m.InputHTotal(i, "800");
    m.InputHActive(i, "640");
    m.InputHPulseWidth(i, "96");
    m.InputHBackPorch(i, "48");
    m.InputLineTime(i, "31.778");
}

// An output timing on channel c that passes every rule with its own clock.
void GoodOutput(clsQYModuleProperties& m, int c) {
    // These are the same 640 x 480 numbers as GoodInput, with a pixel clock below the 162.5 that
    // still passes. The vertical blanking 525 - 480 = 45 is what BackPorch reports when the back
    // porch is too small.
    m.OutputVTotal(c, "525");
    m.OutputVActive(c, "480");
    m.OutputVPulseWidth(c, "2");
    m.OutputVBackPorch(c, "33");
    m.OutputHTotal(c, "800");
    m.OutputHActive(c, "640");
    m.OutputHPulseWidth(c, "96");
    m.OutputHBackPorch(c, "48");
    m.OutputPixelClock(c, "25.175");
}

// One table row. what labels the failure output. setup writes the fields through the static index.
// messages lists the expected errors in the order the text must show them. valid is the flag the
// call must leave behind.
struct Case {
    const char* what;
    Setup setup;
    std::vector<std::string> messages;
    bool valid;
};

// Runs one validation on a new object prepared by each case, at every index given, and checks
// the text byte for byte and the flag.
void RunCases(const std::vector<Case>& cases, const std::vector<int>& indices,
              const std::function<std::string(clsQYModuleProperties&, int)>& validate,
              const std::function<bool(const clsQYModuleProperties&, int)>& flag,
              const std::function<void(clsQYModuleProperties&, int)>& prepare) {
    // Cases are built once and reused for every index. They reach the current index only through
    // the static variable that prepare sets.
    for (int index : indices) {
        for (const Case& c : cases) {
            // A fresh object for each case and index, so no field one case writes leaks into the
            // next.
            clsQYModuleProperties m;
            // prepare must run before setup, because it sets the index the setup lambdas read and
            // puts the flag in its starting state.
            prepare(m, index);
            c.setup(m);
            const std::string text = validate(m, index);
            EXPECT_EQ(text, Text(c.messages)) << c.what << " at " << index;
            // The flag is checked apart from the text, since a warning can make the text non-empty
            // while the flag stays true.
            EXPECT_EQ(flag(m, index), c.valid) << c.what << " at " << index;
            // The same call again gives the same text.
            EXPECT_EQ(validate(m, index), text) << c.what;
        }
    }
}

} // namespace

TEST(ValidateInputSetup, RulesInOrderWithExactMessages) {
    // Each setup writes index I, which RunCases maps to the index under test.
    static int I = 0;
    // The rows fix this order: type, source, even field, vertical total, horizontal total, odd
    // field, then the horizontal sum. The vertical sum follows the vertical total, the line-time
    // message follows the totals, and the polarities come last. The new-object row fails only on
    // the totals and line time, so a new object already has a type, a source, a sync type and both
    // polarities.
    std::vector<Case> cases = {
        {"new object", [](auto& m) { m.InputVTotal(I, "0"); }, {kVTotal, kHTotal, kLineTime}, false},
        {"good timing", [](auto& m) { GoodInput(m, I); }, {}, true},
        {"lenient numbers",
         [](auto& m) {
             GoodInput(m, I);
             // Input numbers are read leniently. Embedded spaces are skipped, and an &H prefix
             // reads as hexadecimal, 0x320 = 800, so this row matches GoodInput.
             m.InputVTotal(I, " 5 2 5");
             m.InputHTotal(I, "&H320");
         },
         {},
         true},
        {"no type",
         [](auto& m) {
             GoodInput(m, I);
             m.InputType(I, "");
         },
         {kType},
         false},
        {"unknown type passes",
         [](auto& m) {
             GoodInput(m, I);
             // Only an empty type fails. An unrecognised type such as XYZ is accepted.
             m.InputType(I, "XYZ");
         },
         {},
         true},
        {"no source",
         [](auto& m) {
             GoodInput(m, I);
             m.InputSource(I, "");
         },
         {kSource},
         false},
        {"interlaced, both fields negative",
         [](auto& m) {
             GoodInput(m, I);
             // INT_STATIC counts as interlaced, so the even and odd field checks run and no
             // vertical-sum message appears. With both totals 0, the list shows the even check
             // before the totals and the odd check after them.
             m.InputType(I, "INT_STATIC");
             m.InputVTotal(I, "0");
             m.InputHTotal(I, "0");
         },
         {kEven, kVTotal, kHTotal, kOdd, kHorizontal},
         false},
        {"interlaced, even field negative only",
         [](auto& m) {
             GoodInput(m, I);
             m.InputType(I, "INT");
             m.InputVBackPorchOdd(I, "43");
             m.InputVBackPorchEven(I, "44"); // odd offset -1
         },
         {kEven},
         false},
        {"interlaced, odd field negative only",
         [](auto& m) {
             GoodInput(m, I);
             m.InputType(I, "INT");
             m.InputVBackPorchOdd(I, "44");
             m.InputOddOffset(I, "2");
         },
         {kOdd},
         false},
        {"lower-case int is progressive",
         [](auto& m) {
             GoodInput(m, I);
             // Type matching is case-sensitive, so "int" is treated as progressive. The single
             // vertical sum 525 - 480 - 2 - 44 = -1 fails instead of a field check.
             m.InputType(I, "int");
             m.InputVBackPorchOdd(I, "44");
             m.InputOddOffset(I, "-50");
         },
         {kVertical},
         false},
        {"progressive, negative vertical sum",
         [](auto& m) {
             GoodInput(m, I);
             // The vertical sum becomes 525 - 500 - 2 - 33 = -10.
             m.InputVActive(I, "500");
         },
         {kVertical},
         false},
        {"vertical total -5",
         [](auto& m) {
             GoodInput(m, I);
             // A total of -5 also draws the total message, so that check rejects negatives as well
             // as 0. The sum -5 - 0 - 0 - 0 adds kVertical.
             m.InputVTotal(I, "-5");
             m.InputVActive(I, "0");
             m.InputVPulseWidth(I, "0");
             m.InputVBackPorchOdd(I, "0");
         },
         {kVTotal, kVertical},
         false},
        {"negative horizontal sum",
         [](auto& m) {
             GoodInput(m, I);
             // 800 - 640 - 96 - 65 = -1 fails. The next row's 64 gives exactly 0 and passes, so
             // only a negative sum is rejected.
             m.InputHBackPorch(I, "65");
         },
         {kHorizontal},
         false},
        {"horizontal sum exactly 0",
         [](auto& m) {
             GoodInput(m, I);
             m.InputHBackPorch(I, "64");
         },
         {},
         true},
        {"PCLK with line time 0",
         [](auto& m) {
             GoodInput(m, I);
             // In PCLK mode the pixel clock is tested and the line time is not, so a zero line
             // time passes here.
             m.InputLineTimeOrPixelClock(I, "PCLK");
             m.InputLineTime(I, "0");
             m.InputPixelClock(I, "25.175");
         },
         {},
         true},
        {"PCLK with pixel clock 0",
         [](auto& m) {
             GoodInput(m, I);
             // GoodInput writes no pixel clock, so the new-object value fails once the mode is
             // PCLK.
             m.InputLineTimeOrPixelClock(I, "PCLK");
         },
         {kPixelClock},
         false},
        {"pclk is line-time mode",
         [](auto& m) {
             GoodInput(m, I);
             // The mode text is matched case-sensitively. "pclk" is not PCLK, so the line time is
             // tested and GoodInput's value passes.
             m.InputLineTimeOrPixelClock(I, "pclk");
         },
         {},
         true},
        {"LINE with line time -1",
         [](auto& m) {
             GoodInput(m, I);
             m.InputLineTimeOrPixelClock(I, "LINE");
             // Only a zero line time fails. -1 passes, as does a negative clock on the output
             // side.
             m.InputLineTime(I, "-1");
         },
         {},
         true},
        {"LINE with line time 0",
         [](auto& m) {
             GoodInput(m, I);
             m.InputLineTimeOrPixelClock(I, "LINE");
             // A non-numeric line time reads as 0 under the lenient reading and fails.
             m.InputLineTime(I, "abc");
         },
         {kLineTime},
         false},
        {"ADC without sync type",
         [](auto& m) {
             GoodInput(m, I);
             // A new object's source needs a sync type. The next row shows that a DVI source skips
             // this check.
             m.InputADCSync(I, "");
         },
         {kAdcSync},
         false},
        {"DVI without sync type",
         [](auto& m) {
             GoodInput(m, I);
             m.InputSource(I, "DVI");
             m.InputADCSync(I, "");
         },
         {},
         true},
        {"no polarities",
         [](auto& m) {
             GoodInput(m, I);
             // The two polarities are checked separately, vertical before horizontal.
             m.InputVPolarity(I, "");
             m.InputHPolarity(I, "");
         },
         {kVPol, kHPol},
         false},
        {"everything missing",
         [](auto& m) {
             // No timing is written, so the totals and line time fail alongside the cleared
             // fields. No sync-type message appears because an empty source does not ask for one.
             m.InputType(I, "");
             m.InputSource(I, "");
             m.InputVPolarity(I, "");
             m.InputHPolarity(I, "");
         },
         {kType, kSource, kVTotal, kHTotal, kLineTime, kVPol, kHPol},
         false},
    };
    // Indices 0 and 3 are the first and last inputs that exist. Index 4 raises ErrSubscript in the
    // next test.
    RunCases(
        cases, {0, 3}, [](auto& m, int i) { return m.ValidateInputSetup(i); },
        [](const auto& m, int i) { return m.InputValid(i); },
        [](auto& m, int i) {
            I = i;
            // The flag starts the other way round, so every case shows that the call sets it.
            m.InputValid(i, true);
        });
}

TEST(ValidateInputSetup, FlagFollowsTheLastCallAndBadIndexChangesNothing) {
    clsQYModuleProperties m;
    // Only index 1 gets a passing timing. A new object's flag reads false, so index 0 shows that
    // no other flag is touched.
    GoodInput(m, 1);
    EXPECT_EQ(m.ValidateInputSetup(1), "");
    EXPECT_TRUE(m.InputValid(1));
    EXPECT_FALSE(m.InputValid(0)); // only the given index
    // Breaking one field and validating again turns the flag false, so the flag follows the latest
    // call.
    m.InputHTotal(1, "0");
    EXPECT_NE(m.ValidateInputSetup(1), "");
    EXPECT_FALSE(m.InputValid(1));

    // The snapshot is taken before the bad calls, so an empty Changed list shows they wrote no
    // field and no flag.
    const auto before = Snapshot(m);
    for (int bad : {4, -1})
        EXPECT_EQ(ErrorOf([&] { m.ValidateInputSetup(bad); }), ErrSubscript) << bad;
    // 40000 gives ErrOverflow, a different error from the small out-of-range indices 4 and -1.
    EXPECT_EQ(ErrorOf([&] { m.ValidateInputSetup(40000); }), ErrOverflow);
    EXPECT_EQ(Changed(before, Snapshot(m)), std::vector<std::string>{});
}

TEST(ValidateAdjustments, OnlyAnAdjustedZeroFails) {
    struct Case {
        const char* adjusted;
        bool valid;
    } cases[] = {{"0", false}, {"1", true}, {"", true}, {" 0", true}, {"00", true}};
    // Adjusted is compared as text. Only the exact string "0" fails, so " 0", "00" and the empty
    // string pass.
    for (const Case& c : cases) {
        clsQYModuleProperties m;
        m.Adjusted(2, c.adjusted);
        // The flag is set opposite to the expected result, so the check proves the call wrote it.
        m.AdjustmentsValid(2, !c.valid);
        EXPECT_EQ(m.ValidateAdjustments(2), c.valid ? "" : Text({kAdjustments})) << '"' << c.adjusted << '"';
        EXPECT_EQ(m.AdjustmentsValid(2), c.valid);
    }
    clsQYModuleProperties m;
    // A new object's Adjusted value fails, so index 0 counts as not adjusted until it is set.
    EXPECT_EQ(m.ValidateAdjustments(0), Text({kAdjustments}));
    EXPECT_FALSE(m.AdjustmentsValid(0));
    EXPECT_EQ(ErrorOf([&] { m.ValidateAdjustments(4); }), ErrSubscript);
}

TEST(ValidateOutputSetup, RulesInOrderWithExactMessages) {
    static int C = 0;
    // The rows fix this order: background, vertical total, horizontal total, contrast, vertical
    // sum, back porch, horizontal sum, frame counts, DISCRETE0. The clock message comes after the
    // totals and before the flip warning. A new object fails only on the totals and clock, so it
    // already has a sync source that tests its own clock, a background and an in-range contrast.
    std::vector<Case> cases = {
        {"new object", [](auto&) {}, {kVTotal, kHTotal, kClock0}, false},
        {"good timing", [](auto& m) { GoodOutput(m, C); }, {}, true},
        {"no sync source",
         [](auto& m) {
             GoodOutput(m, C);
             m.SyncSource(C, "");
         },
         {kSyncSource},
         false},
        {"no background",
         [](auto& m) {
             GoodOutput(m, C);
             m.BackGroundSource(C, "");
         },
         {kBackground},
         false},
        {"contrast 1.998",
         [](auto& m) {
             GoodOutput(m, C);
             // The contrast range is inclusive: 1.998 passes, while 1.999 and -0.1 fail.
             m.OutputContrast(C, "1.998");
         },
         {},
         true},
        {"contrast 1.999",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputContrast(C, "1.999");
         },
         {kContrast},
         false},
        {"contrast -0.1",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputContrast(C, "-0.1");
         },
         {kContrast},
         false},
        {"negative vertical sum",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputVPulseWidth(C, "20");
         },
         {kVertical},
         false},
        {"back porch -2",
         [](auto& m) {
             GoodOutput(m, C);
             // Front porch plus pulse is the blanking minus the back porch, 45 - (-2) = 47, which
             // is more than the blanking of 45. The vertical sum 525 - 480 - 2 + 2 = 45 still
             // passes.
             m.OutputVBackPorch(C, "-2");
         },
         {BackPorch("45")},
         false},
        {"back porch -2 and negative sum",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputVBackPorch(C, "-2");
             // A pulse of 50 makes the sum 525 - 480 - 50 + 2 = -3. kVertical is added and comes
             // before the back-porch message.
             m.OutputVPulseWidth(C, "50");
         },
         {kVertical, BackPorch("45")},
         false},
        {"back porch with half-line blanking",
         [](auto& m) {
             GoodOutput(m, C);
             // A half-line total gives a blanking of 502.5 - 480 = 22.5, shown with its decimal.
             // The sum 502.5 - 480 - 2 + 1 = 21.5 passes.
             m.OutputVTotal(C, "502.5");
             m.OutputVBackPorch(C, "-1");
         },
         {BackPorch("22.5")},
         false},
        {"negative horizontal sum",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputHActive(C, "700");
         },
         {kHorizontal},
         false},
        {"front porch wider than the blanking: negative horizontal back porch",
         [](auto& m) {
             GoodOutput(m, C);
             // The sum 800 - 640 - 96 + 16 = 80 is positive, yet kHorizontal is still reported. A
             // negative horizontal back porch fails by itself.
             m.OutputHBackPorch(C, "-16");
         },
         {kHorizontal},
         false},
        {"clock 162.5",
         [](auto& m) {
             GoodOutput(m, C);
             // 162.5 is still accepted and 162.6 is not, so the limit lies between them rather
             // than at 162 exactly.
             m.OutputPixelClock(C, "162.5");
         },
         {},
         true},
        {"clock 162.6",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputPixelClock(C, "162.6");
         },
         {kClock162},
         false},
        {"clock 163.5",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputPixelClock(C, "163.5");
         },
         {kClock162},
         false},
        {"clock -5",
         [](auto& m) {
             GoodOutput(m, C);
             // A negative clock passes; only 0 and too-large values are rejected.
             m.OutputPixelClock(C, "-5");
         },
         {},
         true},
        {"clock 0",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputPixelClock(C, "0");
         },
         {kClock0},
         false},
        {"FSYNC tests the stored clock, not the derived one",
         [](auto& m) {
             GoodOutput(m, C);
             // Under FSYNC the stored clock of 0 still fails, even with a passing input timing at
             // index C * 2.
             m.SyncSource(C, "FSYNC");
             m.OutputPixelClock(C, "0");
             GoodInput(m, C * 2);
         },
         {kClock0},
         false},
        {"RATIO leaves the clock untested",
         [](auto& m) {
             GoodOutput(m, C);
             // RATIO skips the clock check, so even 999 passes, but it tests both frame counts.
             m.SyncSource(C, "RATIO");
             m.OutputPixelClock(C, "999");
         },
         {},
         true},
        {"RATIO with zero frame counts",
         [](auto& m) {
             GoodOutput(m, C);
             m.SyncSource(C, "RATIO");
             m.OutputInFrames(C, "0");
             // An empty count reads as 0, the same as "0".
             m.OutputOutFrames(C, "");
         },
         {kInFrames, kOutFrames},
         false},
        {"FSYNC with zero frame counts",
         [](auto& m) {
             GoodOutput(m, C);
             // FSYNC tests both counts, each with its Frame Sync message. Here only the input
             // count is 0.
             m.SyncSource(C, "FSYNC");
             m.OutputPixelClock(C, "65");
             m.OutputInFrames(C, "0");
             GoodInput(m, C * 2);
         },
         {kInFramesFrameSync},
         false},
        {"FSYNC with zero output frames",
         [](auto& m) {
             GoodOutput(m, C);
             m.SyncSource(C, "FSYNC");
             m.OutputPixelClock(C, "65");
             m.OutputOutFrames(C, "0");
             GoodInput(m, C * 2);
         },
         {kOutFramesFrameSync},
         false},
        {"EXT with zero frame counts",
         [](auto& m) {
             GoodOutput(m, C);
             // EXT tests the output count with its External Sync message.
             m.SyncSource(C, "EXT");
             m.OutputPixelClock(C, "65");
             m.OutputOutFrames(C, "0");
             GoodInput(m, C * 2);
         },
         {kOutFramesExternal},
         false},
        {"CLOCK leaves the frame counts untested",
         [](auto& m) {
             GoodOutput(m, C);
             // A new object's sync source leaves both counts unchecked, so zeros pass.
             m.OutputInFrames(C, "0");
             m.OutputOutFrames(C, "0");
         },
         {},
         true},
        {"RATIO with negative frame counts",
         [](auto& m) {
             GoodOutput(m, C);
             m.SyncSource(C, "RATIO");
             // Only a zero count fails; negative counts pass.
             m.OutputInFrames(C, "-1");
             m.OutputOutFrames(C, "-2");
         },
         {},
         true},
        {"DISCRETE0 with a DAC board",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputDacUsed(C, "1");
             // Sequence steps are stored twelve per channel at C * 12 + step. Here DISCRETE0
             // follows a DELAY in the backlight power-down sequence and is still found.
             m.BacklightPowerDownSeqAction(C * 12 + 0, "DELAY");
             m.BacklightPowerDownSeqAction(C * 12 + 1, "DISCRETE0");
         },
         {kDiscreteLong},
         false},
        {"DISCRETE0 at the twelfth step",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputDacUsed(C, "1");
             // Step 11 is the channel's last step and is still read.
             for (int s = 0; s < 11; ++s)
                 m.PanelPowerUpSeqAction(C * 12 + s, "DELAY");
             m.PanelPowerUpSeqAction(C * 12 + 11, "DISCRETE0");
         },
         {kDiscreteLong},
         false},
        {"DISCRETE0 without a DAC board",
         [](auto& m) {
             GoodOutput(m, C);
             // Without OutputDacUsed set to "1", DISCRETE0 is accepted.
             m.PanelPowerDownSeqAction(C * 12, "DISCRETE0");
         },
         {},
         true},
        {"DISCRETE0 after the end of the sequence",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputDacUsed(C, "1");
             // The rows imply that an empty step ends the sequence, so DISCRETE0 after it is not
             // examined.
             m.BacklightPowerUpSeqAction(C * 12 + 1, "DISCRETE0"); // step 0 is empty
         },
         {},
         true},
        {"flip with own clock: warning only",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputPixelClock(C, "100");
             // FlipVertical is indexed per input, and C * 2 is this channel's input A. The warning
             // is added while the flag stays true.
             m.FlipVertical(C * 2, "1");
         },
         {kFlipWarning},
         true},
        {"flip with frame ratio",
         [](auto& m) {
             GoodOutput(m, C);
             m.SyncSource(C, "RATIO");
             // Under RATIO no flip warning is given.
             m.FlipVertical(C * 2, "1");
         },
         {},
         true},
        {"flip and clock 0",
         [](auto& m) {
             GoodOutput(m, C);
             m.OutputPixelClock(C, "0");
             // The warning follows the clock error, and the flag is false because of the clock.
             m.FlipVertical(C * 2, "1");
         },
         {kClock0, kFlipWarning},
         false},
        {"flip of input B",
         [](auto& m) {
             GoodOutput(m, C);
             // Flipping input B, at C * 2 + 1, draws no warning.
             m.FlipVertical(C * 2 + 1, "1");
         },
         {},
         true},
        {"everything missing",
         [](auto& m) {
             // RATIO removes the clock check, and no sync-source message appears with it set. With
             // zero totals the vertical sum 0 - 0 - 0 + 1 = 1 passes, yet a back porch of -1
             // exceeds a blanking of 0. The horizontal sum 0 - 0 - 0 - 1 = -1 fails.
             m.SyncSource(C, "RATIO");
             m.BackGroundSource(C, "");
             m.OutputContrast(C, "2");
             m.OutputVBackPorch(C, "-1");
             m.OutputHBackPorch(C, "1");
             m.OutputInFrames(C, "0");
             m.OutputOutFrames(C, "0");
             m.OutputDacUsed(C, "1");
             m.PanelPowerUpSeqAction(C * 12, "DISCRETE0");
         },
         {kBackground, kVTotal, kHTotal, kContrast, BackPorch("0"), kHorizontal, kInFrames, kOutFrames,
          kDiscreteLong},
         false},
    };
    // Output channels 0 and 1 exist; 2 raises ErrSubscript in the next test.
    RunCases(
        cases, {0, 1}, [](auto& m, int c) { return m.ValidateOutputSetup(c); },
        [](const auto& m, int c) { return m.OutputValid(c); },
        [](auto& m, int c) {
            C = c;
            m.OutputValid(c, true);
        });
}

TEST(ValidateOutputSetup, ChannelsAreIndependentAndFailuresLeaveTheFlag) {
    clsQYModuleProperties m;
    GoodOutput(m, 0);
    m.OutputDacUsed(0, "1");
    // A full sequence of channel 0 ends at its twelfth step; the entry behind it is channel 1's.
    for (int s = 0; s < 12; ++s)
        m.PanelPowerUpSeqAction(s, "DELAY");
    m.PanelPowerUpSeqAction(12, "DISCRETE0");
    // Passing shows that channel 0 reads only entries 0 to 11, even with its DAC flag set.
    EXPECT_EQ(m.ValidateOutputSetup(0), "");

    // The flag is set true first, so the lines below show that an error leaves it unchanged.
    m.OutputValid(0, true);
    // Unlike input timings, the output clock is read strictly. An empty string or trailing letters
    // raise ErrTypeMismatch.
    m.OutputPixelClock(0, "");
    EXPECT_EQ(ErrorOf([&] { m.ValidateOutputSetup(0); }), ErrTypeMismatch);
    m.OutputPixelClock(0, "12abc");
    EXPECT_EQ(ErrorOf([&] { m.ValidateOutputSetup(0); }), ErrTypeMismatch);
    EXPECT_TRUE(m.OutputValid(0));
    EXPECT_EQ(ErrorOf([&] { m.ValidateOutputSetup(2); }), ErrSubscript);
}

TEST(ValidateOutputContentSetup, ScaledSizesAndSources) {
    static int C = 0;
    // Channel C's inputs A and B sit at AOI index C * 2 and C * 2 + 1. prepare names them Camera
    // and Symbols, so those names appear in the messages. A new object passes, and the rows imply
    // default AOI sizes of 400 in both directions.
    std::vector<Case> cases = {
        {"new object", [](auto&) {}, {}, true},
        {"area 400, scaled 200",
         [](auto& m) { m.ScaledAOIHSize(C * 2, "200"); },
         {Scaled("Camera", "horizontal", 2, 1)},
         false},
        {"area 401, scaled 200",
         [](auto& m) {
             m.AOIHSize(C * 2, "401");
             m.ScaledAOIHSize(C * 2, "200");
         },
         {Scaled("Camera", "horizontal", 3, 2)},
         false},
        {"area 400, scaled 201 passes", [](auto& m) { m.ScaledAOIHSize(C * 2, "201"); }, {}, true},
        {"area 1000, scaled 100",
         [](auto& m) {
             // The vertical limit is 1000 / 2 + 1 = 501, so scaled 100 needs 401 more. Otherwise
             // the AOI must fall by 802 to 198.
             m.AOIVSize(C * 2 + 1, "1000");
             m.ScaledAOIVSize(C * 2 + 1, "100");
         },
         {Scaled("Symbols", "vertical", 802, 401)},
         false},
        {"all four checks in order",
         [](auto& m) {
             // The text lists horizontal for A then B, then vertical for A then B. With AOI 400,
             // scaled 100 needs +101 or AOI -202, and scaled 150 needs +51 or AOI -102.
             for (int n : {C * 2, C * 2 + 1}) {
                 m.ScaledAOIHSize(n, "100");
                 m.ScaledAOIVSize(n, "150");
             }
         },
         {Scaled("Camera", "horizontal", 202, 101), Scaled("Symbols", "horizontal", 202, 101),
          Scaled("Camera", "vertical", 102, 51), Scaled("Symbols", "vertical", 102, 51)},
         false},
        {"no main source", [](auto& m) { m.MainSource(C, ""); }, {kMainSource}, false},
        {"no window source", [](auto& m) { m.PIPSource(C, ""); }, {kWindowSource}, false},
        {"unnamed input",
         [](auto& m) {
             // An empty name is inserted as is, leaving two spaces after "The". The source
             // messages follow the size messages.
             m.InAName(C, "");
             m.ScaledAOIHSize(C * 2, "200");
             m.MainSource(C, "");
             m.PIPSource(C, "");
         },
         {Scaled("", "horizontal", 2, 1), kMainSource, kWindowSource},
         false},
    };
    RunCases(
        cases, {0, 1}, [](auto& m, int c) { return m.ValidateOutputContentSetup(c); },
        [](const auto& m, int c) { return m.OutputContentValid(c); },
        [](auto& m, int c) {
            C = c;
            // Names are written before setup, so a row can still clear one.
            m.InAName(c, "Camera");
            m.InBName(c, "Symbols");
            m.OutputContentValid(c, true);
        });
}

TEST(ValidateOutputContentSetup, SizesAreReadStrictly) {
    clsQYModuleProperties m;
    m.OutputContentValid(0, true);
    // Content sizes are read strictly. An empty AOI size for input B raises ErrTypeMismatch and
    // leaves the flag as it was.
    m.AOIVSize(1, "");
    EXPECT_EQ(ErrorOf([&] { m.ValidateOutputContentSetup(0); }), ErrTypeMismatch);
    EXPECT_TRUE(m.OutputContentValid(0));
    m.AOIVSize(1, "400");
    // A scaled size with the letter O in place of zeros raises the same error.
    m.ScaledAOIHSize(0, "2OO");
    EXPECT_EQ(ErrorOf([&] { m.ValidateOutputContentSetup(0); }), ErrTypeMismatch);
    // Channel 1 reads only its own inputs.
    EXPECT_EQ(m.ValidateOutputContentSetup(1), "");
    EXPECT_EQ(ErrorOf([&] { m.ValidateOutputContentSetup(-1); }), ErrSubscript);
}

TEST(ValidateVideoAction, DacAndMessageBoxes) {
    static int C = 0;
    // Message 2 at scale 2 on an 800 x 600 output.
    auto osd2 = [](clsQYModuleProperties& m, const char* left, const char* top) {
        m.OutputHActive(C, "800");
        m.OutputVActive(C, "600");
        m.OSDScale(C * 3 + 1, "2");
        m.OSDLeft(C * 3 + 1, left);
        m.OSDTop(C * 3 + 1, top);
        // Naming OSD2 in a sequence step is what makes message 2 tested at all.
        m.PanelPowerDownSeqAction(C * 12, "OSD2");
    };
    // Left 320 fits on an 800-wide output and 321 does not, and top 492 fits on 600. So at scale 2
    // these rows imply a box of 480 by 108 pixels. Horizontal is reported before vertical.
    std::vector<Case> cases = {
        {"new object", [](auto&) {}, {}, true},
        {"box ends at the right edge", [=](auto& m) { osd2(m, "320", "0"); }, {}, true},
        {"box one pixel too far right", [=](auto& m) { osd2(m, "321", "0"); }, {OsdHorizontal(2)}, false},
        {"box ends at the bottom edge", [=](auto& m) { osd2(m, "0", "492"); }, {}, true},
        {"box too low and too far right",
         [=](auto& m) { osd2(m, "400", "500"); },
         {OsdHorizontal(2), OsdVertical(2)},
         false},
        {"unused message is not tested",
         [=](auto& m) {
             osd2(m, "0", "0");
             // Message 3 appears in no sequence, so its distant left edge is never tested.
             m.OSDLeft(C * 3 + 2, "5000");
         },
         {},
         true},
        {"message used after DISCRETE0 in the same sequence",
         [=](auto& m) {
             osd2(m, "321", "0");
             // DISCRETE0 does not end the sequence, so OSD2 in the next step is still checked. A
             // new object's DAC flag does not reject DISCRETE0.
             m.PanelPowerDownSeqAction(C * 12, "DISCRETE0");
             m.PanelPowerDownSeqAction(C * 12 + 1, "OSD2");
         },
         {OsdHorizontal(2)},
         false},
        {"DISCRETE0 with a DAC board",
         [](auto& m) {
             m.OutputDacUsed(C, "1");
             // This method gives the short DISCRETE0 message, without the hint that
             // ValidateOutputSetup adds.
             m.BacklightPowerUpSeqAction(C * 12, "DISCRETE0");
         },
         {kDiscreteShort},
         false},
        {"DISCRETE0 without a DAC board",
         [](auto& m) {
             m.OutputDacUsed(C, "0");
             m.BacklightPowerUpSeqAction(C * 12, "DISCRETE0");
         },
         {},
         true},
        {"messages 1 and 3 on a new output, in order",
         [](auto& m) {
             // Message 3 is used in panel power-up and message 1 in backlight power-down. The text
             // lists DISCRETE0 first, then the messages by number, 1 before 3. Neither box fits a
             // new output in either direction.
             m.OutputDacUsed(C, "1");
             m.PanelPowerUpSeqAction(C * 12, "OSD3");
             m.BacklightPowerDownSeqAction(C * 12, "DISCRETE0");
             m.BacklightPowerDownSeqAction(C * 12 + 1, "OSD1");
         },
         {kDiscreteShort, OsdHorizontal(1), OsdVertical(1), OsdHorizontal(3), OsdVertical(3)},
         false},
        {"lower-case action is not a message",
         [](auto& m) { m.PanelPowerUpSeqAction(C * 12, "osd1"); },
         {},
         true},
        {"message after the end of a sequence",
         [](auto& m) { m.PanelPowerUpSeqAction(C * 12 + 1, "OSD1"); },
         {},
         true},
    };
    RunCases(
        cases, {0, 1}, [](auto& m, int c) { return m.ValidateVideoAction(c); },
        [](const auto& m, int c) { return m.VideoActionValid(c); },
        [](auto& m, int c) {
            C = c;
            // The flag starts true so failing rows show the call clears it.
            m.VideoActionValid(c, true);
        });
}

TEST(ValidateVideoAction, UsesOnlyItsOwnChannel) {
    clsQYModuleProperties m;
    m.OutputDacUsed(0, "1");
    for (int s = 0; s < 12; ++s)
        m.PanelPowerUpSeqAction(s, "DELAY");
    m.PanelPowerUpSeqAction(12, "DISCRETE0"); // channel 1
    // Entries 12 and 13 belong to channel 1. Channel 0 reads steps 0 to 11 only, so neither
    // DISCRETE0 nor OSD1 is seen despite its DAC flag.
    m.PanelPowerUpSeqAction(13, "OSD1");
    EXPECT_EQ(m.ValidateVideoAction(0), "");
    EXPECT_TRUE(m.VideoActionValid(0));
    EXPECT_EQ(ErrorOf([&] { m.ValidateVideoAction(2); }), ErrSubscript);
}

TEST(ValidateWithoutRules, BrightnessContrastAndOverlayMixAlwaysPass) {
    clsQYModuleProperties m;
    // Brightness-contrast accepts inputs 0 to 3, reports nothing for a new object and sets each
    // flag true.
    for (int i : {0, 1, 2, 3}) {
        EXPECT_EQ(m.ValidateBrightnessContrast(i), "");
        EXPECT_TRUE(m.BrightnessContrastValid(i));
    }
    EXPECT_EQ(ErrorOf([&] { m.ValidateBrightnessContrast(4); }), ErrSubscript);
    // Overlay mix has indices 0 and 1. Validating 1 sets only its flag, so index 0 stays false.
    EXPECT_EQ(m.ValidateOverlayMixSetup(1), "");
    EXPECT_TRUE(m.OverlayMixSetupValid(1));
    EXPECT_FALSE(m.OverlayMixSetupValid(0));
    // The bad index must leave every field and flag as it was.
    const auto before = Snapshot(m);
    EXPECT_EQ(ErrorOf([&] { m.ValidateOverlayMixSetup(2); }), ErrSubscript);
    EXPECT_EQ(Changed(before, Snapshot(m)), std::vector<std::string>{});
}
