/*
 * Rebuilds channel 0's power sequences in the newer style. It reads all four old sequences first
 * (0 panel up, 1 panel down, 2 backlight up, 3 backlight down), then picks a layout from the panel
 * and backlight video-lost flags. It writes Board Initialization into slot 0, Video Detected into
 * slot 2 and Video Lost into slot 3, leaving slot 1 untouched. A new sequence that would exceed 12
 * steps is written empty, and its message is added to the returned text.
 */
#include "engine/PowerSequenceConversion.h"

#include "engine/SequenceCommands.h"
#include "model/clsQYModuleProperties.h"

#include <vector>

namespace zr4 {

namespace {

constexpr int kSteps = 12;

struct Step {
    std::string action;
    std::string param;
};
using Steps = std::vector<Step>;

// The leading steps of a sequence of channel 0, up to its first empty action.
Steps ReadSequence(const clsQYModuleProperties& m, int sequence) {
    Steps steps;
    for (int i = 0; i < kSteps; ++i) {
        std::string action = SequenceAction(m, sequence, i);
        if (action.empty())
            break;
        steps.push_back({action, SequenceParam(m, sequence, i)});
    }
    return steps;
}

Steps Join(const Steps& a, const Steps& b) {
    Steps all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// The flat-field step is a FIELD action with an empty parameter.
const Step kFlatField{"FIELD", ""};

// Every slot past the new sequence's end is blanked, so no old step survives behind it.
void WriteSequence(clsQYModuleProperties& m, int sequence, const Steps& steps) {
    for (int i = 0; i < kSteps; ++i) {
        if (i < static_cast<int>(steps.size()))
            SetSequenceStep(m, sequence, i, steps[static_cast<std::size_t>(i)].action,
                            steps[static_cast<std::size_t>(i)].param);
        else
            SetSequenceStep(m, sequence, i, "", "");
    }
}

const char* const kProblems[4] = {
    "-The Board Initialization sequence cannot be converted.  There are too many steps in the Panel Power Up and Backlight Power Up Sequence.  Please manually edit the Board Initialization Sequence under 'Power Sequences'.\r\n",
    "-The Board Initialization sequence cannot be converted.  There are too many steps in the Panel Power Up Sequence and an additional Drive Flat Field step.  Please manually edit the Board Initialization Sequence under 'Power Sequences'.\r\n",
    "-The Video Detected sequence cannot be converted.  There are too many steps in the Panel Power Up Sequence and and Backlight Power Up Sequence.  Please manually edit the Video Detected Sequence under 'Power Sequences'.\r\n",
    "-The Video Lost sequence cannot be converted.  There are too many steps in the Panel Power Down Sequence and and Backlight Power Down Sequence.  Please manually edit the Video Lost Sequence under 'Power Sequences'.\r\n",
};

} // namespace

std::string ConvertPowerSequences(clsQYModuleProperties& m) {
    const Steps pu = ReadSequence(m, 0);
    const Steps pd = ReadSequence(m, 1);
    const Steps bu = ReadSequence(m, 2);
    const Steps bd = ReadSequence(m, 3);
    // Each source holds at most 12 steps, so a joined pair can reach 24, plus one flat-field step.
    const auto fits = [](const Steps& s) { return static_cast<int>(s.size()) <= kSteps; };

    Steps boardInit, videoDetected, videoLost;
    std::string problems;
    // A flag is set only by "1"; any other text (a file may hold one) counts as "0", so that
    // every configuration converts and none loses its sequences without a word.
    const std::string panel = m.PDPanel(0) == "1" ? "1" : "0";
    const std::string backlight = m.PDBacklight(0) == "1" ? "1" : "0";
    // With neither flag set, everything runs at board initialization and Video Detected stays
    // empty. For example, 7 panel-up steps plus 6 backlight-up steps plus flat field make 14; that
    // does not fit, so boardInit stays empty and message 0 is returned.
    if (panel == "0" && backlight == "0") {
        Steps all = Join(Join(pu, bu), {kFlatField});
        if (fits(all))
            boardInit = all;
        else
            problems += kProblems[0];
        videoLost = {kFlatField};
    } else if (panel == "1" && backlight == "0") {
        boardInit = bu;
        videoDetected = pu;
        videoLost = pd;
    } else if (panel == "0" && backlight == "1") {
        Steps init = Join(pu, {kFlatField});
        if (fits(init))
            boardInit = init;
        else
            problems += kProblems[1];
        videoDetected = bu;
        videoLost = bd;
        // The flat-field step is added only when there is room; with 12 backlight-down steps it is
        // left off and no message is added.
        if (bd.size() < kSteps)
            videoLost.push_back(kFlatField);
    } else if (panel == "1" && backlight == "1") {
        boardInit = {kFlatField};
        Steps detected = Join(pu, bu);
        if (fits(detected))
            videoDetected = detected;
        else
            problems += kProblems[2];
        Steps lost = Join(pd, bd);
        if (fits(lost))
            videoLost = lost;
        else
            problems += kProblems[3];
    }

    // The writes happen after all four reads, because slots 0, 2 and 3 are both read and
    // overwritten.
    WriteSequence(m, 0, boardInit);
    WriteSequence(m, 2, videoDetected);
    WriteSequence(m, 3, videoLost);
    return problems;
}

void ClearPowerSequences(clsQYModuleProperties& m) {
    // All 4 × 12 steps are emptied.
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < kSteps; ++i)
            SetSequenceStep(m, s, i, "", "");
    m.VideoActionValid(0, false);
}

} // namespace zr4
