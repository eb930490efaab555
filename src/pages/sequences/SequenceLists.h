#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace zr4 {

// One step of a power sequence. On the power sequences page and in the step editor both fields
// hold the texts the user sees ("Delay", "100 msec"); the module keeps keywords ("DELAY", "100").
struct SequenceStep {
    QString Action;
    QString Param;
};

// The longest sequence the board runs.
constexpr int kMaxSequenceSteps = 12;

// The working lists of the four sequence kinds of the current channel, the step editor's working
// copy and the kind it edits. They live as long as the program; the power sequences page fills
// them when it loads and writes them back when it stores its settings.
struct SequenceWork {
    std::int16_t SeqStepCount[4] = {0, 0, 0, 0};
    std::vector<SequenceStep> SeqSteps[4] = {
        {SequenceStep{}}, {SequenceStep{}}, {SequenceStep{}}, {SequenceStep{}}};
    std::int16_t EditStepCount = 0;
    std::vector<SequenceStep> EditSteps{SequenceStep{}};
    std::int16_t SequenceKind = 0;
    // Set by the on-screen-display dialog when OK stored changed values; the page clears it.
    bool OSDChanged = false;
    // The page's flat-field colour, handed to the on-screen-display dialog for its rasters.
    std::int16_t PreviewFieldRed = 0;
    std::int16_t PreviewFieldGreen = 0;
    std::int16_t PreviewFieldBlue = 0;
};

SequenceWork& Sequences();
void ResetSequences();

// The name of a sequence kind (0 to 3) in the board style of a window (ZR4board 1: firmware
// before 6.0; any other value: 6.0 and later).
QString SequenceKindName(int kind, int zr4board);

// One field of a step between its keyword and its display form. Texts that are not words of the
// vocabulary pass unchanged; DisplayToKeyword also drops a unit (" msec", " sec") after a number.
QString KeywordToDisplay(const QString& text);
QString DisplayToKeyword(const QString& text);

// The list box text of step i: "1.  Delay 100 msec".
QString SequenceItemText(int i, const SequenceStep& step);

// A colour as the windowing system packs it: red + 256 x green + 65536 x blue.
std::int32_t PackedColour(double red, double green, double blue);

} // namespace zr4
