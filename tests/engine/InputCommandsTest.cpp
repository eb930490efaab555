// The input words read back into channel 0: accepted forms, refusals and the stores a refused
// line keeps; and the line builders with their computed start positions.

#include "engine/InputCommands.h"
#include "engine/EngineTestSupport.h"
#include "engine/ParseReply.h"

#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

namespace {

// An interlaced input with a field back porch already read from an ICA line.
void InterlacedInput(clsQYModuleProperties& m, int input) {
    // Storing the type first makes the later vertical values those of an interlaced input.
    m.InputType(input, "INT");
    m.InputVTotal(input, "525");
    m.InputVActive(input, "480");
    m.InputVPulseWidth(input, "3");
    // InputVBackPorchOddRead holds the field back porch as an ICA line carried it. The DVI cases
    // expect these values (total 525, active 480, pulse 3, field porch 10) to convert to a frame
    // porch of 33.
    m.InputVBackPorchOddRead(input, "10");
    m.InputVBackPorchOdd(input, "10");
}
// Input A is index 0 and input B is index 1, both in channel 0.
void InterlacedInputA(clsQYModuleProperties& m) {
    InterlacedInput(m, 0);
}
void InterlacedInputB(clsQYModuleProperties& m) {
    InterlacedInput(m, 1);
}

} // namespace

// ICA carries start positions rather than back porches. A start is the pulse plus the back porch
// plus 1: 96 + 48 + 1 = 145 horizontally and 2 + 33 + 1 = 36 vertically. The fourth case gives
// back porches of 5.5 - 2 - 1 = 2.5 and 4.25 - 1 - 1 = 2.25.
TEST(InputCommands, ICA) {
    Changes vga = {
        {"InputHActive(0)", "640"},      {"InputHTotal(0)", "800"},      {"InputHPulseWidth(0)", "96"},
        {"InputHBackPorch(0)", "48"},    {"InputLineTime(0)", "31.778"}, {"InputVActive(0)", "480"},
        {"InputVTotal(0)", "525"},       {"InputVPulseWidth(0)", "2"},   {"InputVBackPorchOddRead(0)", "33"},
        {"InputVBackPorchOdd(0)", "33"}, {"InputHPolarity(0)", "0"},     {"InputVPolarity(0)", "0"}};
    // Changes lists only the properties that differ from a new module. ADC, written here as "adc",
    // is what a new module already holds, so only the DVI and video cases add the source.
    Changes dvi = vga;
    dvi["InputSource(0)"] = "DVI";
    Changes video = vga;
    video.insert({{"InputSource(0)", "VIDEO"}, {"AdjYUVYContrast(0)", "1"}, {"AdjYUVSaturation(0)", "1"}});
    // Every refused line changes nothing. A missing source, an unknown source, a comma decimal, a
    // non-number, a polarity of 2 and a polarity written "00" are all checked before anything is
    // stored. Words after the source are ignored.
    RunParseCases({
        {"ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0 adc", false, vga},
        {"ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0 DVI extra", false, dvi},
        // Storing "VIDEO" through the source property also sets the YUV adjustment defaults.
        {"ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0 Video", false, video},
        {"ZR4 ICA=10 20 5.5 2 1 10 20 4.25 1 1 1 ADC",
         false,
         {{"InputHActive(0)", "10"},
          {"InputHTotal(0)", "20"},
          {"InputHPulseWidth(0)", "2"},
          {"InputHBackPorch(0)", "2.5"},
          {"InputLineTime(0)", "1"},
          {"InputVActive(0)", "10"},
          {"InputVTotal(0)", "20"},
          {"InputVPulseWidth(0)", "1"},
          {"InputVBackPorchOddRead(0)", "2.25"},
          {"InputVBackPorchOdd(0)", "2.25"}}},
        {"ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0", true, {}},
        {"ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 0 RGB", true, {}},
        {"ZR4 ICA=640 800 145 96 31,778 480 525 36 2 0 0 ADC", true, {}},
        {"ZR4 ICA=640 800 145 96 31.778 480 525 36 x 0 0 ADC", true, {}},
        {"ZR4 ICA=640 800 145 96 31.778 480 525 36 2 2 0 ADC", true, {}},
        {"ZR4 ICA=640 800 145 96 31.778 480 525 36 2 0 00 ADC", true, {}},
    });
}

// Type and sync are accepted in any case and stored upper case.
TEST(InputCommands, ADCA) {
    Changes ten = {{"InputType(0)", "INT_STATIC"},  {"InputADCSync(0)", "ACS"},
                   {"InputClampPlacement(0)", "2"}, {"InputClampWidth(0)", "8"},
                   {"InputADCROffset(0)", "10"},    {"InputADCGOffset(0)", "11"},
                   {"InputADCBOffset(0)", "12"},    {"InputADCRGain(0)", "20"},
                   {"InputADCGGain(0)", "21"},      {"InputADCBGain(0)", "22"}};
    // A new module's vertical timing is all zero: the interlace conversion adds nothing.
    Changes eleven = ten;
    // An eleventh value stores the odd offset and, with it, a derived even back porch.
    eleven.insert({{"InputOddOffset(0)", "-1"}, {"InputVBackPorchEven(0)", "1"}});
    // The first ten values are checked together, so a short line, an INTERLACED type, SOG sync or
    // a bad gain stores nothing. Only an eleventh value that fails to read is refused after the
    // ten are stored.
    RunParseCases({
        {"ZR4 ADCA=int_static acs 2 8 10 11 12 20 21 22", false, ten},
        {"ZR4 ADCA=INT_STATIC ACS 2 8 10 11 12 20 21 22 -1", false, eleven},
        {"ZR4 ADCA=INT_STATIC ACS 2 8 10 11 12 20 21 22 -1 0", false, ten}, // value 11 only from 11 values
        {"ZR4 ADCA=INT_STATIC ACS 2 8 10 11 12 20 21 22 x", true, ten},     // stored, then refused
        {"ZR4 ADCA=INT_STATIC ACS 2 8 10 11 12 20 21", true, {}},
        {"ZR4 ADCA=INTERLACED ACS 2 8 10 11 12 20 21 22", true, {}},
        {"ZR4 ADCA=PROG SOG 2 8 10 11 12 20 21 22", true, {}},
        {"ZR4 ADCA=PROG DSS 2 8 10 11 12 20 21 y", true, {}},
    });
}

// The round trip runs from a frame back porch to an ICA line, back into a module, and then through
// the converter line.
TEST(InputCommands, InterlacedRoundTripThroughICAAndADCA) {
    clsQYModuleProperties source;
    source.InputType(0, "INT");
    source.InputVTotal(0, "525");
    source.InputVActive(0, "480");
    source.InputVBackPorchOdd(0, "33");
    source.InputVPulseWidth(0, "3");
    // For an interlaced input the builder writes the field start: a frame porch of 33 becomes a
    // field porch of 10, so the start is 3 + 10 + 1 = 14.
    std::string ica = BuildICACommand(source, 0, "A");
    EXPECT_EQ(ica, "ZR4 ICA=0 0 1 0 0 480 525 14 3 1 1 ADC");

    clsQYModuleProperties m;
    ParseReply(ica, m);
    EXPECT_EQ(m.InputVBackPorchOddRead(0), "10");
    EXPECT_EQ(m.InputVBackPorchOdd(0), "10");
    ParseReply(BuildADCCommand(source, "A"), m);
    EXPECT_EQ(m.InputVBackPorchOdd(0), "33");
    // The conversion starts from the stored Read value of 10, not from the 33 already converted,
    // so parsing the same line twice gives the same result.
    ParseReply(BuildADCCommand(source, "A"), m); // starts again from the value the ICA line carried
    EXPECT_EQ(m.InputVBackPorchOdd(0), "33");
}

// DVIDEPolarity and the NVM-like defaults are left out of a case when the parsed value equals a
// new module's. A type of INTERLACED is refused after the three flags are stored, and a line with
// two values or a flag of 2 stores nothing.
TEST(InputCommands, DVIAndDVIB) {
    RunParseCases({
        {"ZR4 DVIA=1 0 1",
         false,
         {{"DVIClockEdge(0)", "1"}, {"DVIDEPolarity(0)", "0"}, {"DVIUseDE(0)", "1"}}},
        {"ZR4 DVIA=1 1 1 int",
         false,
         {{"DVIClockEdge(0)", "1"}, {"DVIUseDE(0)", "1"}, {"InputType(0)", "INT"}}},
        {"ZR4 DVIA=1 1 1 INTERLACED", true, {{"DVIClockEdge(0)", "1"}, {"DVIUseDE(0)", "1"}}},
        {"ZR4 DVIA=1 1", true, {}},
        {"ZR4 DVIA=1 1 2", true, {}},
        {"ZR4 DVIB=1 0 1 PROG",
         false,
         {{"DVIClockEdge(1)", "1"}, {"DVIDEPolarity(1)", "0"}, {"DVIUseDE(1)", "1"}}},
    });
    // A line without a type keeps the stored one and still converts the back porch of its own
    // input, A or B.
    RunParseCases({{"ZR4 DVIA=0 1 1", false, {{"DVIUseDE(0)", "1"}, {"InputVBackPorchOdd(0)", "33"}}}},
                  InterlacedInputA);
    // DVIB changes only index 1 values. Its flags 0 1 0 equal what a new module holds, so only the
    // converted back porch shows.
    RunParseCases({{"ZR4 DVIB=0 1 0", false, {{"InputVBackPorchOdd(1)", "33"}}}}, InterlacedInputB);
}

TEST(InputCommands, VIDAAndVIDB) {
    // Two values are the minimum. A line that breaks off after the standard and brightness is
    // refused after the type and polarity are stored.
    Changes two = {{"InputType(0)", "INT"}, {"VideoOddSignalPol(0)", "0"}};
    Changes eight = two;
    // The connector and standard keywords are stored upper case, the numbers as written.
    eight.insert({{"VideoInput(0)", "SVIDEO"},
                  {"VideoStandard(0)", "PAL"},
                  {"VideoLuminanceBrightness(0)", "120"},
                  {"VideoLuminanceContrast(0)", "1.1"},
                  {"VideoChrominanceSaturation(0)", "0.9"},
                  {"VideoChrominanceHue(0)", "-10.5"}});
    // Sharpness is read only from a ninth value.
    Changes nine = eight;
    nine["VideoSharpness(0)"] = "3";
    RunParseCases({
        {"ZR4 VIDA=int 0", false, two},
        {"ZR4 VIDA=INT 0 svideo PAL 120 1.1 0.9 -10.5", false, eight}, // decoder values unchecked
        {"ZR4 VIDA=INT 0 svideo pal 120 1.1 0.9 -10.5 3", false, nine},
        {"ZR4 VIDA=INT 0 svideo PAL 120", true, two},
        {"ZR4 VIDA=INT 2", true, {}},
        {"ZR4 VIDA=NTSC 0", true, {}},
        {"ZR4 VIDA=INT", true, {}},
        {"ZR4 VIDB=PROG 0", false, {{"VideoOddSignalPol(1)", "0"}}},
    });
}

// RGBA needs all nine values as numbers. NVMA reads four flags in the order UV, R, G, B, and any
// flag that is not 0 or 1 refuses the line.
TEST(InputCommands, RGBANVMAADJA) {
    RunParseCases({
        {"ZR4 RGBA=1 2 3 1.5 0.5 1.998 4 5 6",
         false,
         {{"AdjRBlack(0)", "1"},
          {"AdjGBlack(0)", "2"},
          {"AdjBBlack(0)", "3"},
          {"AdjRContrast(0)", "1.5"},
          {"AdjGContrast(0)", "0.5"},
          {"AdjBContrast(0)", "1.998"},
          {"AdjRBrightness(0)", "4"},
          {"AdjGBrightness(0)", "5"},
          {"AdjBBrightness(0)", "6"}}},
        {"ZR4 RGBA=1 2 3 1.5 0.5 1.998 4 5", true, {}},
        {"ZR4 RGBA=1 2 3 1.5 0.5 1.998 4 5 x", true, {}},
        {"ZR4 NVMA=0 0 1 0", false, {{"NVM_UV(0)", "0"}, {"NVM_R(0)", "0"}, {"NVM_B(0)", "0"}}},
        {"ZR4 NVMA=0 0 1", true, {}},
        {"ZR4 NVMA=0 0 1 off", true, {}},
        {"ZR4 ADJA=-3 4 1.25 300",
         false,
         {{"AdjHAlign(0)", "-3"}, {"AdjVAlign(0)", "4"}, {"AdjVSize(0)", "1.25"}, {"AdjADCPhase(0)", "300"}}},
        {"ZR4 ADJA=-3 4 1.25", true, {}},
    });
}

// Property errors are not turned into invalid-line refusals; each reaches the caller as the error
// it is.
TEST(InputCommands, ConversionAndPropertyErrorsReachTheCaller) {
    clsQYModuleProperties m;
    m.InputVTotal(0, "abc");
    // The stored total "abc" cannot be read when the interlaced type needs the back porch
    // converted.
    EXPECT_EQ(ErrorOf([&] { ParseReply("ZR4 DVIA=0 0 0 INT", m); }), ErrTypeMismatch);
    EXPECT_EQ(m.InputType(0), "INT"); // stored before the conversion
    m.InputVTotal(0, "40000");
    // A total of 40000 makes the conversion overflow instead of wrapping.
    EXPECT_EQ(ErrorOf([&] { ParseReply("ZR4 VIDA=INT 0", m); }), ErrOverflow);
    // Errors of the module's own properties reach the caller unchanged.
    clsQYModuleProperties o;
    o.InputVBackPorchOdd(0, "");
    // The offset 2 and an even back porch of 0 are already stored when the empty odd back porch
    // fails to read.
    EXPECT_EQ(ErrorOf([&] { ParseReply("ZR4 ADCA=PROG DSS 1 4 0 0 0 0 0 0 2", o); }), ErrTypeMismatch);
    EXPECT_EQ(o.InputOddOffset(0), "2");
    EXPECT_EQ(o.InputVBackPorchEven(0), "0");
    clsQYModuleProperties g;
    g.InputType(0, "INT");
    g.InputVActive(0, "");
    EXPECT_EQ(ErrorOf([&] { BuildICACommand(g, 0, "A"); }), ErrTypeMismatch);
}

// The converter builders ignore the channel entirely. The other builders read the given channel's
// input A at index 2 times the channel, and output-side values at the channel number.
TEST(InputCommands, BuildersReadInputAOfChannelZeroOrTheGivenChannel) {
    clsQYModuleProperties m;
    m.InputType(2, "INT");
    m.VideoStandard(0, "PAL");
    m.VideoStandard(2, "SECAM");
    m.InputHActive(2, "720");
    m.InputHPulseWidth(2, "junk"); // reads as 0 in the start sum
    m.InputHBackPorch(2, "60px");  // reads its leading number
    m.AdjHAlign(2, "7");
    // The converter builders read index 0 whatever the letter.
    EXPECT_EQ(BuildVideoCommand(m, "I"), "ZR4 VIDI=PROG 1 COMPOSITE1 PAL 128 1.063 1.0 0 0");
    EXPECT_EQ(BuildDVICommand(m, "A"), "ZR4 DVIA=0 1 0 PROG");
    // Index 0 is still progressive, whatever index 2 holds.
    EXPECT_EQ(BuildADCCommand(m, "A"), "ZR4 ADCA=PROG DSS 1 4 0 0 0 0 0 0 0");
    // The start is 0 + 60 + 1 = 61, but the pulse field repeats the stored text "junk" as it
    // stands.
    EXPECT_EQ(BuildICACommand(m, 1, "A"), "ZR4 ICA=720 0 61 junk 0 0 0 1 0 1 1 ADC");
    EXPECT_EQ(BuildADJCommand(m, 1, "A"), "ZR4 ADJA=7 0 1 0");
    EXPECT_EQ(BuildRGBCommand(m, 1, "A"), "ZR4 RGBA=0 0 0 1 1 1 0 0 0");
    EXPECT_EQ(BuildNVMCommand(m, 1, "A"), "ZR4 NVMA=1 1 1 1");
}

// Both locales must reject the comma form and write a point: a pulse of 0.25 with a back porch of
// 2.5 gives a start of 0.25 + 2.5 + 1 = 3.75.
TEST(InputCommands, NumbersUseThePointInEveryLocale) {
    InBothLocales([] {
        clsQYModuleProperties m;
        ParseReply("ZR4 ICA=10 20 5.5 2 1 10 20 4.25 1 1 1 ADC", m);
        EXPECT_EQ(m.InputHBackPorch(0), "2.5");
        EXPECT_EQ(ErrorOf([&] { ParseReply("ZR4 ICA=10 20 5,5 2 1 10 20 4 1 1 1 ADC", m); }), ErrInvalidLine);
        m.InputHPulseWidth(0, "0.25");
        EXPECT_EQ(BuildICACommand(m, 0, "A"), "ZR4 ICA=10 20 3.75 0.25 1 10 20 4.25 1 1 1 ADC");
    });
}
