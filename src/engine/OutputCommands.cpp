/*
 * Turns a channel's output settings into command lines (OTIME, OCSYNC, OSYNC, OFORM and SCP plus a
 * letter) and reads such lines back into channel 0. Each builder reads the module's getters for
 * the given channel and hands them in a fixed order to MakeCommandLine. Each parser first checks
 * its fields through CommandFields and then stores them through the module's setters; a failing
 * check refuses the line, and any values already stored stay. OTIME is not a mirror image: the
 * line carries sync start positions while the module holds back porches, so building adds the
 * pulse width and one, and parsing takes them off again.
 */
#include "engine/OutputCommands.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "model/clsQYModuleProperties.h"

namespace zr4 {

std::string BuildOTIMECommand(const clsQYModuleProperties& m, int c) {
    // The horizontal start as the line counts it is sync width plus back porch plus one. For
    // example, width 96 and porch 48 give 145; ParseOTIME gets 48 back as 145 - 96 - 1.
    double hStart = Val(m.OutputHPulseWidth(c)) + Val(m.OutputHBackPorch(c)) + 1;
    float vStart;
    // Any scan type containing "INT" counts as interlaced. The search is case-sensitive.
    if (m.OutputScanType(c).find("INT") != std::string::npos) {
        std::int16_t total = CIntText(m.OutputVTotal(c));
        std::int16_t active = CIntText(m.OutputVActive(c));
        float porch = SingleOf(m.OutputVBackPorch(c));
        float sync = SingleOf(m.OutputVPulseWidth(c));
        // For interlaced scan, the stored back porch first goes through FrameToFieldBackPorch with
        // the stored totals. This is the reverse of the FieldToFrameBackPorch step in ParseOTIME.
        vStart =
            ToSingle(FrameToFieldBackPorch(total, active, porch, sync) + Val(m.OutputVPulseWidth(c)) + 1);
    } else {
        vStart = ToSingle(Val(m.OutputVBackPorch(c)) + Val(m.OutputVPulseWidth(c)) + 1);
    }
    return MakeCommandLine("OTIME", {m.OutputHActive(c), m.OutputHTotal(c), NumText(hStart),
                                     m.OutputHPulseWidth(c), m.OutputVActive(c), m.OutputVTotal(c),
                                     NumTextSingle(vStart), m.OutputVPulseWidth(c), m.OutputHPolarity(c),
                                     m.OutputVPolarity(c), m.OutputDCSEnabled(c), m.OutputScanType(c)});
}

std::string BuildOCSYNCCommand(const clsQYModuleProperties& m, int c) {
    return MakeCommandLine("OCSYNC",
                           {m.OutputSyncFormat(c), m.OutputEQPulsesBefore(c), m.OutputEQPulsesAfter(c),
                            m.OutputEQPulseWidth(c), m.OutputFSPulseWidth(c)});
}

std::string BuildOSYNCCommand(const clsQYModuleProperties& m, int c) {
    std::string source = m.SyncSource(c);
    // Under RATIO, the in and out frame counts take the place of the clock; ParseOSYNC reads them
    // from the same fields.
    if (source == "RATIO")
        return MakeCommandLine("OSYNC", {source, m.OutputInFrames(c), m.OutputOutFrames(c)});
    // The derived reading: for FSYNC and EXT the clock worked out from the input timing.
    return MakeCommandLine("OSYNC", {source, m.OutputPixelClock(c)});
}

std::string BuildOFORMCommand(const clsQYModuleProperties& m, int c) {
    return MakeCommandLine("OFORM", {m.OutputVideoType(c), m.OutputDualPixel(c), m.OutputClockEdge(c),
                                     m.OutputLVDSMapping(c), m.OutputDacUsed(c), m.OutputClockSkew(c),
                                     m.Output6BitDither(c)});
}

std::string BuildSCPCommand(const clsQYModuleProperties& m, int channel, std::string_view letter) {
    // A channel's scaling settings sit at index channel*2, so channel 1 reads index 2, while
    // ParseSCP always stores into index 0. The caller's letter names the input, e.g. "A" gives
    // SCPA.
    const int i = channel * 2;
    std::string word = "SCP";
    word += letter;
    return MakeCommandLine(word, {m.AOIHOffset(i), m.AOIVOffset(i), m.AOIHSize(i), m.AOIVSize(i),
                                  m.ScaledAOIHOffset(i), m.ScaledAOIVOffset(i), m.ScaledAOIHSize(i),
                                  m.ScaledAOIVSize(i), m.FillRed(i), m.FillGreen(i), m.FillBlue(i),
                                  m.FlipHorizontal(i), m.FlipVertical(i)});
}

void ParseOTIME(const CommandFields& f, clsQYModuleProperties& m) {
    // Ten fields are the least. DCS and scan type (fields 11 and 12) may be left off together, and
    // all eight timing values are checked before any is stored.
    f.NeedCount(10);
    f.NeedNumeric(1, 8);
    f.NeedSwitch(9);
    f.NeedSwitch(10);
    m.OutputHActive(0, f[1]);
    m.OutputHTotal(0, f[2]);
    m.OutputHPulseWidth(0, f[4]);
    // The same arithmetic as the builder, run backwards: start 145 and width 96 store a porch of
    // 48.
    m.OutputHBackPorch(0, NumText(f.Number(3) - f.Number(4) - 1));
    m.OutputVActive(0, f[5]);
    m.OutputVTotal(0, f[6]);
    m.OutputVPulseWidth(0, f[8]);
    m.OutputVBackPorch(0, NumText(f.Number(7) - f.Number(8) - 1));
    m.OutputHPolarity(0, f[9]);
    m.OutputVPolarity(0, f[10]);
    if (f.Count() == 10)
        return; // sync and scan settings stay as they were
    // An 11-field line is refused here, after the first ten values have already been stored.
    f.NeedCount(12);
    f.NeedSwitch(11);
    f.NeedKeyword(12, {"PROG", "INT"});
    std::string scanType = ToUpper(f[12]);
    // This must come after the vertical values above are stored, because the conversion reads the
    // total, the active lines and the sync width that were just set, together with the porch taken
    // from field 7.
    if (scanType == "INT") {
        std::int16_t total = CIntText(m.OutputVTotal(0));
        std::int16_t active = CIntText(m.OutputVActive(0));
        float porch = SingleOf(m.OutputVBackPorch(0));
        float sync = SingleOf(m.OutputVPulseWidth(0));
        m.OutputVBackPorch(0, NumTextSingle(FieldToFrameBackPorch(total, active, porch, sync)));
    }
    m.OutputDCSEnabled(0, f[11]);
    // Upper case, so that the generator's case-sensitive interlace test sees what was read.
    m.OutputScanType(0, scanType);
}

void ParseOCSYNC(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(5);
    f.NeedKeyword(1, {"1S1E", "2S1E", "2S2E", "AND", "XOR"});
    f.NeedNumeric(2, 5);
    // Upper case, so that the output page's exact-match load selects the format that was read.
    m.OutputSyncFormat(0, ToUpper(f[1]));
    m.OutputEQPulsesBefore(0, f[2]);
    m.OutputEQPulsesAfter(0, f[3]);
    m.OutputEQPulseWidth(0, f[4]);
    m.OutputFSPulseWidth(0, f[5]);
}

void ParseOSYNC(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(2);
    // Field 2 must be numeric for every source. Under RATIO it is the in-frame count, and a third
    // field becomes required.
    f.NeedKeyword(1, {"CLOCK", "RATIO", "FSYNC", "EXT"});
    f.NeedNumeric(2);
    std::string source = ToUpper(f[1]);
    if (source == "RATIO") {
        f.NeedCount(3);
        f.NeedNumeric(3);
        m.OutputInFrames(0, f[2]);
        m.OutputOutFrames(0, f[3]);
    } else {
        m.OutputPixelClock(0, f[2]);
    }
    // The source is stored last, so a RATIO line refused for a missing third field leaves the old
    // source in place.
    m.SyncSource(0, source);
}

void ParseOFORM(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(3);
    f.NeedKeyword(1, {"LVDS", "PARALLEL"});
    f.NeedSwitch(2);
    f.NeedSwitch(3);
    std::string type = ToUpper(f[1]);
    m.OutputVideoType(0, type);
    m.OutputDualPixel(0, f[2]);
    m.OutputClockEdge(0, f[3]);
    // LVDS needs its mapping field, which must be 0..7 at most by the check below; PARALLEL may
    // leave it off.
    if (type == "LVDS")
        f.NeedCount(4);
    if (f.Count() >= 4) {
        f.NeedNumeric(4);
        if (f.Number(4) > 7)
            f.Refuse();
        m.OutputLVDSMapping(0, f[4]);
    }
    // Dither falls back to "0" when field 7 is absent. Clock skew and DAC keep their previous
    // values when their fields are absent.
    m.Output6BitDither(0, f.Count() >= 7 ? f[7] : std::string("0"));
    if (f.Count() >= 6)
        m.OutputClockSkew(0, f[6]);
    if (f.Count() >= 5)
        m.OutputDacUsed(0, f[5]);
}

void ParseSCP(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(13);
    f.NeedNumeric(1, 13);
    m.AOIHOffset(0, f[1]);
    m.AOIVOffset(0, f[2]);
    m.AOIHSize(0, f[3]);
    m.AOIVSize(0, f[4]);
    m.ScaledAOIHOffset(0, f[5]);
    m.ScaledAOIVOffset(0, f[6]);
    m.ScaledAOIHSize(0, f[7]);
    m.ScaledAOIVSize(0, f[8]);
    m.FillRed(0, f[9]);
    m.FillGreen(0, f[10]);
    m.FillBlue(0, f[11]);
    m.FlipHorizontal(0, f[12]);
    m.FlipVertical(0, f[13]);
}

} // namespace zr4
