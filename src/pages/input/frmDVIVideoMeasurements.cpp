/*
 * Measures the timing of a TMDS or video input through the board and can hand those measurements
 * to the page's input timing. The constructor builds read-only displays laid out in the same
 * groups as the analog dialog and clears the module's use-measured flag. A Measure press fills the
 * displays from the module's measured values and enables Use. A Use press turns the displays into
 * one input capture line, parses it into the current input's settings, closes the dialog and sets
 * the use-measured flag. Unlike the analog dialog, Measure sends nothing to the board; it only
 * reads.
 */
#include "pages/input/frmDVIVideoMeasurements.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"
#include "pages/PageContract.h"
#include "pages/input/MeasurementDialogs.h"
#include "platform/ButtonGesture.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr4 {

namespace {

// A display format showing up to four decimals.
const char* const kFourDecimals = "0.####";

// Places a caption in column 0 and its widget in column 1 of the same grid row.
void Row(QGridLayout* grid, int row, const char* caption, QWidget* w) {
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(w, row, 1);
}

} // namespace

// With no parent given, the dialog hangs off the main window; win_ is a guarded pointer to the
// measuring window, whose Moduleinfo holds both measured and input values.
frmDVIVideoMeasurements::frmDVIVideoMeasurements(QWidget* parent)
    : QDialog(parent ? parent : MainWindow()), win_(measure::MeasuringWindow()) {
    BuildForm();
    // Only a Use in this opening may make the page take the module's timing over.
    win_->Moduleinfo.UseMeasuredValues(false);
}

// Asks for the current input every time instead of caching it, so each step works on whatever
// input is current when it runs.
int frmDVIVideoMeasurements::InputIndex() const {
    return CurrentInputIndex();
}

void frmDVIVideoMeasurements::BuildForm() {
    using measure::NewDisplay;
    setWindowTitle("Input Timing Sanity Check  (TMDS & Video)");
    rtbDisclaimer = new QLabel(
        "This tool checks the input timing against the video that reaches the board.  The video must be at least 25% gray over its whole active area, and the input timing must already be close to the source's for the measurements to be valid.  The measurements may then be used as the input timing.",
        this);
    rtbDisclaimer->setWordWrap(true);

    auto* direct = new QGroupBox("Direct Measurements", this);
    auto* vertical = new QGroupBox("Vertical", direct);
    auto* vg = new QGridLayout(vertical);
    // Direct measurements are read-only displays; the quoted part of a format, as in the "+/-" or
    // " MHz" displays below, is text shown after the number.
    cwnVerticalTotal = NewDisplay(vertical, kFourDecimals);
    cwnVerticalSyncPulseWidth = NewDisplay(vertical, kFourDecimals);
    lblVerticalSyncPolarity = new QLabel(vertical);
    lblScanType = new QLabel(vertical);
    Row(vg, 0, "Vertical Total (lines):", cwnVerticalTotal);
    Row(vg, 1, "Vertical Sync Pulse Width (lines):", cwnVerticalSyncPulseWidth);
    Row(vg, 2, "Vertical Sync Polarity:", lblVerticalSyncPolarity);
    Row(vg, 3, "Scan Type:", lblScanType);
    auto* horizontal = new QGroupBox("Horizontal", direct);
    auto* hg = new QGridLayout(horizontal);
    cwnHorizontalTotal = NewDisplay(horizontal, "0.##");
    cwnHorizontalSyncPulseWidth = NewDisplay(horizontal, "0.##");
    // This display holds the pixels per line; it is set from the measured total and then handed to
    // ShowPixelMeasurements as well.
    cwnProgrammedHorizontalTotal = NewDisplay(horizontal, "0.####\"+/-\"");
    cwnHorizontalSyncPulseWidthPixels = NewDisplay(horizontal, kFourDecimals);
    lblHorizontalSyncPolarity = new QLabel(horizontal);
    Row(hg, 0, "Horizontal Period (us):", cwnHorizontalTotal);
    Row(hg, 1, "Horizontal Sync Pulse Width (us):", cwnHorizontalSyncPulseWidth);
    Row(hg, 2, "Horizontal Total (pixels per line):", cwnProgrammedHorizontalTotal);
    Row(hg, 3, "Horizontal Sync Pulse Width (pixels):", cwnHorizontalSyncPulseWidthPixels);
    Row(hg, 4, "Horizontal Sync Polarity:", lblHorizontalSyncPolarity);
    // Frame rate and pixel clock sit on the group's second row, under the vertical and horizontal
    // sub-groups, each of which spans two columns.
    cwnFrameRate = NewDisplay(direct, "0.#\" Hz\"");
    cwnPixelClockFrequency = NewDisplay(direct, "0.####\" MHz\"");
    auto* dg = new QGridLayout(direct);
    dg->addWidget(vertical, 0, 0, 1, 2);
    dg->addWidget(horizontal, 0, 2, 1, 2);
    dg->addWidget(new QLabel("Frame Rate:"), 1, 0);
    dg->addWidget(cwnFrameRate, 1, 1);
    dg->addWidget(new QLabel("Pixel Clock Frequency (MHz):"), 1, 2);
    dg->addWidget(cwnPixelClockFrequency, 1, 3);

    auto* conditional = new QGroupBox("Conditional Measurements", this);
    auto* cg = new QGridLayout(conditional);
    cwnVerticalActive = NewDisplay(conditional, kFourDecimals);
    cwnVerticalActiveStart = NewDisplay(conditional, "0.####\"+/-\"");
    cwnHorizontalActive = NewDisplay(conditional, kFourDecimals);
    cwnHorizontalActiveStart = NewDisplay(conditional, "0.####\"+/-\"");
    Row(cg, 0, "Vertical Active (lines):", cwnVerticalActive);
    Row(cg, 1, "Vertical Active Start (lines):", cwnVerticalActiveStart);
    Row(cg, 2, "Horizontal Active (pixels):", cwnHorizontalActive);
    Row(cg, 3, "Horizontal Active Start (pixels):", cwnHorizontalActiveStart);
    auto* note = new QLabel(
        "Input video with brightness greater than 25% gray must define the active area for these measurements to be accurate.",
        conditional);
    note->setWordWrap(true);
    cg->addWidget(note, 4, 0, 1, 2);

    // Named like the analog dialog's Apply button, but here it only measures.
    cmdApply = new QPushButton("Measure", this);
    cmdUse = new QPushButton("Use Measurements for Input Timing parameters", this);
    cmdClose = new QPushButton("Close", this);
    // Use stays disabled until ShowMeasurement has filled the displays, so an empty form can never
    // be stored as input timing.
    cmdUse->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdUse);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtbDisclaimer);
    layout->addWidget(direct);
    layout->addWidget(conditional);
    layout->addLayout(buttons);
    KeepReturnInTheEdits(*this);

    // A double click or a held key measures once, as on the analog dialog.
    new ButtonGesture(cmdApply);
    connect(cmdApply, &QPushButton::clicked, this, &frmDVIVideoMeasurements::cmdApply_Click);
    connect(cmdUse, &QPushButton::clicked, this, &frmDVIVideoMeasurements::cmdUse_Click);
    // Close rejects the dialog, which leaves the use-measured flag false as the constructor set
    // it.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDVIVideoMeasurements::cmdApply_Click() {
    try {
        // Measure returns false when there is nothing to show, and the displays then keep their
        // previous values.
        if (measure::Measure(*win_, InputIndex()))
            ShowMeasurement();
    } catch (const ZrError& e) {
        // Errors while measuring end through EndWithPageError, while errors in Use go to
        // ShowPageError.
        EndWithPageError(e);
    }
}

void frmDVIVideoMeasurements::ShowMeasurement() {
    const clsQYModuleProperties& m = win_->Moduleinfo;
    const int s = InputIndex();
    measure::ShowVerticalMeasurements(
        m, s, {cwnVerticalTotal, cwnFrameRate, cwnVerticalActive, cwnVerticalActiveStart, lblScanType}, true);
    cwnVerticalSyncPulseWidth->SetValue(CDbl(m.MeasVSyncPulseWidth(s)));
    lblVerticalSyncPolarity->setText(measure::PolarityText(m.MeasVPolarity(s)));
    // cwnHorizontalTotal holds the measured line time in microseconds, not a pixel count.
    cwnHorizontalTotal->SetValue(CDbl(m.MeasLineTime(s)));
    cwnHorizontalSyncPulseWidth->SetValue(CDbl(m.MeasHSyncPulseWidth(s)));
    lblHorizontalSyncPolarity->setText(measure::PolarityText(m.MeasHPolarity(s)));
    cwnProgrammedHorizontalTotal->SetValue(CDbl(m.MeasHorizontalTotal(s)));
    // Runs after the programmed total has been set from the measurement, and receives that same
    // display among its targets.
    measure::ShowPixelMeasurements(m, s,
                                   {cwnPixelClockFrequency, cwnHorizontalSyncPulseWidth,
                                    cwnHorizontalSyncPulseWidthPixels, cwnHorizontalActive,
                                    cwnHorizontalActiveStart, cwnProgrammedHorizontalTotal});
    cmdUse->setEnabled(true);
}

// Builds one "ZR4 ICA=" line from the displays and hands it to ParseForInput, so the measured
// timing passes through the same parsing path as any other capture line. It then patches the
// values that the line does not carry.
void frmDVIVideoMeasurements::StoreMeasuredTiming() {
    clsQYModuleProperties& m = win_->Moduleinfo;
    const int s = InputIndex();
    // Only the label text "Positive" gives "1"; "Negative", an empty label or any other text gives
    // "0".
    const auto word = [](const QLabel* l) { return std::string(l->text() == "Positive" ? "1" : "0"); };
    // The display shows an interlaced start in frame lines; the capture line takes the measured
    // field start, as the analog dialog stores it, so that the back porch is a field value too.
    const double verticalStart = lblScanType->text() == "Interlaced" ? cwnVerticalActiveStart->Value() / 2
                                                                     : cwnVerticalActiveStart->Value();
    // Field order: H active, H total, H active start, H sync width in pixels, line time in
    // microseconds, V active, V total, V active start, V sync width, H polarity word, V polarity
    // word, then the input's current source kept unchanged.
    const std::string line =
        "ZR4 ICA=" + NumText(cwnHorizontalActive->Value()) + " " +
        NumText(cwnProgrammedHorizontalTotal->Value()) + " " + NumText(cwnHorizontalActiveStart->Value()) +
        " " + NumText(cwnHorizontalSyncPulseWidthPixels->Value()) + " " +
        NumText(cwnHorizontalTotal->Value()) + " " + NumText(cwnVerticalActive->Value()) + " " +
        NumText(cwnVerticalTotal->Value()) + " " + NumText(verticalStart) + " " +
        NumText(cwnVerticalSyncPulseWidth->Value()) + " " + word(lblHorizontalSyncPolarity) + " " +
        word(lblVerticalSyncPolarity) + " " + m.InputSource(s);
    // The type is set before parsing, and a scan type label that reads neither word leaves the
    // input's type as it was.
    if (lblScanType->text() == "Interlaced")
        m.InputType(s, "INT_STATIC");
    else if (lblScanType->text() == "Progressive")
        m.InputType(s, "PROG");
    measure::ParseForInput(line, m, s);
    // The line has no even-field back porch; the board measured one start for both fields, so the
    // even field takes the same back porch, as the analog dialog stores it (an earlier timing's
    // even value would otherwise come back as this signal's).
    m.InputVBackPorchEven(s, m.InputVBackPorchOdd(s));
    // The odd-field offset is reset to zero along with the patched back porch.
    m.InputOddOffset(s, "0");
    // Nor does it carry the pixel clock: the measured one goes with the measured line time, as
    // the analog dialog stores it, so that the page takes no earlier timing's clock for it.
    m.InputPixelClock(s, NumText(cwnPixelClockFrequency->Value()));
    // Closes the dialog only after every value is stored; if anything above throws, the dialog
    // stays open and the caller never sets the use-measured flag.
    accept();
}

void frmDVIVideoMeasurements::cmdUse_Click() {
    try {
        StoreMeasuredTiming();
        // Set only after a store that did not throw, which is how the page learns that it should
        // take the module's timing over.
        win_->Moduleinfo.UseMeasuredValues(true);
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

} // namespace zr4
