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
    // The control's transport: sends "ZR4" + cmd and leaves the reply line in results. A line
    // that fails (Exchange) ends the control's procedure with one box, and results keeps what
    // it held.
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
    // Why a line of the calibration failed: the board did not answer in time (answered false),
    // or it refused the line or gave a read no value (answered true). Nothing has been said,
    // but for the exchange's own "COMM Timeout!" box when the caller asked for it.
    struct LineFailure {
        QString why;
        bool answered;
    };
    // One line of the calibration ("ZR4" + cmd) and the one rule by which every line of the
    // dialog is judged, the control's and the text file's alike. A register read counts only
    // when its reply begins with the register's value; any other line counts unless the board's
    // reply says it refused. A store of channel A's calibration marks the board calibrated
    // (bit 0 of Config2, on the link: BoardLink::FlagsTaken) once the board has taken it, never
    // before. The reply to the first read
    // of a pair (the same register read twice, the second reply counts) is not judged; a
    // time-out fails it as it fails any line. results receives the reply line when it counts
    // and keeps what it held otherwise. sayTimeout: a time-out is said in the exchange's
    // "COMM Timeout!" box. A lost line or a closed port is raised.
    std::optional<LineFailure> Exchange(const QString& cmd, QString& results, bool firstOfPair,
                                        bool sayTimeout);
    // After the line has gone: the calibration and the board's configuration are not usable.
    void DisableBoardControls();
    // Reads the board's status and takes its configuration bytes into the link, which every window
    // on it follows: what the board holds after a Set that it answered too late, or not at all.
    // False, with why, when the board did not say (a lost line is raised).
    bool ConfigFromBoard(QString& why);
    int SelectedBoardType() const; // -1: none

    frmZR4ModuleWizard* m_Window;
};

// The Maintenance menu's "&Calibrate..." command: the dialog, modal, on the active connection
// window.
void ShowCalibrateDialog();

} // namespace zr4
