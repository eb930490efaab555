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
#include <vector>

namespace zr4 {

namespace {

// How long one sleep on the line may last before windows get a chance to repaint.
constexpr std::int64_t kRepaintSliceMs = 50;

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

// The status read that settles a line.
const std::string kStatusLine = "ZR4 Status?";

std::function<void(SerialLine&)>& UnsettledHandler() {
    static std::function<void(SerialLine&)> handler;
    return handler;
}

bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// The reply of a late answer: cut as every answer is when it ended; an answer whose end never
// came (the next answer followed it) is its lines after the echo, whole.
std::string LateReply(std::string_view answer, bool ended) {
    if (ended)
        return CutReply(answer);
    const auto crlf = answer.find("\r\n");
    std::string_view reply = crlf == std::string_view::npos ? std::string_view() : answer.substr(crlf + 2);
    while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
        reply.remove_suffix(1);
    return std::string(reply);
}

// Of pending text that has been judged, what is kept: an answer whose end has not come yet, so
// that its end, when it comes, is taken with its echo (the rest of a status answer is then no
// answer to no line).
std::string UnendedAnswer(std::string_view judged) {
    const auto start = UnendedAnswerStart(judged);
    return start == std::string_view::npos ? std::string() : std::string(judged.substr(start));
}

} // namespace

void BoardExchange::SetUnsettledHandler(std::function<void(SerialLine&)> handler) {
    UnsettledHandler() = std::move(handler);
}

void BoardExchange::Unsettle() {
    SerialLine& port = Port();
    port.Talk().unsettled = true;
    if (const auto& handler = UnsettledHandler())
        handler(port);
}

void BoardExchange::JudgeOther(std::string_view text) {
    if (text.empty())
        return;
    // A complete answer that belongs to no line owed here: the board heard a line otherwise, or
    // talks of something the program did not ask. A status answer refuses nothing: the late
    // answer of a status read, which is never owed.
    if (text.find(kDC1) != std::string_view::npos) {
        if (StartsWith(text, EchoOf(kStatusLine)))
            return;
        Unsettle();
    }
    JudgeUnpairedText(text, unpairedLead_);
}

void BoardExchange::JudgePending(std::string lead) {
    SerialLine& port = Port();
    // On an unsettled line the read that settles it judges what is pending, a late answer as
    // its own line's.
    if (port.Talk().unsettled)
        return;
    std::string text = std::move(port.Talk().heard);
    port.Talk().heard.clear();
    text += port.Input();
    unpairedLead_ = std::move(lead);
    JudgeEarlier(text);
    port.Talk().heard = UnendedAnswer(text);
}

void BoardExchange::JudgeEarlier(std::string_view text) {
    std::vector<std::string>& late = Port().Talk().late;
    while (!text.empty()) {
        // The first late answer in the text: the board answers in order, so the lines owed
        // before it were lost.
        std::size_t at = std::string_view::npos;
        std::size_t which = 0;
        for (std::size_t k = 0; k < late.size(); ++k)
            if (const auto pos = text.find(EchoOf(late[k])); pos < at) {
                at = pos;
                which = k;
            }
        if (at == std::string_view::npos) {
            JudgeOther(text);
            return;
        }
        JudgeOther(text.substr(0, at));
        const auto end = text.find(kDC1, at);
        const std::string_view answer = text.substr(at, end == std::string_view::npos ? end : end + 1 - at);
        const std::string line = late[which];
        late.erase(late.begin(), late.begin() + static_cast<std::ptrdiff_t>(which) + 1);
        text.remove_prefix(at + answer.size());
        // The late answer is its own line's: a refusal is said as that line's, and never fails
        // the line being waited for now. It is said once the wait is over: a box open during the
        // wait would count the user's reading time as the board's.
        if (const std::string reply = LateReply(answer, end != std::string_view::npos);
            sayLateRefusals_ && ReplyHoldsError(line, reply))
            heardRefusals_.push_back(LateRefusalText(line, reply));
    }
}

void BoardExchange::SayHeardRefusals() {
    std::vector<std::string> refusals;
    refusals.swap(heardRefusals_);
    for (const std::string& text : refusals)
        UI().MsgBox(BoardText(text), MsgButtons::OK);
}

namespace {

int& WaitDepth() {
    static int depth = 0;
    return depth;
}

// Marks the span of a wait for an answer.
class WaitSpan {
  public:
    WaitSpan() { ++WaitDepth(); }
    ~WaitSpan() { --WaitDepth(); }
    WaitSpan(const WaitSpan&) = delete;
    WaitSpan& operator=(const WaitSpan&) = delete;
};

} // namespace

bool BoardExchange::Waiting() {
    return WaitDepth() > 0;
}

bool BoardExchange::Collect(std::string& buffer, long timeoutMs, const std::string& line) {
    SerialLine& port = Port();
    const WaitPointer pointer;
    const WaitSpan span;
    Clock& clock = SystemClock();
    const std::int64_t start = clock.Ms();
    const std::string echo = EchoOf(line);
    bool paired = false;
    std::string piece = std::move(buffer);
    buffer.clear();
    for (;;) {
        if (piece.empty()) {
            const std::int64_t elapsed = clock.Ms() - start;
            if (elapsed >= timeoutMs)
                return false;
            piece = port.Input();
            if (piece.empty()) {
                RepaintWhileWaiting();
                port.WaitForData(
                    static_cast<int>(std::min<std::int64_t>(timeoutMs - elapsed, kRepaintSliceMs)));
                continue;
            }
        }
        buffer += piece;
        const bool ended = piece.back() == kDC1;
        piece.clear();
        if (!paired) {
            // Text before this line's echo is no part of its answer: it is judged once, then the
            // answer starts at the echo.
            if (const auto at = buffer.find(echo); at != std::string::npos) {
                const std::string earlier = buffer.substr(0, at);
                buffer.erase(0, at);
                paired = true;
                JudgeEarlier(earlier);
            }
        }
        if (!ended)
            continue;
        if (paired) {
            // Two answers that start with this line's echo: the earlier one answers the same line
            // written before (a status read that timed out); this line's answer is the last.
            for (std::size_t at = buffer.find(kDC1); at != std::string::npos;
                 at = buffer.find(kDC1, at + 1)) {
                if (buffer.compare(at + 1, echo.size(), echo) != 0)
                    continue;
                const std::string earlier = buffer.substr(0, at + 1);
                buffer.erase(0, at + 1);
                at = 0;
                JudgeEarlier(earlier);
            }
            return true;
        }
        // A complete answer that does not start with this line's echo answers another line (one
        // that came after its own time-out) or is none: judged once, and the wait goes on.
        const std::string other = std::move(buffer);
        buffer.clear();
        JudgeEarlier(other);
    }
}

bool BoardExchange::Settle(std::string received, long timeoutMs) {
    SerialLine& port = Port();
    port.Output(kStatusLine + "\r\n");
    // It waits no longer than the line it clears the way for would (a window closing waits only
    // as long as the status probe), and never longer than a full exchange.
    bool settled = false;
    try {
        settled = Collect(received, std::min(timeoutMs, kCommandMs), kStatusLine);
    } catch (const ZrError& e) {
        // What came after the text judged on the way is an answer still to be judged.
        if (e.number() != ErrPortLost)
            port.Talk().heard = std::move(received);
        throw;
    }
    if (!settled) {
        port.Talk().heard = std::move(received);
        return false;
    }
    // Every line before the status read has been answered or lost.
    SerialLine::Conversation& talk = port.Talk();
    talk.late.clear();
    talk.unsettled = false;
    return true;
}

bool BoardExchange::Exchange(const std::string& line, std::string& answer, long timeoutMs, Pending pending,
                             const char* ending, bool* written) {
    try {
        const bool answered = Converse(line, answer, timeoutMs, pending, ending, written);
        SayHeardRefusals();
        return answered;
    } catch (const ZrError& e) {
        // A lost line is said in one box by the flow it ends, and nothing else after it.
        if (e.number() == ErrPortLost)
            heardRefusals_.clear();
        else
            SayHeardRefusals();
        throw;
    }
}

bool BoardExchange::Converse(const std::string& line, std::string& answer, long timeoutMs, Pending pending,
                             const char* ending, bool* written) {
    SerialLine& port = Port();
    std::string received = std::move(port.Talk().heard);
    port.Talk().heard.clear();
    received += port.Input();
    const bool unsettled = port.Talk().unsettled;
    if (unsettled && line != kStatusLine) {
        Clock& clock = SystemClock();
        const std::int64_t start = clock.Ms();
        const bool settled = Settle(std::move(received), timeoutMs);
        received.clear();
        if (!settled)
            return false;
        // The board's time is the settle read's; the time a box below stays open is the user's.
        const auto spent = static_cast<long>(clock.Ms() - start);
        // What the settle read heard is said before anything more is written.
        SayHeardRefusals();
        // A line that has no time left is not written: its answer could not be waited for.
        if (oneDeadline_) {
            timeoutMs -= spent;
            if (timeoutMs <= 0)
                return false;
        }
    }
    // A status read on an unsettled line is its own settle read: what is pending goes into its
    // wait, which judges a late answer once it is whole, as its own line's.
    if (pending == Pending::Judge && !unsettled) {
        JudgeEarlier(received);
        received = UnendedAnswer(received);
    } else if (pending == Pending::Discard) {
        // Dropped, all but a status answer still arriving (the board answers a status read that
        // took an earlier late answer all the same): cut in two, its end would read as an answer
        // to no line. Owed to no line, it refuses nothing.
        std::string arriving = UnendedAnswer(received);
        received = StartsWith(arriving, EchoOf(kStatusLine)) ? std::move(arriving) : std::string();
    }
    port.Output(line + ending);
    if (written)
        *written = true;
    answer = std::move(received);
    bool answered = false;
    try {
        answered = Collect(answer, timeoutMs, line);
    } catch (const ZrError& e) {
        // The wait ended before the line's answer: it may still come, and is this line's, and so
        // is what had arrived of it (its echo, a start of its reply).
        if (e.number() != ErrPortLost) {
            if (line != kStatusLine)
                port.Talk().late.push_back(line);
            port.Talk().heard = answer;
            Unsettle();
        }
        throw;
    }
    if (answered) {
        if (line == kStatusLine) {
            port.Talk().late.clear();
            port.Talk().unsettled = false;
        }
        return true;
    }
    // A status read is never owed: the next one takes the first status answer as its own.
    if (line != kStatusLine)
        port.Talk().late.push_back(line);
    port.Talk().heard = answer;
    Unsettle();
    return false;
}

bool BoardExchange::Ask(const std::string& line, std::string& answer, long timeoutMs, Pending pending,
                        const char* ending, bool* written) {
    answer.clear();
    if (written)
        *written = false;
    return Exchange(line, answer, timeoutMs, pending, ending, written);
}

bool BoardExchange::ReadMixer(const std::string& line, std::string& answer, long timeoutMs, Pending pending,
                              const char* ending) {
    answer.clear();
    try {
        if (!Exchange(line, answer, timeoutMs, pending, ending))
            throw ZrError(ErrTimeout, "COMM Timeout!");
        return true;
    } catch (const ZrError& e) {
        // A lost line ends the flow that waits, whatever it would do after a time-out: it is
        // raised to that flow, whose error box says it once (the window has been released by
        // then).
        if (e.number() == ErrPortLost)
            throw;
        UI().MsgBox(BoardText(PageErrorText(e)), MsgButtons::OK);
        return false;
    }
}

bool BoardExchange::SendCommand(const std::string& commandName, std::string& response) {
    return Send(commandName, response, false);
}

bool BoardExchange::SendCommandQuiet(const std::string& commandName, std::string& response) {
    return Send(commandName, response, true);
}

bool BoardExchange::Send(const std::string& commandName, std::string& response, bool quiet) {
    std::string buffer;
    bool written = false;
    try {
        const bool answered = Exchange(commandName, buffer, kCommandMs, Pending::Judge, "\r\n", &written);
        response.clear();
        if (!answered) {
            if (!quiet)
                UI().MsgBox(BoardText(PageErrorText(ZrError(ErrTimeout, "COMM Timeout!"))), MsgButtons::OK);
            return false;
        }
    } catch (const ZrError& e) {
        // Unpaired text judged unexpected goes to the caller, as pending text does, and so does
        // a lost line, which ends the caller's flow; a port that failed otherwise during the wait
        // is said here, as the wait of ReadMixer says it. A failure before the line went out (a
        // closed port) is raised.
        if (quiet || !written || e.number() == ErrUnexpected || e.number() == ErrPortLost)
            throw;
        UI().MsgBox(BoardText(PageErrorText(e)), MsgButtons::OK);
        return false;
    }
    response = CutReply(buffer);
    return true;
}

bool BoardExchange::CheckForMixerBoard(clsQYModuleProperties& moduleinfo) {
    try {
        std::string buffer;
        if (!Exchange(kStatusLine, buffer, kStatusProbeMs, Pending::Discard, "\r\n"))
            return false;
        // Field 1 is the echo, field 2 the empty text between its CR and LF.
        const FieldSplitter fields(buffer, "\r\n");
        ParseReply("ZR4 Status=" + fields.Field(3), moduleinfo);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace zr4
