#pragma once

#include <QGroupBox>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace zr4 {

class BoardLink;
class ButtonGesture;
class CWButton;
class ConnectionPanel;
class PortList;
class clsQYModuleProperties;

// The panel's controls under the names the windows, their pages and their tests use: a window
// that holds a panel takes them over (`ConnectionControls::operator=`) in one step.
struct ConnectionControls {
    ConnectionPanel* fraComm = nullptr;
    QRadioButton* optConnection[2] = {}; // 0 "USB", 1 "RS-232"
    QLabel* lblConnection = nullptr;
    PortList* PortList1 = nullptr;
    CWButton* cwbComm = nullptr;
    QCheckBox* chkAuto = nullptr;
    QLabel* lblTable = nullptr;
    QComboBox* cmbTable = nullptr;
    QLabel* lblFirmware = nullptr;
    QLabel* lblFirmwareVersion = nullptr;
    QLabel* lblFPGA = nullptr;
    QLabel* lblFPGARevision = nullptr;
    QLabel* lblSerial = nullptr; // only with ConnectionPanel::Options::serialNumber
    QLabel* lblSerialNumber = nullptr;
};

// The "Connection" group box of the connection and project windows: the connection choice, the
// port, the connect button, AUTO on disconnect, the table and what the board reports. It builds
// the controls and shows a board link's state in them; the window that holds it wires the
// controls to its link and its handlers. Until a board answers, the controls that need one are
// off.
class ConnectionPanel : public QGroupBox, public ConnectionControls {
    Q_OBJECT
  public:
    struct Options {
        QString tableCaption = QStringLiteral("Table:");
        int tableCount = 8;
        bool serialNumber = false;     // the board's serial number beside its versions
        bool dualChannel = false;      // "Dual Channel" beside AUTO on Disconnect
        bool selectableValues = false; // the reported values can be selected with the mouse
        int columnSpacing = -1;        // between the grid's columns; -1: the style's
    };

    explicit ConnectionPanel(const Options& options, QWidget* parent = nullptr);

    // The link as it stands: the button pressed and the port locked while it is connected (or
    // connecting), the table, AUTO and the status on once the board has answered, the status
    // read by the probe once connected.
    void Show(const BoardLink& link);
    // A project's table window stands for one table: its combo shows that table from now on,
    // whatever table the project's link is on.
    void KeepTable(int table);
    // A project's table window talks through its project's link: while that link is connected
    // its chooser shows the link's port, and the window's own port (its file's) again after.
    void ShowLinkPort(bool on) { showsLinkPort_ = on; }
    // The window's own port: the chooser's, or, while it shows the link's, the one it shows again
    // after. Setting it selects it in the chooser (with its selection event) or keeps it for then.
    int OwnPort() const;
    void OwnPort(int port);
    // The versions and serial number of a status; null clears them.
    void ShowStatus(const clsQYModuleProperties* status);
    // The controls that need a board, on or off.
    void EnableBoardControls(bool enabled);
    // What a click of the connect button asks for, the button having turned to `toggledTo`:
    // connected or not as opposite to what the button showed when the press behind the click
    // began. The presses that continue a gesture (a double click's second, a held key's repeats)
    // never reach the button. Asked once per click.
    bool ConnectAsked(bool toggledTo);

    QCheckBox* chkDualChannel = nullptr; // only with Options::dualChannel

  private:
    void ShowPort(std::optional<int> linkPort);

    bool showsLinkPort_ = false;
    std::optional<int> ownPort_;           // the chooser's own port while it shows the link's
    int keptTable_ = -1;                   // KeepTable's table; -1: the link's
    ButtonGesture* commPresses_ = nullptr; // owned by the connect button
};

} // namespace zr4
