#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace zr4 {

class CWNumEdit;
class frmZR4ModuleWizard;

// "Input Timing Sanity Check  (TMDS & Video)": measures a digital or video input with the board
// and can hand the measured timing to the input timing as an input capture line.
class frmDVIVideoMeasurements : public QDialog {
    Q_OBJECT
  public:
    explicit frmDVIVideoMeasurements(QWidget* parent = nullptr);

    void cmdApply_Click();
    void cmdUse_Click();
    void StoreMeasuredTiming();

    CWNumEdit* cwnVerticalTotal;
    CWNumEdit* cwnVerticalSyncPulseWidth;
    QLabel* lblVerticalSyncPolarity;
    QLabel* lblScanType;
    CWNumEdit* cwnHorizontalTotal; // the line time
    CWNumEdit* cwnHorizontalSyncPulseWidth;
    CWNumEdit* cwnProgrammedHorizontalTotal;
    CWNumEdit* cwnHorizontalSyncPulseWidthPixels;
    QLabel* lblHorizontalSyncPolarity;
    CWNumEdit* cwnFrameRate;
    CWNumEdit* cwnPixelClockFrequency;
    CWNumEdit* cwnVerticalActive;
    CWNumEdit* cwnVerticalActiveStart;
    CWNumEdit* cwnHorizontalActive;
    CWNumEdit* cwnHorizontalActiveStart;
    QPushButton* cmdApply;
    QPushButton* cmdUse;
    QPushButton* cmdClose;
    QLabel* rtbDisclaimer;

  private:
    void BuildForm();
    void ShowMeasurement();
    int InputIndex() const;

    QPointer<frmZR4ModuleWizard> win_;
};

} // namespace zr4
