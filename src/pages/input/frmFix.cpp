/*
 * Rescales the analog measurement dialog's horizontal values from one value the user knows: the
 * horizontal total, the pixel clock or the horizontal active. The dialog copies the current
 * displays into three edits and shows only the one whose option is checked. On OK, the ratio of
 * the known value to the displayed value scales the dependent displays in place, and the sync
 * width in pixels is recomputed from the pixel clock. The dialog then tints every changed display.
 * Because the values are written straight into the parent's widgets, a later Use or Apply and
 * Measure stores the fixed values.
 */
#include "pages/input/frmFix.h"

#include "base/VbCompat.h"
#include "pages/input/MeasurementDialogs.h"
#include "pages/input/frmMeasurements.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zr4 {

namespace {

// The value the user knows, up to four decimals.
NumEditSpec KnownValue(double maximum) {
    // Only the maximum and the display format are given; every other field keeps its default.
    return {.maximum = maximum, .format = "0.####"};
}

} // namespace

// meas_ is the parent measurement dialog, and its displays are both read and written by this one;
// it is not owned here.
frmFix::frmFix(frmMeasurements* measurements) : QDialog(measurements), meas_(measurements) {
    setWindowTitle("Fix Measurements");
    Option1[0] = new QRadioButton("Horizontal Total (pixels):", this);
    Option1[1] = new QRadioButton("Pixel Clock Frequency (MHz):", this);
    Option1[2] = new QRadioButton("Horizontal Active (pixels):", this);
    // The totals and the active width accept up to 4096 pixels, and the pixel clock up to 165 MHz.
    cwnHorizontalTotal = NewNumEdit(this, KnownValue(4096));
    cwnPixelClockFrequency = NewNumEdit(this, KnownValue(165));
    cwnHorizontalActive = NewNumEdit(this, KnownValue(4096));
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    cmdOk = new QPushButton("OK", this);
    // Return takes a typed known value; only a press on OK rescales the measurements.
    KeepReturnInTheEdits(*this);

    auto* grid = new QGridLayout;
    // Listed in the same index order as Option1, so option i shows edit i.
    CWNumEdit* edits[3] = {cwnHorizontalTotal, cwnPixelClockFrequency, cwnHorizontalActive};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(Option1[i], i, 0);
        grid->addWidget(edits[i], i, 1);
        // Toggling also fires for the button being unchecked; only the newly checked one switches
        // which edit is visible.
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Option1_Click(i);
        });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addWidget(cmdOk, 0, Qt::AlignRight);
    connect(cmdOk, &QPushButton::clicked, this, &frmFix::cmdOk_Click);
    // Runs last, once all three edits and all three options exist.
    Form_Load();
}

void frmFix::Form_Load() {
    // Each edit starts at the value now shown in the measurement dialog, so pressing OK without a
    // change gives a ratio of 1.
    cwnHorizontalTotal->SetValue(meas_->cwnProgrammedHorizontalTotal->Value());
    cwnPixelClockFrequency->SetValue(meas_->cwnPixelClockFrequency->Value());
    cwnHorizontalActive->SetValue(meas_->cwnHorizontalActive->Value());
    cwnHorizontalTotal->hide();
    cwnPixelClockFrequency->hide();
    cwnHorizontalActive->hide();
    Option1[0]->setChecked(false);
    Option1[1]->setChecked(false);
    // If option 2 is already checked, setChecked(true) would emit no toggled signal, so its edit
    // is shown directly; otherwise checking it goes through the toggled slot.
    if (Option1[2]->isChecked())
        Option1_Click(2);
    else
        Option1[2]->setChecked(true);
    Label1->setText(
        "If you know the correct value for one of these parameters then you may enter it here.\r\n\r\nThe Horizontal Total and the measurements that depend on it will be adjusted according to the adjustment made to this parameter.\r\n\r\nPress OK to adjust the measurements based on this known value.");
}

void frmFix::Option1_Click(int Index) {
    cwnHorizontalTotal->setVisible(Index == 0);
    cwnPixelClockFrequency->setVisible(Index == 1);
    cwnHorizontalActive->setVisible(Index == 2);
}

void frmFix::cmdOk_Click() {
    try {
        CWNumEdit* T = meas_->cwnProgrammedHorizontalTotal;
        CWNumEdit* P = meas_->cwnPixelClockFrequency;
        CWNumEdit* sync = meas_->cwnHorizontalSyncPulseWidthPixels;
        CWNumEdit* A = meas_->cwnHorizontalActive;
        CWNumEdit* S = meas_->cwnHorizontalActiveStart;
        const double H = meas_->cwnHorizontalPeriod->Value();
        const double W = meas_->cwnHorizontalSyncPulseWidth->Value();
        if (Option1[0]->isChecked()) {
            const double K = cwnHorizontalTotal->Value();
            // Known total over displayed total: with K = 1344 and T = 1328, k ≈ 1.012, so an
            // active width of 1024 becomes CInt(1036.3) = 1036.
            const double k = FloatDivide(K, T->Value());
            T->SetValue(K);
            // Pixels per line over the line time in microseconds gives MHz: 1344 / 20 µs = 67.2
            // MHz, and a 2.08 µs sync then gives CInt(139.8) = 140 pixels.
            P->SetValue(FloatDivide(K, H));
            sync->SetValue(CInt(W * P->Value()));
            A->SetValue(CInt(A->Value() * k));
            S->SetValue(CInt(S->Value() * k));
        } else if (Option1[1]->isChecked()) {
            const double K = cwnPixelClockFrequency->Value();
            P->SetValue(K);
            // The new total comes from the known clock times the line time: 65 MHz × 20.68 µs =
            // 1344.2, stored as 1344 in a 16-bit integer.
            const std::int16_t N = CInt(K * H);
            const double k = FloatDivide(N, T->Value());
            T->SetValue(N);
            sync->SetValue(CInt(K * W));
            A->SetValue(CInt(A->Value() * k));
            S->SetValue(CInt(S->Value() * k));
        } else if (Option1[2]->isChecked()) {
            const double K = cwnHorizontalActive->Value();
            // Here the ratio comes from the active width, and the total is scaled by it before the
            // clock is rederived from the new total.
            const double k = FloatDivide(K, A->Value());
            A->SetValue(K);
            T->SetValue(CInt(T->Value() * k));
            P->SetValue(FloatDivide(T->Value(), H));
            sync->SetValue(CInt(W * P->Value()));
            S->SetValue(CInt(S->Value() * k));
        }
        // All five displays get the same colour as the measurement dialog's Fix button, which
        // marks them as changed by a fix.
        for (CWNumEdit* e : {T, P, sync, A, S})
            measure::SetBackColour(e, measure::FixedColour());
        accept();
        // The pointer is reset after the dialog has been accepted.
        ResetMousePointer();
    } catch (const ZrError& e) {
        EndWithPageError(e);
    }
}

} // namespace zr4
