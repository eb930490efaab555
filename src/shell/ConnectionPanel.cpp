/*
 * Builds the controls of the "Connection" group box into the ConnectionControls pointers, lays
 * them out in a grid and mirrors a BoardLink into them without the signals a user's change would
 * send. Show is the main entry: from the link's state it sets, in order, the connect button, the
 * port chooser, the board controls, AUTO, the table and the status. While the chooser shows the
 * link's port, the window's own port is parked in ownPort_ and selected again once no link port is
 * shown, so OwnPort reads and writes whichever of the two is the window's. KeepTable pins the
 * table combo, so that later Show calls no longer follow the link's table.
 */
#include "shell/ConnectionPanel.h"

#include "platform/ButtonGesture.h"
#include "platform/SerialLine.h"
#include "shell/BoardLink.h"
#include "shell/CWButton.h"
#include "shell/PortList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

namespace zr4 {

namespace {

// A sunken, framed label for a value the board reports; with `selectable` its text can be selected
// with the mouse but not edited.
QLabel* ValueLabel(QWidget* parent, bool selectable) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(70);
    if (selectable)
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

ConnectionPanel::ConnectionPanel(const Options& options, QWidget* parent)
    : QGroupBox(QStringLiteral("Connection"), parent) {
    // fraComm is the panel itself, so code that holds only the ConnectionControls can still reach
    // the group box.
    fraComm = this;
    // Created in tab order.
    optConnection[1] = new QRadioButton("RS-232", this);
    optConnection[0] = new QRadioButton("USB", this);
    // RS-232 is checked from the start; index 1 is RS-232 and index 0 USB, as ConnectionControls
    // lists them.
    optConnection[1]->setChecked(true);
    lblConnection = new QLabel("COM:", this);
    PortList1 = new PortList(this);
    lblConnection->setBuddy(PortList1);
    cwbComm = new CWButton("To Connect", this);
    cwbComm->setCheckable(true);
    // ConnectAsked takes from this gesture the button's face at the start of each press.
    commPresses_ = new ButtonGesture(cwbComm);
    // The caption follows every toggle; Show also sets the caption itself, because it blocks this
    // signal while it checks the button.
    connect(cwbComm, &QPushButton::toggled, this,
            [this](bool on) { cwbComm->setText(on ? "To Disconnect" : "To Connect"); });
    cwbComm->setMinimumWidth(110);
    chkAuto = new QCheckBox("AUTO on Disconnect", this);
    if (options.dualChannel)
        chkDualChannel = new QCheckBox("Dual Channel", this);
    lblTable = new QLabel(options.tableCaption, this);
    cmbTable = new QComboBox(this);
    // The items are the table numbers as text, so Show and KeepTable select by text: with
    // tableCount 8, the items are "0" to "7".
    for (int t = 0; t < options.tableCount; ++t)
        cmbTable->addItem(QString::number(t));
    lblFirmware = new QLabel("Firmware Version:", this);
    lblFirmwareVersion = ValueLabel(this, options.selectableValues);
    lblFPGA = new QLabel("FPGA Version:", this);
    lblFPGARevision = ValueLabel(this, options.selectableValues);
    if (options.serialNumber) {
        lblSerial = new QLabel("Serial Number:", this);
        lblSerialNumber = ValueLabel(this, options.selectableValues);
    }

    // Each caption and value pair takes two columns: four columns for firmware and FPGA, six with
    // the serial number. The first two rows span all of them.
    const int columns = options.serialNumber ? 6 : 4;
    auto* grid = new QGridLayout(this);
    if (options.columnSpacing >= 0)
        grid->setHorizontalSpacing(options.columnSpacing);
    auto* choice = new QHBoxLayout;
    choice->addWidget(optConnection[1]);
    choice->addWidget(optConnection[0]);
    choice->addSpacing(12);
    choice->addWidget(lblConnection);
    choice->addWidget(PortList1, 1);
    choice->addWidget(cwbComm);
    grid->addLayout(choice, 0, 0, 1, columns);
    auto* table = new QHBoxLayout;
    table->addWidget(lblTable);
    table->addWidget(cmbTable);
    table->addSpacing(16);
    table->addWidget(chkAuto);
    if (chkDualChannel)
        table->addWidget(chkDualChannel);
    table->addStretch();
    grid->addLayout(table, 1, 0, 1, columns);
    grid->addWidget(lblFirmware, 2, 0);
    grid->addWidget(lblFirmwareVersion, 2, 1);
    grid->addWidget(lblFPGA, 2, 2);
    grid->addWidget(lblFPGARevision, 2, 3);
    if (options.serialNumber) {
        grid->addWidget(lblSerial, 2, 4);
        grid->addWidget(lblSerialNumber, 2, 5);
    }
    // Only the odd columns, the value labels, stretch: 1 and 3, or 1, 3 and 5. The captions keep
    // their width.
    for (int c = 1; c < columns; c += 2)
        grid->setColumnStretch(c, 1);

    // Until a board answers, what it reports and what needs it are off.
    EnableBoardControls(false);
}

// The connection choice, the port chooser and the connect button are not in this list. The serial
// labels are null without Options::serialNumber, and the null test skips them.
void ConnectionPanel::EnableBoardControls(bool enabled) {
    for (QWidget* w :
         {static_cast<QWidget*>(chkAuto), static_cast<QWidget*>(lblTable), static_cast<QWidget*>(cmbTable),
          static_cast<QWidget*>(lblFirmware), static_cast<QWidget*>(lblFirmwareVersion),
          static_cast<QWidget*>(lblFPGA), static_cast<QWidget*>(lblFPGARevision),
          static_cast<QWidget*>(lblSerial), static_cast<QWidget*>(lblSerialNumber)})
        if (w)
            w->setEnabled(enabled);
}

// When a press face was recorded, the answer is the opposite of its checked state: a button that
// showed connected when the press began asks to disconnect. When none was recorded, the state the
// button toggled to is what was asked.
bool ConnectionPanel::ConnectAsked(bool toggledTo) {
    const std::optional<ButtonGesture::Face> face = commPresses_->TakePressFace();
    return face ? !face->checked : toggledTo;
}

// Only lblSerialNumber is tested, because the other two value labels are always created.
void ConnectionPanel::ShowStatus(const clsQYModuleProperties* status) {
    lblFirmwareVersion->setText(status ? FirmwareLabelText(*status) : QString());
    lblFPGARevision->setText(status ? FpgaLabelText(*status) : QString());
    if (lblSerialNumber)
        lblSerialNumber->setText(status ? SerialLabelText(*status) : QString());
}

void ConnectionPanel::Show(const BoardLink& link) {
    const bool connected = link.Connected();
    // Set without the signal of a press: the link is shown, not asked for anything.
    {
        const QSignalBlocker blocker(cwbComm);
        cwbComm->setChecked(connected);
    }
    // Set here because the blocker also kept the toggled handler from setting the caption.
    cwbComm->setText(connected ? "To Disconnect" : "To Connect");
    // The link's port is shown only after ShowLinkPort(true) and only while connected. Otherwise
    // nullopt makes ShowPort select the parked own port again.
    ShowPort(showsLinkPort_ && connected ? std::optional<int>(link.Line().CommPort()) : std::nullopt);
    PortList1->setEnabled(!connected);
    EnableBoardControls(link.BoardAnswered());
    {
        const QSignalBlocker blocker(chkAuto);
        chkAuto->setChecked(link.AutoOnDisconnect());
    }
    // keptTable_ of -1 means the combo follows the link's active table.
    cmbTable->setCurrentText(QString::number(keptTable_ >= 0 ? keptTable_ : link.ActiveTable()));
    // The status is shown only in the Connected phase; every other phase clears the labels.
    ShowStatus(link.State() == BoardLink::Phase::Connected ? &link.Status() : nullptr);
}

void ConnectionPanel::ShowPort(std::optional<int> linkPort) {
    // Shown, not chosen: the window's own port, the one its file keeps, is not touched.
    const QSignalBlocker blocker(PortList1);
    // The first link port parks the chooser's own port; later link ports change only what is
    // shown, so the parked port stays the one from before. With nullopt and nothing parked,
    // nothing changes. The blocker above also holds back the PortChanged that PortList::Port
    // emits, so the window hears no selection.
    if (linkPort) {
        if (!ownPort_)
            ownPort_ = PortList1->Port();
        PortList1->Port(*linkPort);
    } else if (ownPort_) {
        PortList1->Port(*ownPort_);
        ownPort_.reset();
    }
}

int ConnectionPanel::OwnPort() const {
    // While a link port is shown, the parked port is the window's; otherwise it is the chooser's
    // current one.
    return ownPort_ ? *ownPort_ : PortList1->Port();
}

void ConnectionPanel::OwnPort(int port) {
    // While a port is parked, the new one is only stored and is selected when the link port goes
    // away. Otherwise it is selected at once and emits PortChanged.
    if (ownPort_)
        ownPort_ = port;
    else
        PortList1->Port(port);
}

void ConnectionPanel::KeepTable(int table) {
    // From here on, Show selects this table instead of the link's active one.
    keptTable_ = table;
    cmbTable->setCurrentText(QString::number(table));
}

} // namespace zr4
