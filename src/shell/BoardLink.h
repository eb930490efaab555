#pragma once

#include "model/clsQYModuleProperties.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace zr4 {

class CWButton;
class PortList;
class SerialLine;
class ZrError;

// The status labels' texts of what a status reply put into a module: the firmware and FPGA
// versions ("6.13") and the serial number; a field too long for a number is shown as sent.
QString FirmwareLabelText(const clsQYModuleProperties& status);
QString FpgaLabelText(const clsQYModuleProperties& status);
QString SerialLabelText(const clsQYModuleProperties& status);

// The frame of every exchange with a board: the busy pointer while it lasts, windows that
// repaint while a line waits (user input waits), and at its end every window whose port was
// left closed on the way released (a lost line has released its windows already, when it was
// lost). Frames nest; the outermost one ends them.
class ExchangeFrame {
  public:
    ExchangeFrame();
    ~ExchangeFrame();
    ExchangeFrame(const ExchangeFrame&) = delete;
    ExchangeFrame& operator=(const ExchangeFrame&) = delete;
};

// What a window adds to the link's connect and disconnect.
class BoardLinkOwner {
  public:
    virtual ~BoardLinkOwner() = default;
    // Whether a press of the connect button may go ahead at all.
    virtual bool MayUseLink() { return true; }
    virtual void BringLinkWindowToFront() {}
    // The text of the error when the window got no serial-port element.
    virtual std::string NoFreePortText() const = 0;
    // The status probe of a connect has ended (what it read is in Status()).
    virtual void LinkProbed(bool /*found*/, bool /*olderBoard*/) {}
    // The board answered the probe: the window's own part of the connect, before the table is
    // set. False ends the connect where it stands.
    virtual bool LinkBoardFound(bool /*olderBoard*/) { return true; }
    // The link ended connected or not connected: the window's own flags and windows.
    virtual void LinkStateChanged(bool connected) = 0;
};

// The controls through which a window shows its link.
struct BoardLinkControls {
    PortList* portList = nullptr;
    CWButton* button = nullptr;
    QCheckBox* autoBox = nullptr;
    QComboBox* tableCombo = nullptr;
    std::vector<QWidget*> boardControls; // on while connected, off otherwise
    QLabel* firmware = nullptr;
    QLabel* fpga = nullptr;
    QLabel* serial = nullptr; // may be null
};

// One window's link to a board over its serial-port element: the port and the connected state,
// what the status probe read, the table the board is on and its selection, the AUTO rules of
// connect and disconnect, the status labels, and the exchanges. A connection window owns one;
// a project owns one that its table windows use as well.
//
// The state it keeps after every flow and every fault: connected (port open, button pressed,
// port list locked, board controls on) or not connected (port closed, button released, port
// list free, board controls off).
class BoardLink {
  public:
    BoardLink(BoardLinkOwner& owner, BoardLinkControls controls);
    ~BoardLink();
    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;

    int CommNumber() const { return m_CommNumber; }
    void CommNumber(int value) { m_CommNumber = value; }
    // The project's disconnect leaves the board on the active table when AUTO is not chosen.
    void SelectTableOnDisconnect(bool value) { m_SelectTableOnDisconnect = value; }

    bool Connected() const { return m_Connected; }
    bool PortOpen() const;
    SerialLine& Line() const;

    // What the last status probe read; kept until the next probe, whatever a load did since.
    const clsQYModuleProperties& Status() const { return m_Status; }
    // The status fields of the probe put into a module (after a load that ended early).
    void PutStatusInto(clsQYModuleProperties& module) const;
    void ShowStatus(QLabel* firmware, QLabel* fpga, QLabel* serial) const;

    // The table the board is on: what it last reported, in the answer to a table selection or
    // in a status reply.
    int CurrentTable() const { return m_BoardTable; }
    // A status reply of the board carried its table (the status field, AUTO bit included): the
    // link and the combo show it from now on.
    void TableReported(const std::string& statusTable);

    // The connect button's handler.
    void ButtonToggled(bool value);
    // The table combo's handler; true when the board took the table. After a refusal, a
    // time-out or an answer to another line the combo shows the table the board last reported;
    // the next status read shows where the board really is.
    bool TableChosen();
    // Selects a table on the board ("0".."7" or "AUTO") and judges the reply whatever the
    // feedback level: a refusal raises 0x80040005 naming the table, so that nothing meant for
    // it goes into the one the board kept. False after a time-out (its box has been shown).
    bool SelectTable(const std::string& table, bool discardPending);

    // Exchanges on the link's element: false after a time-out (its box has been shown); a lost
    // line is raised, the link released already.
    bool ReadMixer(std::string& inBuffer, long timeoutMs);
    bool SendCommand(const std::string& command, std::string& response);
    // The status probe into the link (and into `module`, when given). Never shows or raises.
    bool Probe(clsQYModuleProperties* module);

    // When the port has closed under a connected link: the link goes to not connected without a
    // box. True when it did. A lost line calls it for every link on the line before the loss
    // is raised (the one release of a lost line); the outermost ExchangeFrame for the links
    // whose port a flow left closed otherwise (a transfer that could not hand the port back).
    bool ReleaseIfLineGone();
    // The same for every link of the program.
    static void SettleAll();

  private:
    void Connect();
    void Disconnect();
    void EndConnected();
    void EndNotConnected();
    void SetButton(bool pressed);
    void ShowBoardTable();
    void ClearLabels();

    BoardLinkOwner& m_Owner;
    BoardLinkControls m_Controls;
    int m_CommNumber = -1;
    bool m_Connected = false;
    bool m_SettingButton = false;
    bool m_SelectTableOnDisconnect = false;
    int m_BoardTable = 0;
    clsQYModuleProperties m_Status;
};

} // namespace zr4
