#pragma once

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLabel;
class QPushButton;

namespace zr4 {

class CWNumEdit;
class frmZR4ModuleWizard;

// "Input Timing Sanity Check (Analog RGB)": measures the analog input with the board, lets the
// user correct the values that depend on the horizontal total (Fix) and the vertical sync
// width, applies and measures again, and hands the measured timing to the input timing.
class frmMeasurements : public QDialog {
    Q_OBJECT
  public:
    explicit frmMeasurements(QWidget* parent = nullptr);

    void Form_Load();
    void cmdApply_Click();
    void cmdFixH_Click();
    void cmdUse_Click();
    void cwnVerticalSyncPulseWidthAdj_ValueChanged();
    void StoreMeasuredTiming();

    // Direct measurements.
    CWNumEdit* cwnVerticalTotal;
    CWNumEdit* cwnVerticalTotalAdj;
    CWNumEdit* cwnVerticalSyncPulseWidth;
    CWNumEdit* cwnVerticalSyncPulseWidthAdj;
    CWNumEdit* cwnFrameRate;
    CWNumEdit* cwnFrameRateAdj;
    QLabel* lblVerticalSyncPolarity;
    QLabel* lblScanType;
    CWNumEdit* cwnHorizontalPeriod;
    CWNumEdit* cwnHorizontalSyncPulseWidth;
    QLabel* lblHorizontalSyncPolarity;
    // Conditional measurements.
    CWNumEdit* cwnVerticalActiveStart;
    CWNumEdit* cwnVerticalActive;
    CWNumEdit* cwnPixelClockFrequency;
    CWNumEdit* cwnHorizontalSyncPulseWidthPixels;
    CWNumEdit* cwnHorizontalActive;
    CWNumEdit* cwnHorizontalActiveStart;
    CWNumEdit* cwnProgrammedHorizontalTotal;
    QPushButton* cmdFixH;
    QPushButton* cmdApply;
    QPushButton* cmdUse;
    QPushButton* cmdClose;
    QLabel* rtbDisclaimer;
    QLabel* rtbWarn;
    QLabel* rtbHTotalExplain;
    QLabel* RichTextBox1;

  private:
    void BuildForm();
    void FitToContents();
    void ShowMeasurement();
    void UpdateAdjustedFrameRate();
    int InputIndex() const;

    QPointer<frmZR4ModuleWizard> win_;
};

} // namespace zr4
