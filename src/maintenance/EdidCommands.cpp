#include "maintenance/EdidCommands.h"

#include "base/VbCompat.h"
#include "maintenance/EdidFiles.h"
#include "maintenance/MaintenanceSupport.h"
#include "platform/AnsiFile.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/SerialLine.h"
#include "shell/BoardLink.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <cstdio>
#include <optional>

namespace zr4 {

namespace {

const char* const kFilter = "EDID files (*.txt)|*.txt|EDID files (*.hex)|*.hex";

std::string Hex(int value) {
    return HexText(static_cast<unsigned>(value));
}

[[noreturn]] void Fail(const std::string& text) {
    throw ZrError(ErrEdid, text);
}

bool IsError(const std::string& replyLine) {
    return EqualsNoCase(Trim(replyLine), "ERROR");
}

// Raised when an exchange found the window's port closed and its box has said so already. (A lost
// line is raised by the exchange itself, the window released, and said by the command's box.)
struct PortClosedReported {};

// The conversation of one EDID command with the active window's board. Exchanges wait up to
// five seconds each; the window's ReadMixer shows "COMM Timeout!" when one does not end.
class EdidSession {
  public:
    explicit EdidSession(BoardLink& link) : link_(link) {}

    // The reply line of the exchange, or nothing after a time-out.
    std::optional<std::string> Exchange(const std::string& line) {
        std::string answer;
        const auto pending =
            discardPending_ ? BoardExchange::Pending::Discard : BoardExchange::Pending::Leave;
        discardPending_ = false;
        if (!link_.ReadMixer(line, answer, kDirectMs, pending)) {
            // A port found closed has been said in ReadMixer's box: that is the one box of this
            // failure, with nothing more to say to a board that cannot be reached.
            if (!link_.PortOpen())
                throw PortClosedReported{};
            return std::nullopt;
        }
        return FirstReplyLine(answer);
    }

    // Nothing left over from an earlier exchange is taken for the next one's answer.
    void DiscardPending() { discardPending_ = true; }

    // Register 08, bit 0 keeps the board's video input off the EEPROM's bus while it is set.
    void SetBit0() {
        DiscardPending(); // nothing left over from an earlier command is taken for the register
        const auto reply = Exchange("ZR4 RAL 08");
        if (!reply)
            return; // the register's bits are not known: it is neither set nor cleared
        const std::string text = EdidByteText(*reply);
        if (text.empty())
            Fail("The board's answer to ZR4 RAL 08 is not a byte: \"" + Trim(*reply) + "\".");
        register08_ = static_cast<int>(HexStatusValue(text));
        Exchange("ZR4 WAL 08 " + Hex(*register08_ | 1));
    }

    // At every planned end: the register goes back as it was read, bit 0 clear. A register that
    // was never read is not written, for the write would replace bits nobody read. The board's
    // answer is collected without a box, so that it is not taken for the answer of whatever
    // exchange comes next. Returns what the command's last box adds: empty when the board
    // confirmed the write, else what became of register 08.
    std::string ClearBit0() {
        discardPending_ = false;
        if (!register08_)
            return "Register 08 could not be read, so it was left as it was: bit 0 was neither set nor "
                   "cleared.";
        const std::string line = "ZR4 WAL 08 " + Hex(*register08_ & 0xFE);
        std::string answer;
        bool written = false;
        if (!link_.Ask(line, answer, kDirectMs, BoardExchange::Pending::Leave, "\r\n", &written)) {
            // On a line left unsettled the status read goes first: when it times out, the
            // register's line is never sent.
            if (!written)
                return "Bit 0 of register 08 may still be set: \"" + line +
                       "\" was not sent: the board did not answer the status query before it " +
                       WithinTimeOut(kDirectMs) + ".";
            return "Bit 0 of register 08 may still be set: the board did not confirm \"" + line + "\" " +
                   WithinTimeOut(kDirectMs) + ".";
        }
        if (IsError(FirstReplyLine(answer)))
            return "Bit 0 of register 08 is still set: the board refused \"" + line + "\".";
        return {};
    }

    std::string Address() {
        DiscardPending();
        const auto a0 = Exchange("ZR4 RIC A0 00");
        if (!a0)
            return {};
        if (!IsError(*a0))
            return "A0";
        const auto a2 = Exchange("ZR4 RIC A2 00");
        if (!a2 || IsError(*a2))
            return {};
        return "A2";
    }

  private:
    BoardLink& link_;
    std::optional<int> register08_; // as the board reported it
    bool discardPending_ = false;
};

// A box's text with what the closing write of register 08 adds to it.
std::string WithRegisterNote(const std::string& text, const std::string& note) {
    return note.empty() ? text : text + "  " + note;
}

std::string FormatProblem() {
    return "The EDID file must be a text file (.txt) or an Intel HEX file (.hex); choose a name with one of these extensions.";
}

// The command's end after a port found closed, whose box has been shown: nothing more is said.
void EndAfterClosedPort() {
    ResetMousePointer();
}

} // namespace

void mnuLoadEDID_Click() {
    const auto active = ConnectedWindow();
    if (!active)
        return;
    FileDialogRequest request;
    request.title = "Select EDID File";
    request.filter = kFilter;
    const QString path = UI().GetOpenFileName(request);
    if (path.isEmpty())
        return;
    // A line lost on the way releases its window when it is lost, and the command's error box
    // says it; a port the command left closed otherwise is released when the frame ends.
    const ExchangeFrame frame;
    KeepWindowsOpen keepOpen;
    ShowBusyPointer();
    LetEventsRun();
    try {
        // The whole file is read and checked before the board is touched: a bad file changes
        // nothing on the board.
        const EdidFormat format = EdidFormatOf(path.toStdString());
        if (format == EdidFormat::Unknown)
            throw ZrError(ErrEdid, FormatProblem());
        const QByteArray bytes = ReadChosenFile(path, kEdidFileKind, ErrEdid);
        const std::string text = bytes.toStdString();
        // Both readers refuse an image larger than the EEPROM's 256 bytes.
        const std::vector<std::uint8_t> image =
            format == EdidFormat::Text ? ReadEdidText(text) : ReadEdidHex(text);

        EdidSession session(*active->link);
        session.SetBit0();
        const std::string dev = session.Address();
        if (dev.empty())
            Fail(WithRegisterNote("EDID failed to load!  There was no acknowledgement at address A0 or A2.",
                                  session.ClearBit0()));
        for (std::size_t i = 0; i < image.size(); ++i) {
            const std::string offset = Hex(static_cast<int>(i));
            const auto written = session.Exchange("ZR4 WIC " + dev + " " + offset + " " + Hex(image[i]));
            bool ok = written && !IsError(*written);
            ok = ok && session.Exchange("ZR4 WIC " + dev + " " + offset);
            std::optional<std::string> readBack;
            if (ok)
                readBack = session.Exchange("ZR4 RIC " + dev);
            // Only a byte proves the write: "ERROR" would read as 0E and an empty answer as 00.
            const std::string readText = readBack ? EdidByteText(*readBack) : std::string();
            ok = ok && !readText.empty() && HexStatusValue(readText) == image[i];
            if (!ok)
                Fail(WithRegisterNote(
                    "EDID failed to load!  If input video is connected, please disconnect the video.",
                    session.ClearBit0()));
        }
        const std::string note = session.ClearBit0();
        ResetMousePointer();
        UI().MsgBox(QString::fromStdString(WithRegisterNote("EDID loaded successfullly!", note)),
                    MsgButtons::OK, "ZR4configure");
    } catch (const PortClosedReported&) {
        EndAfterClosedPort();
    } catch (const std::exception& e) {
        EndWithProgramError(e);
    }
}

void mnuReadEDID_Click() {
    const auto active = ConnectedWindow();
    if (!active)
        return;
    FileDialogRequest request;
    request.title = "Save EDID File";
    request.filter = kFilter;
    request.overwritePrompt = false;
    request.refusal = FileRefusalFor(nullptr);
    const QString path = UI().GetSaveFileName(request);
    if (path.isEmpty())
        return;
    // A line lost on the way releases its window when it is lost, and the command's error box
    // says it; a port the command left closed otherwise is released when the frame ends.
    const ExchangeFrame frame;
    KeepWindowsOpen keepOpen;
    ShowBusyPointer();
    LetEventsRun();
    try {
        const EdidFormat format = EdidFormatOf(path.toStdString());
        if (format == EdidFormat::Unknown)
            throw ZrError(ErrEdid, FormatProblem());
        // Before the board is read: the file of an open window is not written over.
        RefuseFileOfAnotherWindow(path, nullptr);

        EdidSession session(*active->link);
        session.SetBit0();
        const std::string dev = session.Address();
        if (dev.empty())
            Fail(WithRegisterNote("EDID failed to read!  There was no acknowledgement at address A0 or A2.",
                                  session.ClearBit0()));
        std::vector<std::string> byteTexts;
        for (int i = 0; i < 128; ++i) {
            session.DiscardPending();
            const auto pointed = session.Exchange("ZR4 WIC " + dev + " " + Hex(i));
            std::optional<std::string> read;
            if (pointed && !IsError(*pointed)) {
                session.DiscardPending();
                read = session.Exchange("ZR4 RIC " + dev);
            }
            const std::string byte = read && !IsError(*read) ? EdidByteText(*read) : std::string();
            if (byte.empty())
                Fail(WithRegisterNote(
                    "Failed to read EDID!  If input video is connected, please disconnect the video.",
                    session.ClearBit0()));
            byteTexts.push_back(byte);
        }
        const std::string note = session.ClearBit0();
        const std::string content =
            format == EdidFormat::Text ? WriteEdidText(byteTexts) : WriteEdidHex(byteTexts);
        QString error;
        if (!WriteFileAtomically(path, QByteArray::fromStdString(content), &error))
            throw ZrError(ErrDownload, error.toStdString());
        FileWritten(path, nullptr);
        ResetMousePointer();
        UI().MsgBox(QString::fromStdString(WithRegisterNote("EDID read successfully!", note)), MsgButtons::OK,
                    "ZR4configure");
    } catch (const PortClosedReported&) {
        EndAfterClosedPort();
    } catch (const std::exception& e) {
        EndWithProgramError(e);
    }
}

} // namespace zr4
