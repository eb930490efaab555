#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zr4 {

class CWNumEdit;

// Maintenance > FPGA Download Speed...: the number of image bytes sent between 1-ms pauses, for
// boards that cannot keep up with a faster download. OK stores it for the program and in the
// settings ("FPGAspeed"); closing the window otherwise keeps the speed as it was.
class frmFPGAspeed : public QDialog {
    Q_OBJECT
  public:
    explicit frmFPGAspeed(QWidget* parent = nullptr);

    void Form_Load();
    void cmdOk_Click();

    CWNumEdit* cwnSpeed;
    QPushButton* cmdOk;
    QLabel* lblVersionMsg;
};

// Shows the dialog modally (the menu command).
void mnuFPGAspeed_Click();

} // namespace zr4
