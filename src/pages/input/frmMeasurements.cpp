/*
 * Runs the analog RGB timing check as a loop of measuring and adjusting the horizontal total.
 * Apply and Measure first stores the displayed timing into the current input, validates it and
 * applies it to the board. It then measures and shows the results. Fix rescales the
 * total-dependent values from one known value. Use stores the displays as the input timing, sets
 * the module's use-measured flag and closes. Where composite sync hides the vertical sync width,
 * the user types it, and an adjusted vertical total and frame rate follow. StoreMeasuredTiming is
 * the single place where displays become input settings, for both Apply and Use.
 */
#include "pages/input/frmMeasurements.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"
#include "pages/PageContract.h"
#include "pages/input/MeasurementDialogs.h"
#include "pages/input/frmFix.h"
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
#include <QScreen>
#include <QVBoxLayout>

namespace zr4 {

namespace {

const char* const kFourDecimals = "0.####";
// Shown under both the conditional group and the total-dependent group.
const char* const kBrightNote =
    "Input video with brightness greater than 25% gray must define the active area for these measurements to be accurate.";

// Notes wrap and can be selected with the mouse, but cannot be edited.
QLabel* Note(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The optional third column holds the adjusted value beside the measured one.
void Row(QGridLayout* grid, int row, const char* caption, QWidget* a, QWidget* b = nullptr) {
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(a, row, 1);
    if (b)
        grid->addWidget(b, row, 2);
}

} // namespace

frmMeasurements::frmMeasurements(QWidget* parent)
    : QDialog(parent ? parent : MainWindow()), win_(measure::MeasuringWindow()) {
    // The layout must exist before it can be fitted to its contents, and Form_Load then fills the
    // built widgets.
    BuildForm();
    FitToContents();
    Form_Load();
}

void frmMeasurements::FitToContents() {
    // The wrapped notes need more height the narrower the dialog is; the layout's own minimum
    // does not count that, and would squash the groups at the bottom (the horizontal total and
    // its buttons) to nothing. Open at the preferred width, no wider than the screen allows, and
    // never let the dialog become lower than its contents need at its narrowest.
    layout()->activate();
    const int narrowest = minimumSizeHint().width();
    // The minimum height is the height needed at the narrowest width, since wrapped notes grow
    // taller as the dialog narrows.
    setMinimumSize(narrowest, heightForWidth(narrowest));
    int width = sizeHint().width();
    if (const QScreen* s = screen())
        width = std::min(width, s->availableGeometry().width() * 9 / 10);
    // The narrowest width wins over the screen cap, so the dialog is never narrower than its
    // contents allow.
    width = std::max(width, narrowest);
    resize(width, std::max(heightForWidth(width), minimumHeight()));
}

int frmMeasurements::InputIndex() const {
    return CurrentInputIndex();
}

void frmMeasurements::BuildForm() {
    using measure::NewDisplay;
    setWindowTitle("Input Timing Sanity Check (Analog RGB)");

    rtbDisclaimer = Note(
        this,
        "This tool checks the input timing against the video that reaches the board.  The video must be at least 25% gray over its whole active area for every measurement to be right.  The measurements in the lower groups depend on the Horizontal Total that the board samples with; a few Apply and Measure / Fix steps bring them close to the source's real values.");

    auto* direct = new QGroupBox("Direct Measurements", this);
    auto* vertical = new QGroupBox("Vertical", direct);
    auto* vg = new QGridLayout(vertical);
    cwnVerticalTotal = NewDisplay(vertical, kFourDecimals);
    cwnVerticalTotalAdj = NewDisplay(vertical, kFourDecimals);
    // The "*" suffix points to the footnote added to this group below.
    cwnVerticalSyncPulseWidth = NewDisplay(vertical, "0.####\"*\"");
    // The adjusted sync width is the only editable value of the dialog; it is enabled only when a
    // measurement could not find the vertical sync width.
    cwnVerticalSyncPulseWidthAdj = NewNumEdit(vertical, {.maximum = 4096, .format = kFourDecimals});
    cwnFrameRate = NewDisplay(vertical, "0.##\" Hz\"");
    cwnFrameRateAdj = NewDisplay(vertical, "0.##\" Hz\"");
    lblVerticalSyncPolarity = new QLabel(vertical);
    lblScanType = new QLabel(vertical);
    vg->addWidget(new QLabel("Measured"), 0, 1);
    vg->addWidget(new QLabel("Adjusted"), 0, 2);
    Row(vg, 1, "Vertical Total (lines):", cwnVerticalTotal, cwnVerticalTotalAdj);
    Row(vg, 2, "Vertical Sync Pulse Width (lines):", cwnVerticalSyncPulseWidth, cwnVerticalSyncPulseWidthAdj);
    Row(vg, 3, "Frame Rate:", cwnFrameRate, cwnFrameRateAdj);
    Row(vg, 4, "Vertical Sync Polarity:", lblVerticalSyncPolarity);
    Row(vg, 5, "Scan Type:", lblScanType);
    RichTextBox1 = Note(
        vertical,
        "*Vert Sync Pulse Width can not be measured for some composite sync inputs.  If measured Vert Sync Pulse Width is 0 or 1, adjust manually for closest match to known frame rate.");
    vg->addWidget(RichTextBox1, 6, 0, 1, 3);

    auto* horizontal = new QGroupBox("Horizontal", direct);
    auto* hg = new QGridLayout(horizontal);
    cwnHorizontalPeriod = NewDisplay(horizontal, "0.##");
    cwnHorizontalSyncPulseWidth = NewDisplay(horizontal, "0.##");
    lblHorizontalSyncPolarity = new QLabel(horizontal);
    Row(hg, 0, "Horizontal Period (us):", cwnHorizontalPeriod);
    Row(hg, 1, "Horizontal Sync Pulse Width (us):", cwnHorizontalSyncPulseWidth);
    Row(hg, 2, "Horizontal Sync Polarity:", lblHorizontalSyncPolarity);
    hg->setRowStretch(3, 1); // the rows stay together at the top when the vertical group is higher
    auto* dl = new QHBoxLayout(direct);
    dl->addWidget(vertical);
    dl->addWidget(horizontal);

    // The conditional values on the left, the ones that depend on the horizontal total on the
    // right, with the total itself and its buttons below them.
    auto* conditional = new QGroupBox("Conditional Measurements", this);
    // This grid has no parent widget until it is added to the conditional group's row below.
    auto* left = new QGridLayout;
    cwnVerticalActiveStart = NewDisplay(conditional, "0.####\"+/-\"");
    cwnVerticalActive = NewDisplay(conditional, kFourDecimals);
    Row(left, 0, "Vertical Active Start (lines):", cwnVerticalActiveStart);
    Row(left, 1, "Vertical Active (lines):", cwnVerticalActive);
    left->addWidget(Note(conditional, kBrightNote), 2, 0, 1, 2);
    left->setRowStretch(3, 1);
    auto* dependent =
        new QGroupBox("Measurements that depend on the Horizontal Total parameter", conditional);
    auto* pg = new QGridLayout(dependent);
    cwnPixelClockFrequency = NewDisplay(dependent, "0.####\" MHz\"");
    cwnHorizontalSyncPulseWidthPixels = NewDisplay(dependent, kFourDecimals);
    cwnHorizontalActive = NewDisplay(dependent, kFourDecimals);
    cwnHorizontalActiveStart = NewDisplay(dependent, "0.####\"+/-\"");
    Row(pg, 0, "Pixel Clock Frequency (MHz):", cwnPixelClockFrequency);
    Row(pg, 1, "Horizontal Sync Pulse Width (pixels):", cwnHorizontalSyncPulseWidthPixels);
    Row(pg, 2, "Horizontal Active (pixels):", cwnHorizontalActive);
    Row(pg, 3, "Horizontal Active Start (pixels):", cwnHorizontalActiveStart);
    pg->addWidget(Note(dependent, kBrightNote), 4, 0, 1, 2);
    // The total and its two buttons are nested inside the dependent group, because every value in
    // that group is derived from this total.
    auto* total = new QGroupBox("Horizontal Total parameter", dependent);
    auto* tg = new QGridLayout(total);
    cwnProgrammedHorizontalTotal = NewDisplay(total, "0.####\" ppl\"");
    cmdFixH = new QPushButton("Fix", total);
    cmdApply = new QPushButton("Apply and Measure", total);
    Row(tg, 0, "Horizontal Total (pixels per line):", cwnProgrammedHorizontalTotal);
    auto* fixRow = new QHBoxLayout;
    fixRow->addWidget(cmdFixH);
    fixRow->addWidget(cmdApply);
    tg->addLayout(fixRow, 1, 1);
    rtbHTotalExplain = Note(
        total,
        "The pixel clock is derived from the Horizontal Total and the measured line rate, so the Horizontal Total must equal the real total pixels per line of the source.");
    tg->addWidget(rtbHTotalExplain, 2, 0, 1, 2);
    pg->addWidget(total, 5, 0, 1, 2);
    auto* cl = new QHBoxLayout(conditional);
    // The dependent group receives twice the stretch given to the left column.
    cl->addLayout(left, 1);
    cl->addWidget(dependent, 2);

    rtbWarn = Note(
        this,
        "Warning: input timing taken from these measurements, the Horizontal Total above all, usually needs fixing afterwards.");
    cmdUse = new QPushButton("Use Measurements for Input Timing parameters", this);
    cmdClose = new QPushButton("Close", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUse);
    buttons->addStretch();
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtbDisclaimer);
    layout->addWidget(direct);
    layout->addWidget(conditional);
    layout->addWidget(rtbWarn);
    layout->addLayout(buttons);
    KeepReturnInTheEdits(*this);

    // A double click or a held key measures once: its second press would apply what the first
    // one measured before the user has seen it.
    new ButtonGesture(cmdApply);
    connect(cmdApply, &QPushButton::clicked, this, &frmMeasurements::cmdApply_Click);
    connect(cmdFixH, &QPushButton::clicked, this, &frmMeasurements::cmdFixH_Click);
    connect(cmdUse, &QPushButton::clicked, this, &frmMeasurements::cmdUse_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Typing an adjusted sync width recomputes the adjusted total and the frame rate.
    connect(cwnVerticalSyncPulseWidthAdj, &CWNumEdit::ValueChanged, this,
            &frmMeasurements::cwnVerticalSyncPulseWidthAdj_ValueChanged);
}

void frmMeasurements::Form_Load() {
    // The Fix button takes the same colour that frmFix gives the values it rescales.
    QPalette p = cmdFixH->palette();
    p.setColor(QPalette::Button, measure::FixedColour());
    cmdFixH->setPalette(p);
    cmdFixH->setAutoFillBackground(true);
    // The total starts at the input's current setting, before any measurement has been made.
    cwnProgrammedHorizontalTotal->SetValue(Val(win_->Moduleinfo.InputHTotal(InputIndex())));
    cwnVerticalSyncPulseWidthAdj->setEnabled(false);
    // Cleared on every opening, so only a Use during this opening makes the page take the measured
    // timing.
    win_->Moduleinfo.UseMeasuredValues(false);
    // Fix and Use stay disabled until ShowMeasurement has filled the displays.
    cmdFixH->setEnabled(false);
    cmdUse->setEnabled(false);
}

void frmMeasurements::cmdApply_Click() {
    try {
        const int s = InputIndex();
        const int channel = ProgramState().CurrentChannel;
        // While the vertical total still reads 0, nothing has been measured, so the press only
        // measures; later presses first store and apply the displayed timing.
        if (cwnVerticalTotal->Value() != 0) {
            StoreMeasuredTiming();
            // A non-empty message stops the press before anything is applied or measured; the
            // stored values stay in the module.
            const std::string text = win_->Moduleinfo.ValidateInputSetup(s);
            if (!text.empty()) {
                UI().MsgBox(QString::fromStdString(text));
                return;
            }
            win_->SyncedWithBox(channel, false);
            // The measurement follows whether or not the apply succeeded; it reports its own
            // failures. An apply that leaves no open port (a line lost on the way, whose one box
            // has been shown) ends here: there is no board to measure.
            if (!win_->ApplyCommands(channel) && !win_->Link().PortOpen())
                return;
        }
        // Measures using the input index read at the start of the press.
        if (measure::Measure(*win_, s))
            ShowMeasurement();
    } catch (const ZrError& e) {
        EndWithPageError(e);
    }
}

void frmMeasurements::ShowMeasurement() {
    const clsQYModuleProperties& m = win_->Moduleinfo;
    const int s = InputIndex();
    measure::ShowVerticalMeasurements(
        m, s, {cwnVerticalTotal, cwnFrameRate, cwnVerticalActive, cwnVerticalActiveStart, lblScanType},
        false);

    cwnHorizontalPeriod->SetValue(CDbl(m.MeasLineTime(s)));

    // Composite sync may hide the vertical sync width: the user then enters it.
    if (CDbl(m.MeasVSyncPulseWidth(s)) < 2 && m.InputADCSync(s) != "DSS") {
        cwnVerticalSyncPulseWidthAdj->setEnabled(true);
        cwnVerticalTotalAdj->SetValue(cwnVerticalTotal->Value() + cwnVerticalSyncPulseWidthAdj->Value());
    } else {
        cwnVerticalSyncPulseWidthAdj->setEnabled(false);
        // Otherwise the measured width is copied into the locked edit, and the adjusted total
        // equals the measured one.
        cwnVerticalSyncPulseWidthAdj->SetValue(CDbl(m.MeasVSyncPulseWidth(s)));
        cwnVerticalTotalAdj->SetValue(cwnVerticalTotal->Value());
    }

    cwnVerticalSyncPulseWidth->SetValue(CDbl(m.MeasVSyncPulseWidth(s)));
    lblVerticalSyncPolarity->setText(measure::PolarityText(m.MeasVPolarity(s)));
    cwnHorizontalSyncPulseWidth->SetValue(CDbl(m.MeasHSyncPulseWidth(s)));
    lblHorizontalSyncPolarity->setText(measure::PolarityText(m.MeasHPolarity(s)));
    // Set before ShowPixelMeasurements, which also receives this display among its targets.
    cwnProgrammedHorizontalTotal->SetValue(CDbl(m.MeasHorizontalTotal(s)));
    // Must follow the updates to the period and the adjusted total, since the adjusted frame rate
    // is computed from both.
    UpdateAdjustedFrameRate();

    measure::ShowPixelMeasurements(m, s,
                                   {cwnPixelClockFrequency, cwnHorizontalSyncPulseWidth,
                                    cwnHorizontalSyncPulseWidthPixels, cwnHorizontalActive,
                                    cwnHorizontalActiveStart, cwnProgrammedHorizontalTotal});
    cmdFixH->setEnabled(true);
    cmdUse->setEnabled(true);
}

void frmMeasurements::UpdateAdjustedFrameRate() {
    // Microseconds a line times lines a frame is the frame period.
    const double period = cwnHorizontalPeriod->Value() * cwnVerticalTotalAdj->Value();
    // Either factor at 0 would make the period 0, so the rate is shown as 0 instead; for example,
    // 20.68 µs × 806 lines = 16668 µs, which is about 59.99 Hz.
    if (cwnVerticalTotalAdj->Value() != 0 && cwnHorizontalPeriod->Value() != 0)
        cwnFrameRateAdj->SetValue(1000000.0 / period);
    else
        cwnFrameRateAdj->SetValue(0);
}

void frmMeasurements::cwnVerticalSyncPulseWidthAdj_ValueChanged() {
    try {
        // No measurement yet, so there is no measured total for the typed width to be added to.
        if (cwnVerticalTotal->Value() == 0)
            return;
        cwnVerticalTotalAdj->SetValue(cwnVerticalTotal->Value() + cwnVerticalSyncPulseWidthAdj->Value());
        UpdateAdjustedFrameRate();
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void frmMeasurements::cmdFixH_Click() {
    // Modal, with this dialog as its parent; its OK writes straight into this dialog's displays.
    frmFix fix(this);
    fix.exec();
}

// Writes every input setting directly from the displays, using the adjusted vertical total and
// sync width. It resets the alignment, size and ADC phase adjustments. It does not close the
// dialog, because Apply and Measure calls it too.
void frmMeasurements::StoreMeasuredTiming() {
    clsQYModuleProperties& m = win_->Moduleinfo;
    const int s = InputIndex();
    const auto polarity = [](const QLabel* l) {
        // Unlike the DVI dialog, a label that reads neither word stores an empty polarity.
        return std::string(l->text() == "Positive" ? "1" : l->text() == "Negative" ? "0" : "");
    };
    const double syncWidth = cwnVerticalSyncPulseWidthAdj->Value();
    // The active start counts the sync pulse and one more line before the porch, so a start of 38
    // with a 3-line sync gives a back porch of 34.
    const double backPorch = cwnVerticalActiveStart->Value() - syncWidth - 1;
    m.AdjHAlign(s, "0");
    m.AdjVAlign(s, "0");
    m.AdjVSize(s, "1");
    m.AdjADCPhase(s, "0");
    m.InputVTotal(s, NumText(cwnVerticalTotalAdj->Value()));
    m.InputVActive(s, NumText(cwnVerticalActive->Value()));
    m.InputVPulseWidth(s, NumText(syncWidth));
    m.InputVBackPorchOdd(s, NumText(backPorch));
    // Both fields get the same back porch, because the board measured a single active start.
    m.InputVBackPorchEven(s, NumText(backPorch));
    m.InputOddOffset(s, "0");
    m.InputVPolarity(s, polarity(lblVerticalSyncPolarity));
    m.InputHTotal(s, NumText(cwnProgrammedHorizontalTotal->Value()));
    m.InputHActive(s, NumText(cwnHorizontalActive->Value()));
    m.InputHPulseWidth(s, NumText(cwnHorizontalSyncPulseWidthPixels->Value()));
    m.InputHBackPorch(
        s, NumText(cwnHorizontalActiveStart->Value() - cwnHorizontalSyncPulseWidthPixels->Value() - 1));
    m.InputHPolarity(s, polarity(lblHorizontalSyncPolarity));
    m.InputLineTime(s, NumText(cwnHorizontalPeriod->Value()));
    m.InputPixelClock(s, NumText(cwnPixelClockFrequency->Value()));
    // Interlaced video measured here is de-interlaced with the static mesh.
    if (lblScanType->text() == "Interlaced")
        m.InputType(s, "INT_STATIC");
    else if (lblScanType->text() == "Progressive")
        m.InputType(s, "PROG");
}

void frmMeasurements::cmdUse_Click() {
    try {
        // If storing throws, the flag stays false and the dialog stays open, showing the error.
        StoreMeasuredTiming();
        win_->Moduleinfo.UseMeasuredValues(true);
        accept();
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

} // namespace zr4
