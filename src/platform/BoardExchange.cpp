#include "platform/BoardExchange.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ParseReply.h"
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

bool BoardExchange::Collect(std::string& buffer, long timeoutMs) {
    SerialLine& port = Port();
    const WaitPointer pointer;
    Clock& clock = SystemClock();
    const std::int64_t start = clock.Ms();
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
        if (piece.back() == DC1)
            return true;
    }
}

bool BoardExchange::ReadMixer(std::string& inBuffer, long timeoutMs) {
    inBuffer.clear();
    try {
        if (!Collect(inBuffer, timeoutMs))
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
    return Collect(inBuffer, timeoutMs);
}

bool BoardExchange::SendCommandQuiet(const std::string& commandName, std::string& response) {
    return Send(commandName, response, true);
}

bool BoardExchange::Send(const std::string& commandName, std::string& response, bool quiet) {
    SerialLine& port = Port();
    const std::string pending = port.Input();
    if (IsUnexpected(pending))
        throw ZrError(ErrUnexpected, "Unexpected Message:  " + pending);
    response.clear();
    port.Output(commandName + "\r\n");
    std::string buffer;
    if (!(quiet ? Collect(buffer, kCommandMs) : ReadMixer(buffer, kCommandMs)))
        return false;
    response = CutReply(buffer);
    return true;
}

std::string BoardExchange::CutReply(const std::string& buffer) {
    const auto crlf = buffer.find("\r\n");
    // Without a CR LF everything but the first character is kept, which then holds none.
    std::string kept = crlf == std::string::npos ? buffer.substr(std::min<std::size_t>(1, buffer.size()))
                                                 : buffer.substr(crlf + 2);
    // The end of the reply is its last CR LF and the two closing characters. A text too short
    // to hold them has no reply lines.
    if (kept.find("\r\n") == std::string::npos || kept.size() < 4)
        return {};
    kept.resize(kept.size() - 4);
    return kept;
}

std::string BoardExchange::FirstReplyLine(const std::string& buffer) {
    const auto crlf = buffer.find("\r\n");
    if (crlf == std::string::npos)
        return {};
    const std::string rest = buffer.substr(crlf + 2);
    return rest.substr(0, rest.find("\r\n"));
}

bool BoardExchange::CheckForMixerBoard(int /*channel*/, clsQYModuleProperties& moduleinfo) {
    try {
        SerialLine& port = Port();
        port.Input();
        port.Output("ZR4 Status?\r\n");
        std::string buffer;
        if (!Collect(buffer, kStatusProbeMs))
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

void BoardExchange::WriteLine(const std::string& line) {
    Port().Output(line + "\r\n");
}

} // namespace zr4
