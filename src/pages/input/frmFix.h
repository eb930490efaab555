#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace zr4 {

class CWNumEdit;
class frmMeasurements;

// "Fix Measurements": from one value known from the source's documentation, rescales the
// analog measurement dialog's values that depend on the horizontal total.
class frmFix : public QDialog {
    Q_OBJECT
  public:
    explicit frmFix(frmMeasurements* measurements);

    void Form_Load();
    void Option1_Click(int Index);
    void cmdOk_Click();

    QRadioButton* Option1[3];
    CWNumEdit* cwnHorizontalTotal;
    CWNumEdit* cwnPixelClockFrequency;
    CWNumEdit* cwnHorizontalActive;
    QLabel* Label1;
    QPushButton* cmdOk;

  private:
    frmMeasurements* meas_;
};

} // namespace zr4
