/*
 * Builds the input command lines from a module's property texts and reads them back into channel 0
 * of a module. Builders join fields in a fixed order through MakeCommandLine; only ICA derives
 * fields, the start positions. Readers check fields with CommandFields and store the texts as
 * written or upper-cased. The module keeps an interlaced odd back porch as a frame value while
 * lines carry it per field: ParseICA stores the field value, and the converter readers (ADC, DVI,
 * VID), which set the input type, then convert it through ConvertInterlacedBackPorch.
 */
#include "engine/InputCommands.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "model/clsQYModuleProperties.h"

namespace zr4 {

namespace {

bool IsInterlaced(const std::string& scanType) {
    // Matches both "INT" and "INT_STATIC".
    return scanType.find("INT") != std::string::npos;
}

std::string Word(std::string_view stem, std::string_view letter) {
    // Stem "ADC" with letter "A" gives "ADCA".
    std::string w(stem);
    w += letter;
    return w;
}

} // namespace

std::string BuildADCCommand(const clsQYModuleProperties& m, std::string_view letter) {
    return MakeCommandLine(Word("ADC", letter),
                           {m.InputType(0), m.InputADCSync(0), m.InputClampPlacement(0), m.InputClampWidth(0),
                            m.InputADCROffset(0), m.InputADCGOffset(0), m.InputADCBOffset(0),
                            m.InputADCRGain(0), m.InputADCGGain(0), m.InputADCBGain(0), m.InputOddOffset(0)});
}

std::string BuildDVICommand(const clsQYModuleProperties& m, std::string_view letter) {
    return MakeCommandLine(Word("DVI", letter),
                           {m.DVIClockEdge(0), m.DVIDEPolarity(0), m.DVIUseDE(0), m.InputType(0)});
}

std::string BuildVideoCommand(const clsQYModuleProperties& m, std::string_view letter) {
    return MakeCommandLine(Word("VID", letter),
                           {m.InputType(0), m.VideoOddSignalPol(0), m.VideoInput(0), m.VideoStandard(0),
                            m.VideoLuminanceBrightness(0), m.VideoLuminanceContrast(0),
                            m.VideoChrominanceSaturation(0), m.VideoChrominanceHue(0), m.VideoSharpness(0)});
}

std::string BuildICACommand(const clsQYModuleProperties& m, int channel, std::string_view letter) {
    const int i = channel * 2;
    // The start positions count from the start of sync, from 1; the sums read each text leniently.
    double hStart = Val(m.InputHPulseWidth(i)) + Val(m.InputHBackPorch(i)) + 1;
    // Example: pulse 96 and back porch 48 give hStart 145. Interlaced, with total 525, active 480,
    // frame porch 33 and sync 2, the field porch is 33 - 23 = 10, so vStart = 13; progressive with
    // the same texts gives 36.
    float vStart;
    if (IsInterlaced(m.InputType(i))) {
        // Converted one by one, left to right, so that the first bad text decides the error.
        std::int16_t total = CIntText(m.InputVTotal(i));
        std::int16_t active = CIntText(m.InputVActive(i));
        float porch = SingleOf(m.InputVBackPorchOdd(i));
        float sync = SingleOf(m.InputVPulseWidth(i));
        float fieldPorch = FrameToFieldBackPorch(total, active, porch, sync);
        vStart = ToSingle(fieldPorch + Val(m.InputVPulseWidth(i)) + 1);
    } else {
        vStart = ToSingle(Val(m.InputVBackPorchOdd(i)) + Val(m.InputVPulseWidth(i)) + 1);
    }
    // Field order matters: ParseICA reads hStart as field 3 and vStart as field 8.
    return MakeCommandLine(Word("IC", letter),
                           {m.InputHActive(i), m.InputHTotal(i), NumText(hStart), m.InputHPulseWidth(i),
                            m.InputLineTime(i), m.InputVActive(i), m.InputVTotal(i), NumTextSingle(vStart),
                            m.InputVPulseWidth(i), m.InputHPolarity(i), m.InputVPolarity(i),
                            m.InputSource(i)});
}

std::string BuildRGBCommand(const clsQYModuleProperties& m, int channel, std::string_view letter) {
    const int i = channel * 2;
    return MakeCommandLine(Word("RGB", letter),
                           {m.AdjRBlack(i), m.AdjGBlack(i), m.AdjBBlack(i), m.AdjRContrast(i),
                            m.AdjGContrast(i), m.AdjBContrast(i), m.AdjRBrightness(i), m.AdjGBrightness(i),
                            m.AdjBBrightness(i)});
}

std::string BuildNVMCommand(const clsQYModuleProperties& m, int channel, std::string_view letter) {
    const int i = channel * 2;
    return MakeCommandLine(Word("NVM", letter), {m.NVM_UV(i), m.NVM_R(i), m.NVM_G(i), m.NVM_B(i)});
}

std::string BuildADJCommand(const clsQYModuleProperties& m, int channel, std::string_view letter) {
    const int i = channel * 2;
    return MakeCommandLine(Word("ADJ", letter),
                           {m.AdjHAlign(i), m.AdjVAlign(i), m.AdjVSize(i), m.AdjADCPhase(i)});
}

void ConvertInterlacedBackPorch(clsQYModuleProperties& m, int index) {
    if (!IsInterlaced(m.InputType(index)))
        return;
    // Always from the value the ICA line carried, so repeating the conversion changes nothing.
    std::int16_t total = CIntText(m.InputVTotal(index));
    std::int16_t active = CIntText(m.InputVActive(index));
    float porch = SingleOf(m.InputVBackPorchOddRead(index));
    float sync = SingleOf(m.InputVPulseWidth(index));
    float frame = FieldToFrameBackPorch(total, active, porch, sync);
    m.InputVBackPorchOdd(index, NumTextSingle(frame));
}

void ParseICA(const CommandFields& f, clsQYModuleProperties& m) {
    // All checks run before any store, so a refused ICA line leaves the module unchanged.
    f.NeedCount(12);
    f.NeedNumeric(1, 9);
    f.NeedSwitch(10);
    f.NeedSwitch(11);
    f.NeedKeyword(12, {"ADC", "DVI", "VIDEO"});
    m.InputHActive(0, f[1]);
    m.InputHTotal(0, f[2]);
    m.InputHPulseWidth(0, f[4]);
    // Undoes the builder: hStart 145 minus pulse 96 minus 1 gives back porch 48.
    m.InputHBackPorch(0, NumText(f.Number(3) - f.Number(4) - 1));
    m.InputLineTime(0, f[5]);
    m.InputVActive(0, f[6]);
    m.InputVTotal(0, f[7]);
    m.InputVPulseWidth(0, f[9]);
    // The field value goes to both texts: the Read copy stays the source for
    // ConvertInterlacedBackPorch, and the odd value stays per field until a converter reader
    // converts it.
    m.InputVBackPorchOddRead(0, NumText(f.Number(8) - f.Number(9) - 1));
    m.InputVBackPorchOdd(0, m.InputVBackPorchOddRead(0));
    m.InputHPolarity(0, f[10]);
    m.InputVPolarity(0, f[11]);
    // Keywords are matched case-insensitively but stored upper case, because the builders and
    // IsInterlaced compare them exactly.
    m.InputSource(0, ToUpper(f[12]));
}

void ParseADC(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(10);
    // Field 1 is the input type that decides the back-porch conversion at the end.
    f.NeedKeyword(1, {"PROG", "INT", "INT_STATIC"});
    f.NeedKeyword(2, {"DSS", "DCS", "ACS"});
    f.NeedNumeric(3, 10);
    m.InputType(0, ToUpper(f[1]));
    m.InputADCSync(0, ToUpper(f[2]));
    m.InputClampPlacement(0, f[3]);
    m.InputClampWidth(0, f[4]);
    m.InputADCROffset(0, f[5]);
    m.InputADCGOffset(0, f[6]);
    m.InputADCBOffset(0, f[7]);
    m.InputADCRGain(0, f[8]);
    m.InputADCGGain(0, f[9]);
    m.InputADCBGain(0, f[10]);
    // An eleventh value is optional; when present it must be numeric.
    if (f.Count() == 11) {
        f.NeedNumeric(11);
        // Before the conversion: the even back porch follows the odd one as the ICA line left it.
        m.InputOddOffset(0, f[11]);
    }
    // Runs last, once the type from field 1 is stored.
    ConvertInterlacedBackPorch(m, 0);
}

void ParseDVI(const CommandFields& f, clsQYModuleProperties& m, int input) {
    f.NeedCount(3);
    f.NeedSwitch(1);
    f.NeedSwitch(2);
    f.NeedSwitch(3);
    m.DVIClockEdge(input, f[1]);
    m.DVIDEPolarity(input, f[2]);
    m.DVIUseDE(input, f[3]);
    // The type is optional here; without it the input keeps its earlier type, which still decides
    // the conversion.
    if (f.Count() >= 4) {
        f.NeedKeyword(4, {"PROG", "INT", "INT_STATIC"});
        m.InputType(input, ToUpper(f[4]));
    }
    ConvertInterlacedBackPorch(m, input);
}

void ParseVideo(const CommandFields& f, clsQYModuleProperties& m, int input) {
    // Type and odd-signal polarity are the two values that every VID line needs.
    f.NeedCount(2);
    f.NeedKeyword(1, {"PROG", "INT", "INT_STATIC"});
    f.NeedSwitch(2);
    m.InputType(input, ToUpper(f[1]));
    m.VideoOddSignalPol(input, f[2]);
    // Beyond two values all eight are needed; a ninth, sharpness, is optional.
    if (f.Count() > 2) {
        f.NeedCount(8);
        // The connector and standard keywords upper case, as the input page matches them exactly.
        m.VideoInput(input, ToUpper(f[3]));
        m.VideoStandard(input, ToUpper(f[4]));
        m.VideoLuminanceBrightness(input, f[5]);
        m.VideoLuminanceContrast(input, f[6]);
        m.VideoChrominanceSaturation(input, f[7]);
        m.VideoChrominanceHue(input, f[8]);
        if (f.Count() >= 9)
            m.VideoSharpness(input, f[9]);
    }
    ConvertInterlacedBackPorch(m, input);
}

void ParseRGB(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(9);
    // Values are stored as written, so "007" stays "007".
    f.NeedNumeric(1, 9);
    m.AdjRBlack(0, f[1]);
    m.AdjGBlack(0, f[2]);
    m.AdjBBlack(0, f[3]);
    m.AdjRContrast(0, f[4]);
    m.AdjGContrast(0, f[5]);
    m.AdjBContrast(0, f[6]);
    m.AdjRBrightness(0, f[7]);
    m.AdjGBrightness(0, f[8]);
    m.AdjBBrightness(0, f[9]);
}

void ParseNVM(const CommandFields& f, clsQYModuleProperties& m) {
    // Each value must be numeric; the texts are stored unchanged.
    f.NeedCount(4);
    f.NeedNumeric(1, 4);
    m.NVM_UV(0, f[1]);
    m.NVM_R(0, f[2]);
    m.NVM_G(0, f[3]);
    m.NVM_B(0, f[4]);
}

void ParseADJ(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(4);
    f.NeedNumeric(1, 4);
    m.AdjHAlign(0, f[1]);
    m.AdjVAlign(0, f[2]);
    m.AdjVSize(0, f[3]);
    m.AdjADCPhase(0, f[4]);
}

} // namespace zr4
