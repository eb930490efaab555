/*
 * Routes each power-sequence request to one of four parallel accessor families of
 * clsQYModuleProperties by sequence number. BuildSequenceCommands turns a channel's stored steps
 * into command lines. ParseSequenceStep checks one incoming step against the action list and its
 * parameter rule before storing it. Steps of channel c live at indices c x 12 through c x 12 + 11.
 */
#include "engine/SequenceCommands.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"

#include <array>

namespace zr4 {

// Sequence numbers other than 0..3 are a caller's fault: error 9 as for any index out of range.

std::string SequenceAction(const clsQYModuleProperties& m, int sequence, int index) {
    // All four dispatchers list the sequences in the same order (panel up, panel down, backlight
    // up, backlight down); changing one without the others would read a step from one sequence and
    // write it to another.
    switch (sequence) {
    case 0:
        return m.PanelPowerUpSeqAction(index);
    case 1:
        return m.PanelPowerDownSeqAction(index);
    case 2:
        return m.BacklightPowerUpSeqAction(index);
    case 3:
        return m.BacklightPowerDownSeqAction(index);
    default:
        RaiseSubscript();
    }
}

std::string SequenceParam(const clsQYModuleProperties& m, int sequence, int index) {
    switch (sequence) {
    case 0:
        return m.PanelPowerUpSeqParam(index);
    case 1:
        return m.PanelPowerDownSeqParam(index);
    case 2:
        return m.BacklightPowerUpSeqParam(index);
    case 3:
        return m.BacklightPowerDownSeqParam(index);
    default:
        RaiseSubscript();
    }
}

void SetSequenceAction(clsQYModuleProperties& m, int sequence, int index, const std::string& action) {
    switch (sequence) {
    case 0:
        return m.PanelPowerUpSeqAction(index, action);
    case 1:
        return m.PanelPowerDownSeqAction(index, action);
    case 2:
        return m.BacklightPowerUpSeqAction(index, action);
    case 3:
        return m.BacklightPowerDownSeqAction(index, action);
    default:
        RaiseSubscript();
    }
}

void SetSequenceParam(clsQYModuleProperties& m, int sequence, int index, const std::string& param) {
    switch (sequence) {
    case 0:
        return m.PanelPowerUpSeqParam(index, param);
    case 1:
        return m.PanelPowerDownSeqParam(index, param);
    case 2:
        return m.BacklightPowerUpSeqParam(index, param);
    case 3:
        return m.BacklightPowerDownSeqParam(index, param);
    default:
        RaiseSubscript();
    }
}

void SetSequenceStep(clsQYModuleProperties& m, int sequence, int index, const std::string& action,
                     const std::string& param) {
    // The action is written first, so a bad sequence number raises error 9 before either value
    // changes.
    SetSequenceAction(m, sequence, index, action);
    SetSequenceParam(m, sequence, index, param);
}

std::vector<std::string> BuildSequenceCommands(const clsQYModuleProperties& m, int channel, int sequence,
                                               std::string_view word) {
    std::vector<std::string> lines;
    int n = 0;
    // The loop ends at the first empty action, so steps after a gap are never sent. Example:
    // channel 1 with actions at indices 12 and 13 and none at 14 gives lines for steps 1 and 2,
    // then a CLEAR line for step 3.
    while (n < 12 && !SequenceAction(m, sequence, channel * 12 + n).empty()) {
        const int i = channel * 12 + n;
        lines.push_back(MakeCommandLine(
            word, {std::to_string(n + 1), SequenceAction(m, sequence, i), SequenceParam(m, sequence, i)}));
        ++n;
    }
    // With all 12 steps filled there is no step 13 to clear, so no CLEAR line follows.
    if (n < 12)
        lines.push_back(MakeCommandLine(word, {std::to_string(n + 1), "CLEAR"}));
    return lines;
}

namespace {

constexpr std::array<std::string_view, 24> kActions = {
    "DELAY",     "CLEAR",     "VIDEO",     "UUTPOWER",  "BLPOWER",   "BLONOFF",   "DISCRETE0", "DISCRETE1",
    "DISCRETE2", "DISCRETE3", "DISCRETE4", "DISCRETE5", "DISCRETE6", "DISCRETE7", "DISCRETES", "OSD1",
    "OSD2",      "OSD3",      "FIELD",     "PS0",       "PS1",       "PS2",       "PS3",       "PSS"};

bool IsAction(const std::string& upper) {
    for (std::string_view a : kActions)
        if (upper == a)
            return true;
    return false;
}

// The action arrives uppercased; CLEAR and FIELD are handled before this is called, so they never
// reach the final HIGH/GROUND branch.
bool ParameterFits(const std::string& action, const std::string& param) {
    std::string upper = ToUpper(param);
    if (action == "DELAY")
        return IsNumeric(param);
    // An OSD action takes INF, or a number from 1 to 255 inclusive, so "0.5" is refused and "255"
    // is taken.
    if (action == "OSD1" || action == "OSD2" || action == "OSD3") {
        if (upper == "INF")
            return true;
        if (!IsNumeric(param))
            return false;
        double seconds = Val(param);
        return seconds >= 1 && seconds <= 255;
    }
    if (action == "VIDEO" || action == "UUTPOWER" || action == "DISCRETES" || action == "PSS" ||
        action == "BLPOWER")
        return upper == "ON" || upper == "OFF";
    // BLONOFF, DISCRETE0..7 and PS0..3 drive a line high or to ground.
    return upper == "HIGH" || upper == "GROUND";
}

} // namespace

// Checks in order: at least two fields, a numeric step from 1 to 12, a listed action, then a third
// field only for actions that take a parameter. Example: step 3, action "osd2", parameter "inf"
// stores "OSD2" and "INF" at index 2.
void ParseSequenceStep(const CommandFields& f, clsQYModuleProperties& m, int sequence, bool olderWord) {
    f.NeedCount(2);
    f.NeedNumeric(1);
    double step = f.Number(1);
    if (step < 1 || step > 12)
        f.Refuse();
    std::string action = ToUpper(f[2]);
    if (!IsAction(action))
        f.Refuse();
    const int index = CInt(step - 1);
    // CLEAR empties only the action and leaves the old parameter; an empty action is where
    // BuildSequenceCommands stops.
    if (action == "CLEAR") {
        SetSequenceAction(m, sequence, index, "");
    } else if (action == "FIELD") {
        SetSequenceStep(m, sequence, index, "FIELD", "");
    } else {
        f.NeedCount(3);
        if (!ParameterFits(action, f[3]))
            f.Refuse();
        SetSequenceStep(m, sequence, index, action, ToUpper(f[3]));
    }
    if (olderWord)
        ProgramState().OldSequencesSeen = true;
}

} // namespace zr4
