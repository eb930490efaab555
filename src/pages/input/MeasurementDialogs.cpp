/*
 * Holds the registered measurement dialog runner, builds the analog or TMDS measurement dialog,
 * and supplies helpers the two dialogs share. A dialog gets its connection window from
 * MeasuringWindow and calls Measure to fetch the board's reply and store it into one input of the
 * module. It then shows that input's values with ShowVerticalMeasurements and
 * ShowPixelMeasurements, which also mark measured displays by colour.
 */
#include "pages/input/MeasurementDialogs.h"
#include "pages/input/MeasurementReplies.h"

namespace zr4 {

namespace {
// A function-local static is built on first use, and the same instance serves both the setter and
// the getter.
MeasurementDialogRunner& Runner() {
    static MeasurementDialogRunner runner;
    return runner;
}
} // namespace

void SetMeasurementDialogRunner(MeasurementDialogRunner runner) {
    // Replaces any earlier runner; an empty function brings back the state in which the
    // measurement button does nothing.
    Runner() = std::move(runner);
}

const MeasurementDialogRunner& MeasurementDialogs() {
    return Runner();
}

} // namespace zr4

#include "base/VbCompat.h"
#include "engine/ParseReply.h"
#include "model/clsQYModuleProperties.h"
#include "pages/input/frmDVIVideoMeasurements.h"
#include "pages/input/frmMeasurements.h"
#include "platform/InstrumentControls.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace zr4 {

std::unique_ptr<QDialog> CreateMeasurementDialog(bool analogRgb) {
    if (analogRgb)
        return std::make_unique<frmMeasurements>();
    return std::make_unique<frmDVIVideoMeasurements>();
}

void ShowMeasurementDialog(MeasurementKind kind) {
    if (auto dialog = CreateMeasurementDialog(kind == MeasurementKind::AnalogRgb))
        dialog->exec();
}

namespace measure {

QColor MeasuredColour() {
    return QApplication::palette().color(QPalette::Button);
}

void SetBackColour(CWNumEdit* edit, const QColor& colour) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    edit->setPalette(p);
}

QColor BackColour(const CWNumEdit* edit) {
    return edit->palette().color(QPalette::Base);
}

CWNumEdit* NewDisplay(QWidget* parent, const QString& format) {
    // Room for any 32-bit count the board measures and what is derived from it.
    auto* e = NewNumEdit(parent, {.minimum = -1e10, .maximum = 1e10, .format = format});
    // Read-only and without step buttons, so a measured value can be looked at but not edited.
    e->setReadOnly(true);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return e;
}

frmZR4ModuleWizard* MeasuringWindow() {
    // ActiveConnection is asked only when a main window exists; if either is null, the ZrError
    // below is thrown.
    frmZR4ModuleWizard* w = MainWindow() ? MainWindow()->ActiveConnection() : nullptr;
    if (!w)
        throw ZrError(ErrNoControlElement, "There is no connection window to measure with.");
    return w;
}

bool Measure(frmZR4ModuleWizard& w, int index) {
    std::string reply;
    // A failed exchange returns before parsing, so the module is left untouched.
    if (!w.SendCommand("ZR4 MEAS2?", reply))
        return false;
    // The prefix is prepended so that ParseForInput sees a full assignment line rather than the
    // bare reply.
    ParseForInput("ZR4 MEAS2=" + reply, w.Moduleinfo, index);
    return true;
}

QString PolarityText(const std::string& measured) {
    return TextToBool(measured) ? "Positive" : "Negative";
}

void ShowVerticalMeasurements(const clsQYModuleProperties& m, int index, const VerticalDisplays& d,
                              bool doubleActiveStart) {
    d.VerticalTotal->SetValue(CDbl(m.MeasVTotal(index)));
    d.FrameRate->SetValue(m.MeasFrameRate(index) == "+I" ? 0 : CDbl(m.MeasFrameRate(index)));
    d.VerticalActive->SetValue(CDbl(m.MeasVactive(index)));
    d.VerticalActiveStart->SetValue(CDbl(m.MeasVActiveStart(index)));
    if (m.MeasScanType(index).empty()) {
        d.ScanType->setText("");
    } else if (TextToBool(m.MeasScanType(index))) {
        d.ScanType->setText("Interlaced");
        // For example, 262 field lines show as 524 frame lines, and a 59.94 field rate shows as
        // 29.97 below.
        d.VerticalTotal->SetValue(d.VerticalTotal->Value() * 2);
        d.VerticalActive->SetValue(d.VerticalActive->Value() * 2);
        if (doubleActiveStart)
            d.VerticalActiveStart->SetValue(d.VerticalActiveStart->Value() * 2);
        d.FrameRate->SetValue(d.FrameRate->Value() / 2);
    } else {
        d.ScanType->setText("Progressive");
    }
}

void ShowPixelMeasurements(const clsQYModuleProperties& m, int index, const PixelDisplays& d) {
    d.PixelClockFrequency->SetValue(CDbl(m.MeasPixelClock(index)));
    // CInt makes the product a whole number; for example, 25 times 3.8 gives 95 pixels.
    d.HorizontalSyncPulseWidthPixels->SetValue(
        CInt(CDbl(m.MeasPixelClock(index)) * d.HorizontalSyncPulseWidth->Value()));
    d.HorizontalActive->SetValue(CDbl(m.MeasHActive(index)));
    d.HorizontalActiveStart->SetValue(CDbl(m.MeasHActiveStart(index)));
    // ProgrammedHorizontalTotal is only recoloured here; its value is set by the dialogs.
    for (CWNumEdit* e : {d.ProgrammedHorizontalTotal, d.PixelClockFrequency, d.HorizontalSyncPulseWidthPixels,
                         d.HorizontalActive, d.HorizontalActiveStart})
        SetBackColour(e, MeasuredColour());
}

} // namespace measure
} // namespace zr4
