#include "platform/BoardExchange.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ParseReply.h"
#include "engine/ReplyRules.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/SerialLine.h"
#include "platform/SerialPorts.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <map>

namespace zr4 {

namespace {

// How long one sleep on the line may last before windows get a chance to repaint.
constexpr std::int64_t kRepaintSliceMs = 50;

// Texts from the board are single bytes; our own texts may hold a UTF-8 device path.
QString BoxText(const std::string& text) {
    const QString utf8 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

namespace {

// While a line waits, a window the user tries to close stays: the exchange belongs to it.
class RefuseCloseWhileWaiting : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return false;
    }
};

// The busy pointer for as long as a line waits, unless an operation shows it already.
class WaitPointer {
  public:
    WaitPointer() {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        const QCursor* c = QGuiApplication::overrideCursor();
        if (c && c->shape() == Qt::WaitCursor)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        set_ = true;
    }
    ~WaitPointer() {
        if (set_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

  private:
    bool set_ = false;
};

} // namespace

void RepaintWhileWaiting() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Window events run, so that what the window system asks to be drawn again (a box that
    // just closed, a window uncovered) is drawn; user input waits until the exchange is over.
    RefuseCloseWhileWaiting refuseClose;
    app->installEventFilter(&refuseClose);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    app->removeEventFilter(&refuseClose);
}

SerialLine& BoardExchange::Port() const {
    return MSComm(commNumber_);
}

namespace {

// The line last written on each element by WriteLine, whose answer the next wait there is for.
// A wait takes it, so that a line written by other means is never paired with an older one.
std::string TakeWrittenLine(int commNumber, const std::string* written = nullptr) {
    static std::map<int, std::string> lines;
    if (written) {
        lines[commNumber] = *written;
        return {};
    }
    const auto it = lines.find(commNumber);
    if (it == lines.end())
        return {};
    std::string line = std::move(it->second);
    lines.erase(it);
    return line;
}

} // namespace

bool BoardExchange::Collect(std::string& buffer, long timeoutMs, const std::string* line) {
    SerialLine& port = Port();
    const WaitPointer pointer;
    Clock& clock = SystemClock();
    const std::int64_t start = clock.Ms();
    const std::string echo = line ? EchoOf(*line) : std::string();
    bool paired = line == nullptr;
    for (;;) {
        const std::int64_t elapsed = clock.Ms() - start;
        if (elapsed >= timeoutMs)
            return false;
        const std::string piece = port.Input();
        if (piece.empty()) {
            RepaintWhileWaiting();
            port.WaitForData(static_cast<int>(std::min<std::int64_t>(timeoutMs - elapsed, kRepaintSliceMs)));
            continue;
        }
        buffer += piece;
        if (!paired) {
            // Text before this line's echo is no part of its answer: it is judged once, then the
            // answer starts at the echo.
            if (const auto at = buffer.find(echo); at != std::string::npos) {
                JudgeUnpairedText(std::string_view(buffer).substr(0, at));
                buffer.erase(0, at);
                paired = true;
            }
        }
        if (piece.back() != kDC1)
            continue;
        if (paired)
            return true;
        // A complete answer that does not start with this line's echo answers another line (one
        // that came after its own time-out) or is none: judged once, and the wait goes on.
        JudgeUnpairedText(buffer);
        buffer.clear();
    }
}

bool BoardExchange::CollectWritten(std::string& buffer, long timeoutMs) {
    const std::string line = TakeWrittenLine(commNumber_);
    return Collect(buffer, timeoutMs, line.empty() ? nullptr : &line);
}

bool BoardExchange::ReadMixer(std::string& inBuffer, long timeoutMs) {
    inBuffer.clear();
    try {
        if (!CollectWritten(inBuffer, timeoutMs))
            throw ZrError(ErrTimeout, "COMM Timeout!");
        return true;
    } catch (const ZrError& e) {
        // A lost line ends the flow that waits, whatever it would do after a time-out: it is
        // raised to that flow, whose error box says it once (the window has been released by
        // then).
        if (e.number() == ErrPortLost)
            throw;
        UI().MsgBox(BoxText(PageErrorText(e)), MsgButtons::OK);
        return false;
    }
}

bool BoardExchange::SendCommand(const std::string& commandName, std::string& response) {
    return Send(commandName, response, false);
}

bool BoardExchange::TryReadMixer(std::string& inBuffer, long timeoutMs) {
    inBuffer.clear();
    return CollectWritten(inBuffer, timeoutMs);
}

bool BoardExchange::SendCommandQuiet(const std::string& commandName, std::string& response) {
    return Send(commandName, response, true);
}

bool BoardExchange::Ask(const std::string& line, std::string& answer, long timeoutMs) {
    answer.clear();
    Port().Output(line + "\r\n");
    TakeWrittenLine(commNumber_); // this wait is for `line`, whatever was written before it
    return Collect(answer, timeoutMs, &line);
}

bool BoardExchange::Send(const std::string& commandName, std::string& response, bool quiet) {
    SerialLine& port = Port();
    JudgeUnpairedText(port.Input());
    response.clear();
    port.Output(commandName + "\r\n");
    TakeWrittenLine(commNumber_);
    std::string buffer;
    try {
        if (!Collect(buffer, kCommandMs, &commandName)) {
            if (!quiet)
                UI().MsgBox(BoxText(PageErrorText(ZrError(ErrTimeout, "COMM Timeout!"))), MsgButtons::OK);
            return false;
        }
    } catch (const ZrError& e) {
        // Unpaired text judged unexpected goes to the caller, as pending text does, and so does
        // a lost line, which ends the caller's flow; a port that failed otherwise during the wait
        // is said here, as the wait of ReadMixer says it.
        if (quiet || e.number() == ErrUnexpected || e.number() == ErrPortLost)
            throw;
        UI().MsgBox(BoxText(PageErrorText(e)), MsgButtons::OK);
        return false;
    }
    response = CutReply(buffer);
    return true;
}

bool BoardExchange::CheckForMixerBoard(int /*channel*/, clsQYModuleProperties& moduleinfo) {
    try {
        SerialLine& port = Port();
        port.Input();
        std::string buffer;
        if (!Ask("ZR4 Status?", buffer, kStatusProbeMs))
            return false;
        // Field 1 is the echo, field 2 the empty text between its CR and LF.
        const FieldSplitter fields(buffer, "\r\n");
        ParseReply("ZR4 Status=" + fields.Field(3), moduleinfo);
        return true;
    } catch (...) {
        return false;
    }
}

void BoardExchange::DiscardPending() {
    Port().Input();
}

void BoardExchange::WriteLine(const std::string& line, const char* ending) {
    Port().Output(line + ending);
    TakeWrittenLine(commNumber_, &line);
}

} // namespace zr4
