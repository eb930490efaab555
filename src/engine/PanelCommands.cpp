#include "engine/PanelCommands.h"

#include "base/VbCompat.h"
#include "model/clsQYModuleProperties.h"

#include <vector>

namespace zr4 {

std::string BuildVLSTCommand(const clsQYModuleProperties& m, int c) {
    return MakeCommandLine("VLST", {m.PDPanel(c), m.PDBacklight(c), m.VideoLostDelay(c), m.FieldRed(c),
                                    m.FieldGreen(c), m.FieldBlue(c)});
}

std::string BuildCTRSTCommand(const clsQYModuleProperties& m, int c) {
    std::string control = m.ContrastControl(c);
    std::vector<std::string> values{control};
    if (control == "ANALOG" || control == "DIGITAL")
        values.push_back(m.ContrastTable(c));
    if (control == "DIGITAL") {
        values.push_back(m.ContrastIAccel(c));
        values.push_back(m.ContrastFAccel(c));
        values.push_back(m.ContrastDefaultUsed(c));
        if (m.ContrastDefaultUsed(c) == "1")
            values.push_back(m.ContrastDefaultValue(c));
        values.push_back(m.ContrastDigitalControl(c));
    }
    return MakeCommandLine("CTRST", values);
}

std::string BuildBRGHTCommand(const clsQYModuleProperties& m, int c) {
    std::string control = m.BrightnessControl(c);
    std::vector<std::string> values{control};
    if (control == "DIGITAL" || control == "REMOTE") {
        if (control == "DIGITAL") {
            values.push_back(m.BrightnessIAccel(c));
            values.push_back(m.BrightnessFAccel(c));
        }
        values.push_back(m.BrightnessDefaultUsed(c));
        if (m.BrightnessDefaultUsed(c) == "1")
            values.push_back(m.BrightnessDefaultValue(c));
        values.push_back(m.BrightnessDigitalControl(c));
        values.push_back(m.BrightnessDigitalStep(c));
    }
    return MakeCommandLine("BRGHT", values);
}

void ParseVLST(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(3);
    f.NeedSwitch(1);
    f.NeedSwitch(2);
    f.NeedNumeric(3);
    if (f.Count() == 3 && f[1] != "1" && f[2] != "1")
        f.Refuse(); // a short line must power something down
    if (f.Count() == 4 || f.Count() == 5)
        f.Refuse();
    if (f.Count() >= 6) {
        f.NeedNumeric(4, 6);
        m.FieldRed(0, f[4]);
        m.FieldGreen(0, f[5]);
        m.FieldBlue(0, f[6]);
    }
    m.PDPanel(0, f[1]);
    m.PDBacklight(0, f[2]);
    m.VideoLostDelay(0, f[3]);
}

int ContrastTableStepCount(double table) {
    return table == 2 ? 16 : 32;
}

void ParseCTRST(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(1);
    f.NeedKeyword(1, {"ANALOG", "DIGITAL", "REMOTE", "NONE"});
    std::string control = ToUpper(f[1]);
    if (control == "ANALOG" || control == "DIGITAL") {
        f.NeedCount(2);
        f.NeedNumeric(2);
        if (f.Number(2) > 3)
            f.Refuse();
        m.ContrastTable(0, f[2]);
    }
    if (control == "DIGITAL") {
        f.NeedCount(5);
        f.NeedNumeric(3, 4);
        f.NeedSwitch(5);
        if (f[5] == "1") {
            f.NeedCount(6);
            f.NeedNumeric(6);
            const int steps = ContrastTableStepCount(f.Number(2));
            double value = f.Number(6);
            if (value < 1 || value > steps)
                f.Refuse();
            if (f.Count() == 7) {
                f.NeedSwitch(7);
                m.ContrastDigitalControl(0, f[7]);
            }
            m.ContrastDefaultValue(0, f[6]);
        } else if (f.Count() == 6) {
            f.NeedSwitch(6);
            m.ContrastDigitalControl(0, f[6]);
        }
        m.ContrastIAccel(0, f[3]);
        m.ContrastFAccel(0, f[4]);
        m.ContrastDefaultUsed(0, f[5]);
    }
    m.ContrastControl(0, control);
}

namespace {

bool IsBrightnessStep(const std::string& value) {
    return value == "1" || value == "2" || value == "4";
}

// The input device and the step follow the default flag (and its value when it is set). The
// device is read when present; the step only when it is the line's last field at its place.
void ParseBrightnessDevice(const CommandFields& f, clsQYModuleProperties& m, int devicePos) {
    if (f.Count() < devicePos)
        return;
    f.NeedSwitch(devicePos);
    m.BrightnessDigitalControl(0, f[devicePos]);
    if (f.Count() == devicePos + 1) {
        if (!IsBrightnessStep(f[devicePos + 1]))
            f.Refuse();
        m.BrightnessDigitalStep(0, f[devicePos + 1]);
    }
}

// A REMOTE line need not carry the device and the step, and the line stands without them: each
// is kept when it passes its check and left as it was otherwise, never a reason to refuse it.
void KeepBrightnessDevice(const CommandFields& f, clsQYModuleProperties& m, int devicePos) {
    if (f.Count() >= devicePos && IsSwitch(f[devicePos]))
        m.BrightnessDigitalControl(0, f[devicePos]);
    if (f.Count() == devicePos + 1 && IsBrightnessStep(f[devicePos + 1]))
        m.BrightnessDigitalStep(0, f[devicePos + 1]);
}

} // namespace

void ParseBRGHT(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(1);
    f.NeedKeyword(1, {"DIGITAL", "REMOTE", "NONE"});
    std::string control = ToUpper(f[1]);
    if (control == "DIGITAL") {
        f.NeedCount(4);
        f.NeedNumeric(2, 3);
        m.BrightnessIAccel(0, f[2]);
        m.BrightnessFAccel(0, f[3]);
        f.NeedSwitch(4);
        m.BrightnessDefaultUsed(0, f[4]);
        if (f[4] == "1") {
            f.NeedCount(5);
            f.NeedNumeric(5);
            ParseBrightnessDevice(f, m, 6);
            m.BrightnessDefaultValue(0, f[5]);
        } else {
            ParseBrightnessDevice(f, m, 5);
        }
    } else if (control == "REMOTE") {
        // The generator writes the device and the step for REMOTE too; they are read back from
        // the same places, so that loading a file or a board does not replace them with defaults.
        f.NeedCount(2);
        f.NeedSwitch(2);
        m.BrightnessDefaultUsed(0, f[2]);
        if (f[2] == "1") {
            f.NeedCount(3);
            f.NeedNumeric(3);
            m.BrightnessDefaultValue(0, f[3]);
            KeepBrightnessDevice(f, m, 4);
        } else {
            KeepBrightnessDevice(f, m, 3);
        }
    }
    m.BrightnessControl(0, control);
}

} // namespace zr4
