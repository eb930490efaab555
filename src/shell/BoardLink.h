#pragma once

#include "engine/CommSlots.h"
#include "engine/ReplyRules.h"
#include "model/clsQYModuleProperties.h"
#include "platform/BoardExchange.h"

#include <QString>
#include <cstdint>
#include <string>

namespace zr4 {

class BoardLink;
class SerialLine;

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

// What a window adds to the link's connect and disconnect, and how it shows the link. The link
// holds its owner by reference and never ends it: the window that owns the link is the owner.
class BoardLinkOwner {
  public:
    BoardLinkOwner(const BoardLinkOwner&) = delete;
    BoardLinkOwner& operator=(const BoardLinkOwner&) = delete;

    // Whether a press of the connect button may go ahead at all.
    virtual bool MayUseLink() { return true; }
    virtual void BringLinkWindowToFront() {}
    // The text of the error when the window got no serial-port element.
    virtual std::string NoFreePortText() const = 0;
    // The status probe of a connect has ended (what it read is in Status()).
    virtual void LinkProbed(bool /*found*/, bool /*olderBoard*/) {}
    // The board answered the probe: the window's own part of the connect, before the table is
    // set. A line lost meanwhile has ended the connect (the link is not connected afterwards).
    virtual void LinkBoardFound(bool /*olderBoard*/) {}
    // The link ended connected or not connected: the window's own flags and windows.
    virtual void LinkStateChanged(bool connected) = 0;
    // The board runs something else than before (BoardLink::BoardRunsOtherSettings): no window
    // on the link holds what it runs now. The flow that then makes the board run a window's
    // settings (its Apply, a load) marks that window afterwards.
    virtual void LinkRunsOtherSettings() {}
    // The board's identity changed on the link (BoardLink::IdentityReported, FlagsTaken): every
    // window on the link takes it into its module (BoardLink::PutIdentityInto).
    virtual void LinkIdentityChanged() {}
    // Something the link shows changed (its phase, table, AUTO choice or status), or a press of
    // the connect button was put back: the window shows the link as it now stands.
    virtual void ShowLink(const BoardLink& link) = 0;

  protected:
    BoardLinkOwner() = default;
    ~BoardLinkOwner() = default;
};

// How long a table selection waits for its answer, and whether its failures are said in a box
// (its time-out in the "COMM Timeout!" box of the wait itself, and a late refusal of an earlier
// line that the read settling the line judges on the way).
struct SelectionWait {
    long timeoutMs = kDirectMs;
    bool sayFailures = true;
    // The read that settles an unsettled line counts into the time-out (a window that closes).
    bool oneDeadline = false;
};

// One window's link to a board over its serial-port element, which it holds from the window's
// load until its close (the one place that says which element a window talks through; a table
// window talks through its project's link): the port and the connected state,
// what the status probe read, the table the board is on and its selection, the AUTO rules of
// connect and disconnect, and the exchanges. A connection window owns one; a project owns one
// that its table windows use as well. It holds no widget: the window shows it (ShowLink), and
// tells it what the user chose.
//
// The state it keeps after every flow and every fault: connected (port open, phase Connected) or
// not connected (port closed, phase NotConnected). The two phases between are those of a connect
// that is running.
class BoardLink {
  public:
    enum class Phase {
        NotConnected,
        Probing,       // the port is open and the status probe runs
        BoardAnswered, // the board answered; the window's part of the connect runs
        Connected,
    };

    explicit BoardLink(BoardLinkOwner& owner);
    ~BoardLink();
    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;

    // The element the link talks through; -1 while it holds none (none was free).
    int CommNumber() const { return m_Slot.Index(); }
    // The link holds `slot` from now on (the window's load takes the lowest free one); an element
    // held before goes back to the pool.
    void HoldSlot(CommSlot slot);
    // Gives the element back to the pool, closing its port, so that other windows can use the
    // port at once; a link still connected then ends not connected.
    void GiveSlotBack();
    // The project's disconnect leaves the board on the active table when AUTO is not chosen.
    void SelectTableOnDisconnect(bool value) { m_SelectTableOnDisconnect = value; }

    Phase State() const { return m_Phase; }
    // A connect that runs counts as connected: the port is open and the button pressed.
    bool Connected() const { return m_Phase != Phase::NotConnected; }
    // What needs a board (the table, AUTO, the status) can be used.
    bool BoardAnswered() const { return m_Phase == Phase::BoardAnswered || m_Phase == Phase::Connected; }
    bool PortOpen() const;
    SerialLine& Line() const;

    // What the last status probe read; kept until the next probe, whatever a load did since,
    // except the board's identity, of which this is the one copy (IdentityReported).
    const clsQYModuleProperties& Status() const { return m_Status; }
    // The status fields of the probe, with the identity as the board last said it, put into a
    // module (a window shown on the link, a load that ended early).
    void PutStatusInto(clsQYModuleProperties& module) const;

    // The board's identity: its configuration bytes (type and revision, flags, serial number:
    // Config1 to Config4), of which the link holds the one copy for every window on it. Each
    // window's module follows it (LinkIdentityChanged), and the calibration dialog takes it
    // from here. Every status reply of the board replaces it (the probe, a load's status query,
    // a window's status read, the calibration dialog's), and so does a write of the bytes that
    // the board answered (calibration Set); it is then no longer in doubt.
    void IdentityReported(const clsQYModuleProperties& from);
    // The board took a line that sets its flags byte (a store of channel A's calibration sets
    // its "calibration stored" flag): the link's copy, and every window's, hold `config2` from
    // now on. A doubt about the other bytes stays.
    void FlagsTaken(const std::string& config2);
    // The identity put into a module.
    void PutIdentityInto(clsQYModuleProperties& module) const;
    // A write of the configuration bytes that the board did not answer in time: it may take the
    // line late, so what it holds is known again only from its next status reply. Held by the
    // link, not by a dialog, since any window on the link may write the bytes down next; a new
    // probe ends the doubt.
    void DoubtIdentity() { m_IdentityInDoubt = true; }
    bool IdentityInDoubt() const { return m_IdentityInDoubt; }

    // Whether the board's table is unknown: a time-out, an answer to no line or a lost line on
    // the link's line since the board last reported its table (a status reply, or a table
    // selection it answered). The link then shows the table it last knew until a status read.
    bool TableUnknown() const { return m_TableUnknown; }
    // Before a line that writes into a table: reads the board's status (always, or only while
    // the table is unknown). True when the board is on the table the link shows; otherwise the
    // link shows the board's table, says so in a box, and the caller writes nothing (false; false
    // too after a time-out of the status read, whose box has been shown). A refused or unreadable
    // status reply is raised, the link showing the table it last knew.
    enum class Confirm { Always, WhileUnknown };
    bool ConfirmTable(Confirm when);
    // The same check for a project's table window before its Save and Restore, which store or
    // restore what the board runs: reads the board's status (unless its table is unknown, which
    // the table selection that follows settles). True when the board is where the link knew it;
    // a board found on another table restarted there (a power cycle): it is said, no window on
    // the link is synchronised, the project's table choice stays, and the caller writes nothing
    // (false). Failures as ConfirmTable's.
    bool ConfirmBoardStayed();

    // The table the window is on: where the board was at the connect, then the last table the
    // user chose and the board took, or that a status reply reported.
    int ActiveTable() const { return m_ActiveTable; }
    // A status reply of the board carried its table (the status field, AUTO bit included): the
    // link shows it from now on (a table window's own reads leave the project's table shown:
    // windowFollows false). A board found on another table than the link knew runs that table's
    // settings (it restarted there).
    void TableReported(const std::string& statusTable, bool windowFollows = true);
    // Where the board is, as far as the link knows.
    int TableOfBoard() const { return m_BoardTable; }

    // The one place that knows when the board comes to run something else than the windows on
    // the link showed, and tells them: another table selected (a table window, a pick of the
    // window or the project, the download), lines written into a table (an Apply, a Restore, the
    // download), a board found on another table by a status read, its table unknown after a
    // time-out. Every window on the link is then not synchronised; the flow that makes the
    // board run a window's settings marks that window afterwards.
    void BoardRunsOtherSettings();

    // The user's choice to put the board back into AUTO mode at the disconnect.
    bool AutoOnDisconnect() const { return m_AutoOnDisconnect; }
    void AutoOnDisconnect(bool value);

    // The connect button's handler: a connect to the board on `port` (0: none chosen), or a
    // disconnect. Every failure is said in its box and ends not connected.
    void ButtonToggled(bool value, int port);
    // The user chose a table ("0".."7"); true when the board took it. After a refusal, a time-out
    // or an answer to another line the link shows the table the board last reported; the next
    // status read shows where the board really is.
    bool TableChosen(const std::string& table);
    // Selects a table on the board ("0".."7" or "AUTO") and judges the reply whatever the
    // feedback level: a refusal raises 0x80040005 naming the table, so that nothing meant for
    // it goes into the one the board kept. False after a time-out (its box has been shown, when
    // the wait says so).
    bool SelectTable(const std::string& table, bool discardPending, SelectionWait wait = {});

    // Who closes a connected window: the user closing that window, or the program's exit.
    enum class Closing { OneWindow, ProgramExit };
    // The window closes: a connected link ends as the disconnect button ends it (the board back
    // into AUTO mode when that is chosen, or the project's active table), with one attempt that
    // waits no longer than the status probe. At the program's exit nothing is said, since no one
    // is left to read it; a window closed alone says a failure as the button does. Never raises.
    void DisconnectAtClose(Closing closing);

    // Exchanges on the link's element: false after a time-out (its box has been shown); a lost
    // line is raised, the link released already.
    bool ReadMixer(const std::string& line, std::string& inBuffer, long timeoutMs,
                   BoardExchange::Pending pending = BoardExchange::Pending::Leave,
                   const char* ending = "\r\n");
    bool SendCommand(const std::string& command, std::string& response);
    // What is pending on the link's line, judged before a line of a flow with words of its own
    // (see BoardExchange::JudgePending).
    void JudgePending(const std::string& lead);
    // The status probe into the link (and into `module`, when given). Never shows or raises.
    bool Probe(clsQYModuleProperties* module);

    // When the port has closed under a connected link: the link goes to not connected without a
    // box. True when it did. A lost line calls it for every link on the line before the loss
    // is raised (the one release of a lost line); the outermost ExchangeFrame for the links
    // whose port a flow left closed otherwise (a transfer that could not hand the port back).
    bool ReleaseIfLineGone();
    // The same for every link of the program (the outermost ExchangeFrame: a port that a flow
    // left closed without a loss, as a transfer that could not hand it back).
    static void ReleaseLinksWhosePortClosed();

    // -----------------------------------------------------------------------------------------
    // What flows outside the shell ask of the link: the exchanges without the time-out box, for a
    // flow that says in one box of its own what failed and where (the maintenance commands, the
    // contrast table editor). Each is the exchange of that name on the link's element; a lost
    // line is raised, the link released already.

    // One line and its answer, without any box: false after timeoutMs; `written` as the
    // exchange's Ask says.
    bool Ask(const std::string& line, std::string& answer, long timeoutMs,
             BoardExchange::Pending pending = BoardExchange::Pending::Leave, const char* ending = "\r\n",
             bool* written = nullptr);
    // One complete exchange without the time-out box: false after a time-out.
    bool SendCommandQuiet(const std::string& command, std::string& response);

  private:
    void Connect(int port);
    // The button's disconnect waits as every table selection does and says every failure; a
    // closing window's waits as DisconnectAtClose says.
    void Disconnect(SelectionWait wait = {});
    void EndConnected();
    void EndNotConnected();
    void Show() { m_Owner.ShowLink(*this); }
    // The line was unsettled under the link: its table is unknown.
    void BoardTableUnknown();
    // One status read of a table check: the board's table and identity reported (windowFollows as
    // TableReported's). False after its time-out (its box has been shown); a refusal is raised.
    // Either way the window shows the link again, with the table the board last reported.
    bool ReadStatus(bool windowFollows);
    // IdentityReported without showing the link (its caller does).
    void TakeIdentity(const clsQYModuleProperties& from);
    friend void BoardTableUnknownOn(SerialLine& line);

    BoardLinkOwner& m_Owner;
    CommSlot m_Slot;
    Phase m_Phase = Phase::NotConnected;
    bool m_SelectTableOnDisconnect = false;
    bool m_AutoOnDisconnect = false;
    int m_BoardTable = 0;  // where the board is, as far as the link knows
    int m_ActiveTable = 0; // where the window is
    bool m_TableUnknown = false;
    clsQYModuleProperties m_Status;
    bool m_IdentityInDoubt = false;
};

} // namespace zr4
