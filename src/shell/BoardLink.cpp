#include "shell/BoardLink.h"

#include "base/VbCompat.h"
#include "engine/CommSlots.h"
#include "engine/NumericHelpers.h"
#include "engine/ParseReply.h"
#include "engine/ReplyRules.h"
#include "platform/BoardExchange.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/SerialLine.h"
#include "platform/SerialPorts.h"
#include "shell/BoardRules.h"

#include <algorithm>

namespace zr4 {

namespace {

std::vector<BoardLink*>& Links() {
    static std::vector<BoardLink*> links;
    return links;
}

int& FrameDepth() {
    static int depth = 0;
    return depth;
}

// A status field too long for a number is shown as the board sent it: a label never ends a
// connect.
QString HexDecimal(const std::string& text) {
    try {
        return QString::number(HexStatusValue(text));
    } catch (const ZrError&) {
        return QString::fromStdString(text);
    }
}

// The two configuration bytes read as one hexadecimal number: the serial number, never
// negative (the four-digit reading alone would give 0xA53C as -23236).
QString SerialNumberText(const std::string& high, const std::string& low) {
    const std::string digits = high + low;
    try {
        std::int64_t value = HexStatusValue(digits);
        if (value < 0 && digits.size() <= 4)
            value += 0x10000;
        return QString::number(value);
    } catch (const ZrError&) {
        return QString::fromStdString(digits);
    }
}

// Every field the status reply sets, from one module to another.
void CopyStatus(const clsQYModuleProperties& from, clsQYModuleProperties& to) {
    to.FWConfig(0, from.FWConfig(0));
    to.FWRev(0, from.FWRev(0));
    to.FPGARev(0, from.FPGARev(0));
    to.BoardID(0, from.BoardID(0));
    to.Table(0, from.Table(0));
    to.BoardState(0, from.BoardState(0));
    to.Adjusted(0, from.Adjusted(0));
    to.Config1(0, from.Config1(0));
    to.Config2(0, from.Config2(0));
    to.Config3(0, from.Config3(0));
    to.Config4(0, from.Config4(0));
}

// The one release of a lost line, called by the line before the loss is raised: every window
// that used the port is not connected from then on, whatever flow was running, so that the box
// that says the loss shows it released. The line is the link's own element, or the second
// control that took the element's port over for a transfer (the element is closed meanwhile).
void ReleaseLinksOf(SerialLine& line) {
    for (BoardLink* link : std::vector<BoardLink*>(Links())) {
        if (!link->Connected() || link->CommNumber() < 0)
            continue;
        SerialLine& own = MSComm(link->CommNumber());
        if (&own == &line || (!own.PortOpen() && own.CommPort() == line.CommPort()))
            link->ReleaseIfLineGone();
    }
}

} // namespace

// Called by the exchange when a line becomes unsettled: every window on it no longer knows the
// board's table.
void BoardTableUnknownOn(SerialLine& line) {
    for (BoardLink* link : std::vector<BoardLink*>(Links())) {
        if (!link->Connected() || link->CommNumber() < 0)
            continue;
        if (&MSComm(link->CommNumber()) == &line)
            link->BoardTableUnknown();
    }
}

QString FirmwareLabelText(const clsQYModuleProperties& status) {
    return HexDecimal(status.FWConfig(0)) + "." + HexDecimal(status.FWRev(0));
}

QString FpgaLabelText(const clsQYModuleProperties& status) {
    return HexDecimal(status.FPGARev(0)) + "." + HexDecimal(status.BoardID(0));
}

QString SerialLabelText(const clsQYModuleProperties& status) {
    return SerialNumberText(status.Config3(0), status.Config4(0));
}

ExchangeFrame::ExchangeFrame() {
    ++FrameDepth();
}

ExchangeFrame::~ExchangeFrame() {
    if (--FrameDepth() > 0)
        return;
    // A port that closed under a window on the way, on any line, leaves that window released.
    BoardLink::ReleaseLinksWhosePortClosed();
}

BoardLink::BoardLink(BoardLinkOwner& owner) : m_Owner(owner) {
    static const bool handlerSet = [] {
        SerialLine::SetLostHandler(&ReleaseLinksOf);
        BoardExchange::SetUnsettledHandler(&BoardTableUnknownOn);
        return true;
    }();
    (void)handlerSet;
    Links().push_back(this);
}

BoardLink::~BoardLink() {
    auto& links = Links();
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

void BoardLink::HoldSlot(CommSlot slot) {
    m_Slot = std::move(slot);
}

void BoardLink::GiveSlotBack() {
    m_Slot.Release();
    ReleaseIfLineGone();
}

bool BoardLink::PortOpen() const {
    return CommNumber() >= 0 && MSComm(CommNumber()).PortOpen();
}

SerialLine& BoardLink::Line() const {
    return MSComm(CommNumber());
}

void BoardLink::PutStatusInto(clsQYModuleProperties& module) const {
    CopyStatus(m_Status, module);
}

void BoardLink::PutIdentityInto(clsQYModuleProperties& module) const {
    module.Config1(0, m_Status.Config1(0));
    module.Config2(0, m_Status.Config2(0));
    module.Config3(0, m_Status.Config3(0));
    module.Config4(0, m_Status.Config4(0));
}

void BoardLink::TakeIdentity(const clsQYModuleProperties& from) {
    m_Status.Config1(0, from.Config1(0));
    m_Status.Config2(0, from.Config2(0));
    m_Status.Config3(0, from.Config3(0));
    m_Status.Config4(0, from.Config4(0));
    m_IdentityInDoubt = false;
    m_Owner.LinkIdentityChanged();
}

void BoardLink::IdentityReported(const clsQYModuleProperties& from) {
    TakeIdentity(from);
    // The serial number label shows it.
    Show();
}

void BoardLink::FlagsTaken(const std::string& config2) {
    m_Status.Config2(0, config2);
    m_Owner.LinkIdentityChanged();
}

// ---------------------------------------------------------------------------------------------
// Exchanges

bool BoardLink::ReadMixer(const std::string& line, std::string& inBuffer, long timeoutMs,
                          BoardExchange::Pending pending, const char* ending) {
    ExchangeFrame frame;
    return BoardExchange(CommNumber()).ReadMixer(line, inBuffer, timeoutMs, pending, ending);
}

bool BoardLink::SendCommand(const std::string& command, std::string& response) {
    ExchangeFrame frame;
    return BoardExchange(CommNumber()).SendCommand(command, response);
}

void BoardLink::JudgePending(const std::string& lead) {
    ExchangeFrame frame;
    BoardExchange(CommNumber()).JudgePending(lead);
}

bool BoardLink::Probe(clsQYModuleProperties* module) {
    ExchangeFrame frame;
    clsQYModuleProperties read;
    if (!BoardExchange(CommNumber()).CheckForMixerBoard(read))
        return false;
    CopyStatus(read, m_Status);
    m_IdentityInDoubt = false;
    if (module)
        CopyStatus(read, *module);
    return true;
}

bool BoardLink::SelectTable(const std::string& table, bool discardPending, SelectionWait wait) {
    ExchangeFrame frame;
    BoardExchange exchange(CommNumber());
    // A wait that says nothing (the program's exit) says no late refusal of an earlier line.
    if (!wait.sayFailures)
        exchange.SayNoLateRefusal();
    if (wait.oneDeadline)
        exchange.OneDeadline();
    const std::string line = "ZR4 Table=" + table;
    const auto pending = discardPending ? BoardExchange::Pending::Discard : BoardExchange::Pending::Leave;
    std::string answer;
    if (!(wait.sayFailures ? exchange.ReadMixer(line, answer, wait.timeoutMs, pending)
                           : exchange.Ask(line, answer, wait.timeoutMs, pending)))
        return false;
    if (const std::string reply = CutReply(answer); ReplyHoldsError(reply))
        throw ZrError(ErrUnexpected, TableRefusedText(table, reply));
    // The board answered this very selection (its answer starts with the line's echo): it is on
    // that table, and runs what that table stores unless it was on it already (AUTO: whatever
    // its input picks).
    bool other = true;
    if (table.size() == 1 && table[0] >= '0' && table[0] <= '7') {
        other = m_TableUnknown || m_BoardTable != table[0] - '0';
        m_BoardTable = table[0] - '0';
        m_TableUnknown = false;
    }
    if (other)
        BoardRunsOtherSettings();
    return true;
}

void BoardLink::TableReported(const std::string& statusTable, bool windowFollows) {
    const int table = TableFromStatus(statusTable).table;
    const bool other = m_TableUnknown || table != m_BoardTable;
    m_BoardTable = table;
    if (windowFollows)
        m_ActiveTable = m_BoardTable;
    m_TableUnknown = false;
    if (other)
        BoardRunsOtherSettings();
    Show();
}

void BoardLink::BoardRunsOtherSettings() {
    m_Owner.LinkRunsOtherSettings();
}

void BoardLink::BoardTableUnknown() {
    m_TableUnknown = true;
    BoardRunsOtherSettings();
    Show();
}

bool BoardLink::ReadStatus(bool windowFollows) {
    try {
        std::string reply;
        if (!BoardExchange(CommNumber()).SendCommand("ZR4 Status?", reply)) {
            Show();
            return false;
        }
        // A refused status read tells no table: nothing goes into one the board was not found on.
        if (ReplyHoldsError(reply))
            RaiseUnexpectedResponse(reply);
        clsQYModuleProperties read;
        ParseReply("ZR4 Status=" + reply, read);
        // TableReported shows both.
        TakeIdentity(read);
        TableReported(read.Table(0), windowFollows);
        return true;
    } catch (...) {
        // The window goes back to the table the board last reported, not one just picked.
        Show();
        throw;
    }
}

bool BoardLink::ConfirmTable(Confirm when) {
    if (when == Confirm::WhileUnknown && !m_TableUnknown)
        return true;
    ExchangeFrame frame;
    const int shown = m_ActiveTable;
    if (!ReadStatus(true))
        return false;
    if (m_ActiveTable == shown)
        return true;
    UI().MsgBox(QString::fromStdString(TableMovedText(shown, m_ActiveTable)));
    return false;
}

bool BoardLink::ConfirmBoardStayed() {
    // A table the link does not know is settled by the selection that follows, as before any
    // line: there is nothing to compare it with.
    if (m_TableUnknown)
        return true;
    ExchangeFrame frame;
    const int known = m_BoardTable;
    if (!ReadStatus(false))
        return false;
    if (m_BoardTable == known)
        return true;
    UI().MsgBox(QString::fromStdString(TableRestartedText(known, m_BoardTable)));
    return false;
}

void BoardLink::AutoOnDisconnect(bool value) {
    if (m_AutoOnDisconnect == value)
        return;
    m_AutoOnDisconnect = value;
    Show();
}

bool BoardLink::TableChosen(const std::string& table) {
    ExchangeFrame frame;
    bool taken = false;
    try {
        taken = SelectTable(table, true);
    } catch (...) {
        m_ActiveTable = m_BoardTable;
        Show();
        throw;
    }
    m_ActiveTable = m_BoardTable;
    Show();
    return taken;
}

bool BoardLink::ReleaseIfLineGone() {
    if (!Connected() || PortOpen())
        return false;
    ResetMousePointer();
    EndNotConnected();
    return true;
}

void BoardLink::ReleaseLinksWhosePortClosed() {
    for (BoardLink* link : std::vector<BoardLink*>(Links()))
        link->ReleaseIfLineGone();
}

// ---------------------------------------------------------------------------------------------
// Connect and disconnect

void BoardLink::EndConnected() {
    m_Phase = Phase::Connected;
    Show();
    m_Owner.LinkStateChanged(true);
}

void BoardLink::EndNotConnected() {
    try {
        if (CommNumber() >= 0)
            MSComm(CommNumber()).Close();
    } catch (const std::exception&) {
        // An element that does not exist has no port to close.
    }
    m_Phase = Phase::NotConnected;
    m_AutoOnDisconnect = false;
    Show();
    m_Owner.LinkStateChanged(false);
}

void BoardLink::ButtonToggled(bool value, int port) {
    m_Owner.BringLinkWindowToFront();
    // A press while an operation runs, one the window refuses, or one that asks for what the link
    // already is, is put back: a pressed button always means an open port.
    if (BusyPointerShown() || !m_Owner.MayUseLink() || value == Connected()) {
        Show();
        return;
    }
    try {
        if (value)
            Connect(port);
        else
            Disconnect();
    } catch (const std::exception& e) {
        const ZrError error = AsZrError(e);
        EndWithPageError(error);
        // A failed connect ends as a release would: the disconnect runs (it puts a board it
        // reached back into AUTO mode), except for a port that another window or program holds,
        // which is left as it is.
        if (value && error.number() != ErrPortAlreadyOpen) {
            try {
                Disconnect();
            } catch (const std::exception&) {
                EndNotConnected();
            }
        } else {
            EndNotConnected();
        }
    }
    ResetMousePointer();
}

void BoardLink::Connect(int port) {
    ExchangeFrame frame;
    if (port == 0) {
        UI().MsgBox("A comm port was not selected.");
        EndNotConnected();
        return;
    }
    if (CommNumber() < 0)
        throw ZrError(ErrNoControlElement, m_Owner.NoFreePortText());
    SerialLine& line = MSComm(CommNumber());
    line.SetCommPort(port);
    line.Open();
    m_Phase = Phase::Probing;
    Show();
    ShowBusyPointer();

    const bool found = Probe(nullptr);
    // Worked out at every connection: a board met earlier says nothing about this one.
    const bool olderBoard = IsOlderBoard(m_Status.FWConfig(0), found);
    m_Owner.LinkProbed(found, olderBoard);
    if (!found) {
        UI().MsgBox("A ZR4 board is not connected.");
        EndNotConnected();
        return;
    }
    const BoardTable table = TableFromStatus(m_Status.Table(0));
    m_BoardTable = table.table;
    m_ActiveTable = table.table;
    m_TableUnknown = false;
    // Nothing a window showed before this connect is known to be what the board runs (it may
    // have been used, or have picked its table itself in AUTO mode, meanwhile).
    BoardRunsOtherSettings();
    m_Owner.LinkBoardFound(olderBoard);
    // A line lost in the window's part (its load) has released the link already and said so:
    // the connect ends here, before anything claims a connection or writes to the closed port.
    // (The outermost ExchangeFrame would release the link only after all that.)
    if (!Connected())
        return;

    m_Phase = Phase::BoardAnswered;
    Show();
    if (table.autoMode) {
        UI().MsgBox("The ZR4 table mode is set to AUTO.  It will now be set to fixed mode while editing, and "
                    "will be reset to AUTO upon disconnecting, if the option remains selected.");
        AutoOnDisconnect(true);
        // A board that does not answer keeps its table: the window stays connected to it. A line
        // lost here is raised, the link released already.
        SelectTable(std::to_string(table.table), true);
    }
    EndConnected();
}

void BoardLink::Disconnect(SelectionWait wait) {
    ExchangeFrame frame;
    // Nothing is said to a board whose line was never opened or has gone.
    if (PortOpen()) {
        // A board that does not answer or refuses is still let go: the failure has been said
        // (where the wait says anything), and the window must be able to connect again.
        try {
            if (m_AutoOnDisconnect) {
                if (FirmwareMajor(m_Status.FWConfig(0)) >= 3)
                    SelectTable("AUTO", true, wait);
                else if (wait.sayFailures)
                    UI().MsgBox("AUTO mode is only enabled in firmware version 3.0 or higher.");
            } else if (m_SelectTableOnDisconnect) {
                SelectTable(std::to_string(m_ActiveTable), true, wait);
            }
        } catch (const std::exception& e) {
            if (wait.sayFailures)
                EndWithPageError(e);
        }
    }
    EndNotConnected();
    ResetMousePointer();
}

void BoardLink::DisconnectAtClose(Closing closing) {
    if (!Connected())
        return;
    try {
        Disconnect({kStatusProbeMs, closing == Closing::OneWindow, true});
    } catch (const std::exception& e) {
        // The window's own part of the end failed: the link is let go all the same.
        if (closing == Closing::OneWindow)
            EndWithPageError(e);
        if (Connected())
            EndNotConnected();
    }
}

// ---------------------------------------------------------------------------------------------
// What flows outside the shell ask of the link

bool BoardLink::Ask(const std::string& line, std::string& answer, long timeoutMs,
                    BoardExchange::Pending pending, const char* ending, bool* written) {
    ExchangeFrame frame;
    return BoardExchange(CommNumber()).Ask(line, answer, timeoutMs, pending, ending, written);
}

bool BoardLink::SendCommandQuiet(const std::string& command, std::string& response) {
    ExchangeFrame frame;
    return BoardExchange(CommNumber()).SendCommandQuiet(command, response);
}

} // namespace zr4
