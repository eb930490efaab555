#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

class LunetraCtl;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zr4 {

class frmZR4ModuleWizard;

// The calibration dialog of the Maintenance menu. It hosts the converter calibration control
// and carries the control's commands to the board of a connection window, shows and writes the
// board's type, revision and serial number, and writes a calibration text file that replays
// the board's calibration. It works on channel 0 of the window's module data.
class frmCalibrate : public QDialog {
    Q_OBJECT
  public:
    explicit frmCalibrate(frmZR4ModuleWizard* window, QWidget* parent = nullptr);

    void Form_Load();
    void cmdSet_Click();
    // The control's transport: sends "ZR4" + cmd and leaves the reply line in results; on a
    // failed exchange results keeps what it held.
    void LunetraCtl1_SendCmds(const QString& cmd, QString& results);
    void cmdProduceText_Click();
    void cmdClose_Click();

    LunetraCtl* LunetraCtl1;
    QGroupBox* fraBoardType;
    QRadioButton* optBoardType[5];
    QLabel* lblSerialNum;
    QLineEdit* txtSerialNum;
    QLabel* lblRev;
    QLineEdit* txtRev;
    QPushButton* cmdSet;
    QGroupBox* Frame2;
    QPushButton* cmdProduceText;
    QPushButton* cmdClose;

  private:
    void EnableBoardConfigControls(bool Enabled);
    // One exchange of the transport: "COMM Timeout!" after the time-out, as the window's own
    // exchange says it. The reply buffer, or nothing after the time-out; a lost line is raised.
    std::optional<std::string> TransportExchange(const QString& cmd);
    // One register read (" RGA 00 5F"), without a box of its own: the reply line, or nothing
    // with the reason when the board did not answer. A lost line is raised.
    std::optional<std::string> ReadRegister(const QString& cmd, QString& why);
    // After the line has gone: the calibration and the board's configuration are not usable.
    void DisableBoardControls();
    int SelectedBoardType() const; // -1: none

    frmZR4ModuleWizard* m_Window;
};

// The Maintenance menu's "&Calibrate..." command: the dialog, modal, on the active connection
// window.
void ShowCalibrateDialog();

} // namespace zr4
