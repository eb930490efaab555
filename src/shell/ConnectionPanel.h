#pragma once

#include <QGroupBox>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace zr4 {

class CWButton;
class PortList;

// The "Connection" group box of the connection and project windows: the connection choice, the
// port, the connect button, AUTO on disconnect, the table and what the board reports. It only
// builds the controls; the window that holds it wires them (its board link and its handlers).
// Until a board answers, the controls that need one are off.
class ConnectionPanel : public QGroupBox {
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

    QRadioButton* optConnection[2]; // 0 "USB", 1 "RS-232"
    QLabel* lblConnection;
    PortList* PortList1;
    CWButton* cwbComm;
    QCheckBox* chkAuto;
    QCheckBox* chkDualChannel = nullptr; // only with Options::dualChannel
    QLabel* lblTable;
    QComboBox* cmbTable;
    QLabel* lblFirmware;
    QLabel* lblFirmwareVersion;
    QLabel* lblFPGA;
    QLabel* lblFPGARevision;
    QLabel* lblSerial = nullptr; // only with Options::serialNumber
    QLabel* lblSerialNumber = nullptr;
};

} // namespace zr4
