// The generated lines of whole configurations, pinned against hand-made golden files, and the
// round trip of each: generate, parse every line into a new module, generate again.

#include "engine/GenerateCommands.h"
#include "engine/EngineTestSupport.h"
#include "engine/InputCommands.h"
#include "engine/ParseReply.h"
#include "engine/ProgramState.h"

#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

namespace {

// One property write as Apply hands it to Let: the property name, the array slot (a message line,
// a sequence step, a second or third message's options) and the value as text.
struct Setting {
    std::string name;
    int index;
    std::string value;
};
using Settings = std::vector<Setting>;

// Takes the left list by value and appends the right one after it, so a combined configuration is
// applied left list first, in the order written.
Settings operator+(Settings a, const Settings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Written through the named properties with their own logic, as the pages do: the odd back
// porch before the offset, the source with its YUV defaults.
void Apply(clsQYModuleProperties& m, const Settings& settings) {
    // Each Let runs that property's own logic in list order, so the order of entries inside a
    // Settings list is part of the configuration, not only the values it holds.
    for (const Setting& s : settings)
        m.Let(s.name, s.value, s.index);
}

// A 1080-line interlaced DVI input with the DVI flags, an interlaced 640 x 480 output, and a
// picture file path that carries backslashes and a blank.
const Settings kDviInterlaced = {
    {"InputVesaStandard", 0, "1080i30"},
    {"InputSource", 0, "DVI"},
    {"InputType", 0, "INT"},
    {"InputHActive", 0, "1920"},
    {"InputHTotal", 0, "2200"},
    {"InputHPulseWidth", 0, "44"},
    {"InputHBackPorch", 0, "148"},
    {"InputLineTime", 0, "29.6296"},
    {"InputVActive", 0, "1080"},
    {"InputVTotal", 0, "1125"},
    {"InputVPulseWidth", 0, "5"},
    {"InputVBackPorchOdd", 0, "38"},
    {"DVIClockEdge", 0, "1"},
    {"DVIDEPolarity", 0, "0"},
    {"DVIUseDE", 0, "1"},
    {"OutputVesaStandard", 0, "640 x 480 @ 60Hz"},
    {"OutputHActive", 0, "640"},
    {"OutputHTotal", 0, "800"},
    {"OutputHPulseWidth", 0, "96"},
    {"OutputHBackPorch", 0, "48"},
    {"OutputVActive", 0, "480"},
    {"OutputVTotal", 0, "525"},
    {"OutputVPulseWidth", 0, "3"},
    {"OutputVBackPorch", 0, "33"},
    {"OutputHPolarity", 0, "0"},
    {"OutputVPolarity", 0, "0"},
    {"OutputScanType", 0, "INT"},
    {"OutputPixelClock", 0, "25.175"},
    {"AOIPictureFile", 0, "C:\\Pictures\\test card.bmp"},
};

// A PAL S-Video decoder input with every decoder value and sharpness set, a 1024 x 768 output,
// frame-sync, analog contrast and digital brightness.
const Settings kVideo = {
    {"InputVesaStandard", 0, "PAL/SECAM (for Video input)"},
    {"InputSource", 0, "VIDEO"},
    {"InputType", 0, "INT_STATIC"},
    {"InputHActive", 0, "720"},
    {"InputHTotal", 0, "864"},
    {"InputLineTime", 0, "64"},
    {"InputVActive", 0, "580"},
    {"InputVTotal", 0, "625"},
    {"InputVBackPorchOdd", 0, "23"},
    {"VideoOddSignalPol", 0, "0"},
    {"VideoInput", 0, "SVIDEO"},
    {"VideoStandard", 0, "PAL"},
    {"VideoLuminanceBrightness", 0, "120"},
    {"VideoLuminanceContrast", 0, "1.1"},
    {"VideoChrominanceSaturation", 0, "0.9"},
    {"VideoChrominanceHue", 0, "-10.5"},
    {"VideoSharpness", 0, "3"},
    {"OutputVesaStandard", 0, "1024 x 768 @ 60Hz"},
    {"OutputHActive", 0, "1024"},
    {"OutputHTotal", 0, "1344"},
    {"OutputHPulseWidth", 0, "136"},
    {"OutputHBackPorch", 0, "160"},
    {"OutputVActive", 0, "768"},
    {"OutputVTotal", 0, "806"},
    {"OutputVPulseWidth", 0, "6"},
    {"OutputVBackPorch", 0, "29"},
    {"OutputHPolarity", 0, "0"},
    {"OutputVPolarity", 0, "0"},
    {"SyncSource", 0, "FSYNC"},
    {"PDBacklight", 0, "1"},
    {"VideoLostDelay", 0, "25"},
    {"FieldBlue", 0, "255"},
    {"ContrastControl", 0, "ANALOG"},
    {"ContrastTable", 0, "3"},
    {"BrightnessControl", 0, "DIGITAL"},
    {"BrightnessIAccel", 0, "5"},
    {"BrightnessFAccel", 0, "6"},
    {"BrightnessDefaultUsed", 0, "0"},
    {"BrightnessDigitalControl", 0, "1"},
    {"BrightnessDigitalStep", 0, "4"},
};

// Analog input, composite sync, frame ratio, LVDS, digital contrast and remote brightness,
// message 1 with inner and trailing blanks.
const Settings kAdcBase = {
    {"InputVesaStandard", 0, "640 x 480 @ 60Hz"},
    {"InputHActive", 0, "640"},
    {"InputHTotal", 0, "800"},
    {"InputHPulseWidth", 0, "96"},
    {"InputHBackPorch", 0, "48"},
    {"InputLineTime", 0, "31.778"},
    {"InputVActive", 0, "480"},
    {"InputVTotal", 0, "525"},
    {"InputVPulseWidth", 0, "2"},
    {"InputVBackPorchOdd", 0, "33"},
    {"InputHPolarity", 0, "0"},
    {"InputVPolarity", 0, "0"},
    {"InputADCSync", 0, "DCS"},
    {"InputClampPlacement", 0, "2"},
    {"InputClampWidth", 0, "8"},
    {"InputADCROffset", 0, "10"},
    {"InputADCGOffset", 0, "11"},
    {"InputADCBOffset", 0, "12"},
    {"InputADCRGain", 0, "20"},
    {"InputADCGGain", 0, "21"},
    {"InputADCBGain", 0, "22"},
    {"InputOddOffset", 0, "1"},
    {"AdjRBlack", 0, "1"},
    {"AdjGBlack", 0, "2"},
    {"AdjBBlack", 0, "3"},
    {"AdjRContrast", 0, "1.5"},
    {"AdjGContrast", 0, "0.5"},
    {"AdjBContrast", 0, "1.998"},
    {"AdjRBrightness", 0, "4"},
    {"AdjGBrightness", 0, "5"},
    {"AdjBBrightness", 0, "6"},
    {"NVM_UV", 0, "0"},
    {"NVM_G", 0, "0"},
    {"OutputVesaStandard", 0, "1280 x 1024 @ 60Hz"},
    {"OutputHActive", 0, "1280"},
    {"OutputHTotal", 0, "1688"},
    {"OutputHPulseWidth", 0, "112"},
    {"OutputHBackPorch", 0, "248"},
    {"OutputVActive", 0, "1024"},
    {"OutputVTotal", 0, "1066"},
    {"OutputVPulseWidth", 0, "3"},
    {"OutputVBackPorch", 0, "38"},
    {"OutputDCSEnabled", 0, "1"},
    {"OutputSyncFormat", 0, "2S2E"},
    {"OutputEQPulsesBefore", 0, "2.5"},
    {"OutputEQPulsesAfter", 0, "3"},
    {"OutputEQPulseWidth", 0, "32"},
    {"OutputFSPulseWidth", 0, "64"},
    {"SyncSource", 0, "RATIO"},
    {"OutputOutFrames", 0, "2"},
    {"OutputVideoType", 0, "LVDS"},
    {"OutputDualPixel", 0, "1"},
    {"OutputClockEdge", 0, "1"},
    {"OutputLVDSMapping", 0, "2"},
    {"OutputDacUsed", 0, "1"},
    {"OutputClockSkew", 0, "5"},
    {"Output6BitDither", 0, "1"},
    {"AOIHOffset", 0, "10"},
    {"AOIVOffset", 0, "20"},
    {"AOIHSize", 0, "600"},
    {"AOIVSize", 0, "440"},
    {"ScaledAOIHOffset", 0, "5"},
    {"ScaledAOIVOffset", 0, "6"},
    {"ScaledAOIHSize", 0, "1270"},
    {"ScaledAOIVSize", 0, "1010"},
    {"FillRed", 0, "1"},
    {"FillGreen", 0, "2"},
    {"FillBlue", 0, "3"},
    {"FlipHorizontal", 0, "1"},
    {"PDPanel", 0, "1"},
    {"PDBacklight", 0, "1"},
    {"VideoLostDelay", 0, "50"},
    {"FieldRed", 0, "10"},
    {"FieldGreen", 0, "20"},
    {"FieldBlue", 0, "30"},
    {"ContrastControl", 0, "DIGITAL"},
    {"ContrastTable", 0, "2"},
    {"ContrastIAccel", 0, "10"},
    {"ContrastFAccel", 0, "20"},
    {"ContrastDefaultUsed", 0, "1"},
    {"ContrastDefaultValue", 0, "16"},
    {"ContrastDigitalControl", 0, "1"},
    {"BrightnessControl", 0, "REMOTE"},
    {"BrightnessDefaultUsed", 0, "1"},
    {"BrightnessDefaultValue", 0, "40"},
    {"BrightnessDigitalControl", 0, "1"},
    {"BrightnessDigitalStep", 0, "2"},
    {"OSDFlipHorizontal", 0, "1"},
    {"OSDEnabled", 0, "1"},
    {"OSDLeft", 0, "10"},
    {"OSDTop", 0, "20"},
    {"OSDScale", 0, "2"},
    {"OSDForegroundBlue", 0, "0"},
    {"OSDBackgroundBlue", 0, "128"},
    {"OSD1Message", 0, "SIGNAL LOST"},
    {"OSD1Message", 1, "  A  B "},
    {"AdjHAlign", 0, "-3"},
    {"AdjVAlign", 0, "4"},
    {"AdjVSize", 0, "1.25"},
    {"AdjADCPhase", 0, "300"},
};

// Messages 2 and 3, which only the 6.0 style carries.
const Settings kMessages23 = {
    {"OSDLeft", 1, "100"},
    {"OSDTop", 1, "200"},
    {"OSDScale", 1, "3"},
    {"OSDForegroundRed", 1, "0"},
    {"OSDLeft", 2, "5"},
    {"OSDTop", 2, "6"},
    {"OSDScale", 2, "4"},
    {"OSDBackgroundGreen", 2, "64"},
    {"OSD2Message", 0, "NO VIDEO"},
    {"OSD2Message", 1, "x"},
    {"OSD3Message", 2, "end  "},
};

// Short versions of all four sequences: three, two, two and three steps, ten in all. Backlight
// power-down step 0 has an action and no parameter. Each list is written action before parameter
// except that first backlight power-down step.
const Settings kShortSequences = {
    {"PanelPowerUpSeqAction", 0, "DELAY"},       {"PanelPowerUpSeqParam", 0, "100"},
    {"PanelPowerUpSeqAction", 1, "UUTPOWER"},    {"PanelPowerUpSeqParam", 1, "ON"},
    {"PanelPowerUpSeqAction", 2, "BLONOFF"},     {"PanelPowerUpSeqParam", 2, "HIGH"},
    {"PanelPowerDownSeqAction", 0, "BLPOWER"},   {"PanelPowerDownSeqParam", 0, "OFF"},
    {"PanelPowerDownSeqAction", 1, "DELAY"},     {"PanelPowerDownSeqParam", 1, "50"},
    {"BacklightPowerUpSeqAction", 0, "VIDEO"},   {"BacklightPowerUpSeqParam", 0, "ON"},
    {"BacklightPowerUpSeqAction", 1, "OSD1"},    {"BacklightPowerUpSeqParam", 1, "5"},
    {"BacklightPowerDownSeqAction", 0, "FIELD"}, {"BacklightPowerDownSeqAction", 1, "OSD2"},
    {"BacklightPowerDownSeqParam", 1, "INF"},    {"BacklightPowerDownSeqAction", 2, "DISCRETE3"},
    {"BacklightPowerDownSeqParam", 2, "GROUND"},
};

// Builds the Action and Param writes of one sequence, numbering its steps from 0 in list order and
// writing the action of each step before its parameter.
Settings Sequence(const std::string& stem, const std::vector<std::pair<const char*, const char*>>& steps) {
    Settings s;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        s.push_back({stem + "Action", static_cast<int>(k), steps[k].first});
        s.push_back({stem + "Param", static_cast<int>(k), steps[k].second});
    }
    return s;
}

// Built once, on the first call, into a function-local static, and returned by reference. Each of
// the four sequences gets twelve steps, which are 48 lines in all. It includes a FIELD step with
// an empty parameter and a DELAY of -1.
const Settings& FullSequences() {
    static const Settings full = Sequence("PanelPowerUpSeq", {{"PSS", "ON"},
                                                              {"PS0", "HIGH"},
                                                              {"PS1", "HIGH"},
                                                              {"PS2", "GROUND"},
                                                              {"PS3", "GROUND"},
                                                              {"DELAY", "20"},
                                                              {"UUTPOWER", "ON"},
                                                              {"DELAY", "200"},
                                                              {"VIDEO", "ON"},
                                                              {"BLPOWER", "ON"},
                                                              {"BLONOFF", "HIGH"},
                                                              {"DISCRETES", "ON"}}) +
                                 Sequence("PanelPowerDownSeq", {{"BLONOFF", "GROUND"},
                                                                {"BLPOWER", "OFF"},
                                                                {"VIDEO", "OFF"},
                                                                {"DELAY", "100"},
                                                                {"UUTPOWER", "OFF"},
                                                                {"DISCRETES", "OFF"},
                                                                {"DISCRETE0", "GROUND"},
                                                                {"DISCRETE1", "GROUND"},
                                                                {"DISCRETE2", "GROUND"},
                                                                {"PS3", "GROUND"},
                                                                {"DELAY", "5"},
                                                                {"PSS", "OFF"}}) +
                                 Sequence("BacklightPowerUpSeq", {{"VIDEO", "ON"},
                                                                  {"OSD1", "5"},
                                                                  {"DELAY", "10"},
                                                                  {"DISCRETE4", "HIGH"},
                                                                  {"DISCRETE5", "HIGH"},
                                                                  {"DISCRETE6", "HIGH"},
                                                                  {"DISCRETE7", "HIGH"},
                                                                  {"OSD3", "INF"},
                                                                  {"DELAY", "1"},
                                                                  {"BLPOWER", "ON"},
                                                                  {"BLONOFF", "HIGH"},
                                                                  {"OSD2", "255"}}) +
                                 Sequence("BacklightPowerDownSeq", {{"FIELD", ""},
                                                                    {"OSD2", "INF"},
                                                                    {"DISCRETE3", "GROUND"},
                                                                    {"DELAY", "1000"},
                                                                    {"BLONOFF", "GROUND"},
                                                                    {"BLPOWER", "OFF"},
                                                                    {"DISCRETE4", "GROUND"},
                                                                    {"DISCRETE5", "GROUND"},
                                                                    {"DISCRETE6", "GROUND"},
                                                                    {"DISCRETE7", "GROUND"},
                                                                    {"VIDEO", "OFF"},
                                                                    {"DELAY", "-1"}});
    return full;
}

// Reads a channel's row of CommandLines up to its first empty entry. Rows are padded with empty
// strings after the generated lines, as the golden test checks, so the result is exactly what the
// last generation wrote.
std::vector<std::string> Generated(int channel) {
    std::vector<std::string> lines;
    for (const std::string& line : CommandLines()[static_cast<std::size_t>(channel)]) {
        if (line.empty())
            break;
        lines.push_back(line);
    }
    return lines;
}

// One golden case. The fixture name is relative to engine/. The settings are applied to a fresh
// module. The style flag is passed to GenerateCommands as its third argument.
struct Configuration {
    const char* golden;
    Settings settings;
    bool oldStyle;
    std::size_t count; // the line count the rules give for this configuration
};

// Everything a generation covers comes back from its own lines, except the back porch as the
// last ICA line carried it, which only the parser keeps.
void ExpectRoundTrip(const clsQYModuleProperties& original, bool oldStyle) {
    // Generating into channel 0 overwrites row 0, which the caller has already compared with the
    // golden file.
    GenerateCommands(0, original, oldStyle);
    const auto first = Generated(0);
    // Clears the program state so that OldSequencesSeen, checked below, reflects only the lines
    // parsed here.
    ResetProgramState();
    clsQYModuleProperties copy;
    for (const std::string& line : first)
        ParseReply(line, copy);
    // The parser must recognise the old style from the lines alone: the flag is set exactly when
    // old-style lines were generated.
    EXPECT_EQ(ProgramState().OldSequencesSeen, oldStyle);
    GenerateCommands(0, copy, oldStyle);
    EXPECT_EQ(Generated(0), first);
    // Compares every property of the two modules. InputVBackPorchOddRead is excused because the
    // original module never had it set, while parsing the ICA line stores it in the copy.
    Changes differences = Diff(Snapshot(original), Snapshot(copy));
    differences.erase("InputVBackPorchOddRead(0)");
    EXPECT_EQ(differences, Changes{});
    // Resets again so that the next configuration, or the next locale pass, starts from a clean
    // program state.
    ResetProgramState();
}

} // namespace

TEST(GenerateCommands, ConfigurationsMatchTheirGoldenFilesAndRoundTrip) {
    // adc_csync counts 26 base lines, plus 2 for messages 2 and 3, plus 14 for the short
    // sequences: ten steps and one CLEAR line after each of the four sequences. maximal is 26 + 2
    // + 48, because twelve steps fill each sequence with no CLEAR line.
    const Configuration configurations[] = {
        {"new_module_v6.txt", {}, false, 31},
        {"new_module_old.txt", {}, true, 23},
        {"dvi_interlaced_v6.txt", kDviInterlaced, false, 31},
        {"video_v6.txt", kVideo, false, 31},
        {"adc_csync_v6.txt", kAdcBase + kMessages23 + kShortSequences, false, 26 + 2 + 14},
        {"maximal_v6.txt", kAdcBase + kMessages23 + FullSequences(), false, 76},
        {"full_sequences_old.txt", kAdcBase + FullSequences(), true, 18 + 2 + 48},
    };
    // The whole pass runs once per locale, so a golden line may not change with the locale's
    // decimal separator: 25.175 or 1.998 must come out with a point both times.
    InBothLocales([&] {
        for (const Configuration& c : configurations) {
            SCOPED_TRACE(c.golden);
            // A fresh module for each configuration, so that settings from an earlier case cannot
            // leak into a later one.
            clsQYModuleProperties m;
            Apply(m, c.settings);
            GenerateCommands(0, m, c.oldStyle);
            const auto golden = ReadFixtureLines(std::string("engine/") + c.golden);
            // Checks the fixture's own length, so that a truncated golden file fails even if the
            // generation happens to match it.
            EXPECT_EQ(golden.size(), c.count);
            EXPECT_EQ(Generated(0), golden);
            // Every slot after the golden lines must be empty. A shorter generation, such as
            // full_sequences_old after maximal or the first case of the second locale pass,
            // therefore has to clear what the longer one left in the row.
            for (std::size_t k = golden.size(); k < kCommandLinesPerChannel; ++k)
                EXPECT_EQ(CommandLines()[0][k], "") << k;
            ExpectRoundTrip(m, c.oldStyle);
        }
    });
}

TEST(GenerateCommands, ElevenStepSequencesFillTheRowWithTheirClearLines) {
    clsQYModuleProperties m;
    Apply(m, kAdcBase + kMessages23 + FullSequences());
    for (std::string stem :
         {"PanelPowerUpSeq", "PanelPowerDownSeq", "BacklightPowerUpSeq", "BacklightPowerDownSeq"}) {
        // Blanking step index 11 of each sequence leaves eleven steps and one CLEAR line numbered
        // 12. Each sequence still takes twelve lines, so the total stays 76.
        m.Let(stem + "Action", "", 11);
        m.Let(stem + "Param", "", 11);
    }
    GenerateCommands(0, m, false);
    const auto lines = Generated(0);
    ASSERT_EQ(lines.size(), 76u);
    EXPECT_EQ(lines[23], "ZR4 PNPU=12 CLEAR");
    EXPECT_EQ(lines[59], "ZR4 VIDL=12 CLEAR");
    EXPECT_EQ(lines[75], "ZR4 ADJA=-3 4 1.25 300");
    ExpectRoundTrip(m, false);
}

TEST(GenerateCommands, OptionalLinesTakeNoPlace) {
    clsQYModuleProperties m;
    // This is the source that a new module's default would have selected through its converter
    // line. Here no converter line follows ICA, so RGBA comes straight after it and the row is one
    // line shorter than a new module's 31.
    m.Let("InputSource", "adc", 0); // only the exact keywords select a converter
    m.OutputDCSEnabled(0, "01");
    GenerateCommands(0, m, false);
    const auto lines = Generated(0);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[1].substr(0, 8), "ZR4 ICA=");
    EXPECT_EQ(lines[2], "ZR4 RGBA=0 0 0 1 1 1 0 0 0");
    EXPECT_EQ(lines[5].substr(0, 10), "ZR4 OTIME=");
    EXPECT_EQ(lines[6], "ZR4 OSYNC=CLOCK 0");
}

TEST(GenerateCommands, ChannelsKeepTheirOwnRows) {
    clsQYModuleProperties m;
    // Input properties are indexed per input, two to a channel, so channel 1's input A is index 2.
    // Output properties take the channel number itself, so OutputHActive(1) is channel 1's.
    m.InputHActive(2, "1024");
    m.InputSource(2, "VIDEO");
    m.VideoStandard(0, "SECAM");
    m.OutputHActive(1, "800");
    m.AdjHAlign(2, "9");
    GenerateCommands(0, m, false);
    const auto row0 = Generated(0);
    // Channel 1 is generated in the old style, and generating it must leave row 0 exactly as it
    // was.
    GenerateCommands(1, m, true);
    EXPECT_EQ(Generated(0), row0);
    const auto row1 = Generated(1);
    // 23 lines, the same count as the old-style golden of a new module.
    ASSERT_EQ(row1.size(), 23u);
    EXPECT_EQ(row1[1], "ZR4 ICA=1024 0 1 0 0 0 0 1 0 1 1 VIDEO");
    // The converter line always describes input A of channel 0.
    EXPECT_EQ(row1[2], BuildVideoCommand(m, "A"));
    // The converter line shows index 0's SECAM and defaults, even though the VIDEO source belongs
    // to channel 1's input at index 2.
    EXPECT_EQ(row1[2], "ZR4 VIDA=PROG 1 COMPOSITE1 SECAM 128 1.063 1.0 0 0");
    EXPECT_EQ(row1[6].substr(0, 14), "ZR4 OTIME=800 ");
    EXPECT_EQ(row1.back(), "ZR4 ADJA=9 0 1 0");
    // Regenerating channel 0 in the other style must not touch row 1.
    GenerateCommands(0, m, false);
    EXPECT_EQ(Generated(1), row1);
}

// Only channels 0 and 1 exist. Channels 2 and -1 raise ErrSubscript before anything is written, so
// row 0 survives both calls. ClearCommandLines has the same range check, and clearing row 0
// empties it.
TEST(GenerateCommands, ChannelOutOfRange) {
    clsQYModuleProperties m;
    GenerateCommands(0, m, false);
    const auto row0 = Generated(0);
    EXPECT_EQ(ErrorOf([&] { GenerateCommands(2, m, false); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { GenerateCommands(-1, m, false); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { ClearCommandLines(2); }), ErrSubscript);
    EXPECT_EQ(Generated(0), row0);
    ClearCommandLines(0);
    EXPECT_EQ(Generated(0), std::vector<std::string>{});
}

TEST(GenerateCommands, AFailingLineEndsTheGenerationWithTheLinesBeforeIt) {
    clsQYModuleProperties m;
    // Message line index 1 is numbered 2 in the OSD1 line, and its CR LF makes that line invalid.
    m.OSD1Message(1, "two\r\nlines");
    try {
        GenerateCommands(0, m, false);
        ADD_FAILURE() << "a text with a line break was generated";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrInvalidLine);
        // The description is "Invalide Line:" with two blanks after it, spelled as the code has
        // it, followed by the whole refused line.
        EXPECT_EQ(e.description(), "Invalide Line:  ZR4 OSD1=2 two\r\nlines");
    }
    const auto lines = Generated(0);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines.back(), "ZR4 OSD1=1 ");

    clsQYModuleProperties bad;
    // An interlaced type makes generation convert the vertical back porch. Reading the total "x"
    // fails with ErrTypeMismatch, leaving only the first line, the commented standard name with
    // its Custom default.
    bad.InputType(0, "INT");
    bad.InputVTotal(0, "x");
    EXPECT_EQ(ErrorOf([&] { GenerateCommands(0, bad, false); }), ErrTypeMismatch);
    EXPECT_EQ(Generated(0), std::vector<std::string>{"//ZR4 InVesaStandardA=Custom"});
}

TEST(GenerateCommands, NoLineCarriesAControlCharacter) {
    // Values that a file or a page stored unchecked: each line that would carry a control byte is
    // refused whole, naming the line; Tab and bytes above 0x7F pass.
    const struct {
        // Settings applied to a fresh module, each case with one value that carries a control byte
        // somewhere in one line.
        Settings settings;
        // The start of the refused line that the error description must name. Cases whose bad
        // value ends the line name the whole line.
        std::string refused;
    } cases[] = {
        {{{"InputSource", 0, "VIDEO"}, {"VideoStandard", 0, "PAL\x11"}}, "ZR4 VIDA="},
        {{{"OutputVideoType", 0, "LVDS"}, {"OutputLVDSMapping", 0, "\x13"}}, "ZR4 OFORM="},
        {{{"InputVesaStandard", 0, "a\rb"}}, "//ZR4 InVesaStandardA=a\rb"},
        {{{"AOIPictureFile", 0, "c:\\x\x7f.bmp"}}, "//ZR4 PICTUREA=c:\\x\x7f.bmp"},
        {{{"PanelPowerUpSeqParam", 0, "5\n"}, {"PanelPowerUpSeqAction", 0, "DELAY"}}, "ZR4 PNPU=1 DELAY 5\n"},
        {{{"ContrastControl", 0, "NONE\x11"}}, "ZR4 CTRST=NONE\x11"},
    };
    // Each case starts from a fresh module, so only its own bad value can refuse a line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        clsQYModuleProperties m;
        Apply(m, c.settings);
        try {
            GenerateCommands(0, m, false);
            ADD_FAILURE() << "generated";
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), ErrInvalidLine);
            // rfind with start 0 matches only at the beginning, so this checks that the
            // description starts with the expected prefix.
            EXPECT_EQ(e.description().rfind("Invalide Line:  " + c.refused, 0), 0u) << e.description();
        }
    }
    clsQYModuleProperties fine;
    // The bytes of a UTF-8 é lie above 0x7F and a Tab is allowed, so generation finishes and
    // ErrorOf reports 0.
    fine.AOIPictureFile(0, "C:\\caf\xc3\xa9\tx.bmp");
    EXPECT_EQ(ErrorOf([&] { GenerateCommands(0, fine, false); }), 0);
}
