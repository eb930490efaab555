#pragma once

#include <QColor>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace zr4 {

// The input timing measurement dialogs live apart from the input setup page. The program
// registers how to show them; the page shows the one for its source modally and, once it has
// closed, reads the module's UseMeasuredValues to decide whether to take over the timing.
enum class MeasurementKind {
    AnalogRgb,   // the page's source is "Analog RGB"
    DigitalVideo // any other source (in use: TMDS)
};

using MeasurementDialogRunner = std::function<void(MeasurementKind kind)>;

// An empty runner (the default) means the dialogs are not part of this build: the page's
// measurement button then does nothing.
void SetMeasurementDialogRunner(MeasurementDialogRunner runner);
const MeasurementDialogRunner& MeasurementDialogs();

class clsQYModuleProperties;
class CWNumEdit;
class frmZR4ModuleWizard;

// The input timing measurement dialog for the input setup page's "Input Timing Sanity Check":
// the analog one for the "Analog RGB" source, the TMDS and video one otherwise.
std::unique_ptr<QDialog> CreateMeasurementDialog(bool analogRgb);

// The runner the program installs: shows the dialog of that kind modally.
void ShowMeasurementDialog(MeasurementKind kind);

namespace measure {

// Background of the values that the Fix dialog corrected, and of the Fix button.
inline QColor FixedColour() {
    return QColor(192, 192, 255);
}
// Background of the values as measured (the system's button face).
QColor MeasuredColour();

void SetBackColour(CWNumEdit* edit, const QColor& colour);
QColor BackColour(const CWNumEdit* edit);

// A read-only numeric display under a display format.
CWNumEdit* NewDisplay(QWidget* parent, const QString& format);

// VB's conversion of a text to a truth value: "True"/"False" or any number (non-zero true);
// anything else is a type mismatch.
bool TextToBool(const std::string& text);

// Parses a board line whose values belong to one input into input `index` of the module. The
// command engine stores every input's reply in input A of channel 0; for another input the
// line goes through a scratch module and its values are moved to the input they belong to.
void ParseForInput(const std::string& line, clsQYModuleProperties& module, int index);

// The connection window a measurement dialog measures with; without one the dialog cannot open
// (error 340).
frmZR4ModuleWizard* MeasuringWindow();

// Asks the board for the measurement of its current input and stores the reply into input
// `index` of the window's module. False when the board gave no answer (the exchange has said so).
bool Measure(frmZR4ModuleWizard& w, int index);

// "Positive" or "Negative" for a measured sync polarity.
QString PolarityText(const std::string& measured);

// The displays both dialogs show the vertical side of a measurement in.
struct VerticalDisplays {
    CWNumEdit* VerticalTotal;
    CWNumEdit* FrameRate;
    CWNumEdit* VerticalActive;
    CWNumEdit* VerticalActiveStart;
    QLabel* ScanType;
};

// Shows the vertical totals, the frame rate and the scan type of input `index`. An interlaced
// measurement counts fields and the dialogs show frames: lines doubled, the rate halved.
// doubleActiveStart: whether the active start is shown in frame lines too (the TMDS dialog); the
// analog dialog keeps it in field lines, as the back porch it stores from it wants.
void ShowVerticalMeasurements(const clsQYModuleProperties& m, int index, const VerticalDisplays& d,
                              bool doubleActiveStart);

// The displays both dialogs show the pixel side of a measurement in.
struct PixelDisplays {
    CWNumEdit* PixelClockFrequency;
    CWNumEdit* HorizontalSyncPulseWidth; // microseconds, already shown
    CWNumEdit* HorizontalSyncPulseWidthPixels;
    CWNumEdit* HorizontalActive;
    CWNumEdit* HorizontalActiveStart;
    CWNumEdit* ProgrammedHorizontalTotal; // only coloured: the dialogs set it at their own moment
};

// Shows the pixel clock, the sync width in pixels and the horizontal active area of input
// `index`, and marks the pixel-based values as measured.
void ShowPixelMeasurements(const clsQYModuleProperties& m, int index, const PixelDisplays& d);

} // namespace measure
} // namespace zr4
