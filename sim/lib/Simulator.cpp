#include "Simulator.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace zr4sim {

namespace {

constexpr char kDC1 = 0x11;
constexpr char kDC3 = 0x13;
// Strict: how long a command line's CR waits for its LF before the line counts as ended by CR.
constexpr int kLfWaitMs = 200;
const std::string kEnd = std::string(">") + kDC1;

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

namespace {

constexpr std::pair<FaultKind, const char*> kFaultNames[] = {
    {FaultKind::NoReply, "no-reply"},
    {FaultKind::NeverEnd, "never-end"},
    {FaultKind::LateReply, "late-reply"},
    {FaultKind::ErrorReply, "error-reply"},
    {FaultKind::Garbage, "garbage"},
    {FaultKind::Dc1MidPiece, "dc1-mid-piece"},
    {FaultKind::Dc1Alone, "dc1-alone"},
    {FaultKind::CloseMidReply, "close-mid-reply"},
    {FaultKind::RawReply, "raw-reply"},
    {FaultKind::DropAck, "drop-ack"},
    {FaultKind::LateEcho, "late-echo"},
    {FaultKind::SlowAck, "slow-ack"},
    {FaultKind::PowerCycle, "power-cycle"},
    {FaultKind::SplitReply, "split-reply"},
    {FaultKind::Dc3End, "dc3-end"},
    {FaultKind::HeldReply, "held-reply"},
    {FaultKind::TextBeforeEcho, "text-before-echo"},
    {FaultKind::Misheard, "misheard"},
};

} // namespace

const char* FaultName(FaultKind kind) {
    for (const auto& [k, name] : kFaultNames)
        if (k == kind)
            return name;
    return "fault";
}

bool ParseFaultName(const std::string& name, FaultKind& out) {
    for (const auto& [k, n] : kFaultNames)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

std::string WhyFaultCannotAct(const Fault& fault, const Firmware& firmware) {
    if (fault.kind != FaultKind::DropAck && fault.kind != FaultKind::SlowAck)
        return {};
    const std::string& index = fault.text;
    if (!std::all_of(index.begin(), index.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) ||
        index.size() > 9)
        return "its byte index \"" + index + "\" is not a whole number";
    if (fault.match.find("FPGA") == std::string::npos)
        return {};
    if (!Downloads::Handshakes(firmware))
        return "firmware " + firmware.Text() + " answers no byte of an FPGA image";
    const std::size_t at = index.empty() ? 0 : std::stoul(index);
    if (at == 0 || at % 128 != 0)
        return "a fault can name only an FPGA byte the board answers in every image (128, 256, ...), not byte " +
               std::to_string(at);
    return {};
}

namespace {

std::mutex linkFolderMutex;
std::string linkFolder;
unsigned linkCount = 0;

} // namespace

void Simulator::LinkEveryLineIn(std::string folder) {
    std::lock_guard lock(linkFolderMutex);
    linkFolder = std::move(folder);
}

Simulator::Simulator(Options options)
    : options_(std::move(options)), byteModeTimeoutMs_(options_.byteModeTimeoutMs),
      board_(options_.firmware) {
    board_.powerOnTable = options_.powerOnTable;
    std::lock_guard lock(linkFolderMutex);
    if (options_.linkPath.empty() && !linkFolder.empty())
        options_.linkPath = linkFolder + "/board-" + std::to_string(++linkCount) + ".tty";
}

Simulator::~Simulator() {
    Stop();
}

std::string Simulator::DevicePath() const {
    if (!options_.linkPath.empty())
        return options_.linkPath;
    std::lock_guard lock(writeMutex_);
    return path_;
}

void Simulator::Start() {
    if (running_)
        return;
    if (::pipe(wake_) != 0)
        throw SystemError("cannot make a pipe");
    SetNonBlocking(wake_[0]);
    SetNonBlocking(wake_[1]);
    OpenLine();
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { Serve(); });
    if (options_.latencyMs > 0)
        adapter_ = std::thread([this] { Adapter(); });
}

void Simulator::OpenLine() {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw SystemError("cannot open a pseudo-terminal");
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0)
        throw SystemError("cannot name the pseudo-terminal");
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0)
        throw SystemError("cannot open " + std::string(name));
    // Raw 8-bit line without flow control until the program sets its own parameters.
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag |= CLOCAL | CREAD;
    ::cfsetspeed(&t, B115200);
    ::tcsetattr(slave, TCSANOW, &t);
    SetNonBlocking(master);

    if (!options_.linkPath.empty()) {
        struct stat st {};
        if (::lstat(options_.linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                throw std::runtime_error(options_.linkPath +
                                         " exists and is not a symbolic link; not replacing it");
            ::unlink(options_.linkPath.c_str());
        }
        if (::symlink(name, options_.linkPath.c_str()) != 0)
            throw SystemError("cannot make the link " + options_.linkPath);
    }
    std::lock_guard lock(writeMutex_);
    path_ = name;
    master_ = master;
    slave_ = slave;
}

void Simulator::Stop() {
    if (!running_)
        return;
    stopping_ = true;
    { std::lock_guard lock(stateMutex_); }
    stateChanged_.notify_all();
    { std::lock_guard lock(adapterMutex_); }
    adapterChanged_.notify_all();
    const char b = 1;
    [[maybe_unused]] auto ignored = ::write(wake_[1], &b, 1);
    thread_.join();
    if (adapter_.joinable())
        adapter_.join();
    running_ = false;
    CloseLine();
    ::close(wake_[0]);
    ::close(wake_[1]);
    wake_[0] = wake_[1] = -1;
    if (!options_.linkPath.empty()) {
        struct stat st {};
        if (::lstat(options_.linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(options_.linkPath.c_str());
    }
}

void Simulator::InjectFault(Fault fault) {
    std::lock_guard lock(stateMutex_);
    faults_.push_back(std::move(fault));
}

bool Simulator::TakeFault(const std::string& line, Fault& out) {
    std::lock_guard lock(stateMutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->match.empty() || line.find(it->match) != std::string::npos) {
            out = *it;
            faults_.erase(it);
            return true;
        }
    }
    return false;
}

void Simulator::SetByteSink(std::function<void(Simulator&, char)> sink) {
    std::lock_guard lock(stateMutex_);
    byteSink_ = sink ? std::make_shared<std::function<void(Simulator&, char)>>(std::move(sink)) : nullptr;
    lastByteAt_ = Clock::now(); // the time-out of a download counts from its announcement
}

void Simulator::SendUnsolicited(const std::string& text) {
    Write(text);
}

void Simulator::OnTranscript(std::function<void(const TranscriptEntry&)> hook) {
    std::lock_guard lock(stateMutex_);
    transcriptHook_ =
        hook ? std::make_shared<std::function<void(const TranscriptEntry&)>>(std::move(hook)) : nullptr;
}

void Simulator::Note(TranscriptEntry::Dir dir, std::string bytes) {
    TranscriptEntry e{dir, std::move(bytes)};
    std::shared_ptr<std::function<void(const TranscriptEntry&)>> hook;
    {
        std::lock_guard lock(stateMutex_);
        transcript_.push_back(e);
        hook = transcriptHook_;
    }
    if (hook)
        (*hook)(e);
}

void Simulator::SetByteModeTimeout(int ms) {
    byteModeTimeoutMs_ = ms;
    const char b = 1;
    [[maybe_unused]] auto ignored = ::write(wake_[1], &b, 1);
}

bool Simulator::PoweredUp() const {
    std::lock_guard lock(stateMutex_);
    return Clock::now() >= powerOffUntil_;
}

std::vector<TranscriptEntry> Simulator::Transcript() const {
    std::lock_guard lock(stateMutex_);
    return transcript_;
}

std::vector<std::string> Simulator::ReceivedLines() const {
    std::lock_guard lock(stateMutex_);
    std::vector<std::string> out;
    for (const auto& e : transcript_)
        if (e.dir == TranscriptEntry::Dir::In) {
            std::string line = e.bytes;
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            out.push_back(std::move(line));
        }
    return out;
}

void Simulator::ClearTranscript() {
    std::lock_guard lock(stateMutex_);
    transcript_.clear();
}

bool Simulator::WaitForLines(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(stateMutex_);
    return stateChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return linesHandled_ >= count; });
}

namespace {
constexpr auto kSpinBeforeDue = std::chrono::microseconds(80);
} // namespace

bool Simulator::SleepUntil(Clock::time_point t) {
    const auto now = Clock::now();
    if (t <= now)
        return !stopping_;
    if (t - now < std::chrono::milliseconds(2)) {
        // The pacing of single bytes: a plain sleep wakes more precisely and more cheaply than
        // a wait on the condition; a stop is seen when it ends.
        // A timer wakes tens of microseconds late on a virtual machine, as long as a byte takes
        // at fast rates: sleep to shortly before the time, then watch the clock for the rest.
        const auto early = t - kSpinBeforeDue;
        if (early > now) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(early.time_since_epoch()).count();
            timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
            }
        }
        while (Clock::now() < t && !stopping_) {
        }
        return !stopping_;
    }
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait_until(lock, t, [&] { return stopping_.load(); });
    return !stopping_;
}

void Simulator::Serve() {
    // Bytes are paced in tens of microseconds: ask for timers that wake when they are due.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    char buf[4096];
    while (!stopping_) {
        // A command line waiting for its LF and a download waiting for its next byte both
        // end on a deadline.
        int timeoutMs = -1;
        bool sinkActive = false;
        Clock::time_point lastByteAt;
        {
            std::lock_guard lock(stateMutex_);
            sinkActive = byteSink_ != nullptr;
            lastByteAt = lastByteAt_;
        }
        const auto now = Clock::now();
        std::optional<Clock::time_point> deadline;
        if (pendingCr_)
            deadline = crAt_ + std::chrono::milliseconds(kLfWaitMs);
        const int byteModeTimeoutMs = byteModeTimeoutMs_;
        if (sinkActive && byteModeTimeoutMs > 0) {
            const auto d = lastByteAt + std::chrono::milliseconds(byteModeTimeoutMs);
            deadline = deadline ? std::min(*deadline, d) : d;
        }
        if (deadline)
            timeoutMs = static_cast<int>(std::max<std::int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now).count() + 1));
        int master = -1;
        {
            std::lock_guard lock(writeMutex_);
            master = master_;
        }
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master, POLLIN, 0}};
        const nfds_t n = master >= 0 ? 2 : 1;
        const int ready = ::poll(fds, n, timeoutMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN)
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        if (ready == 0) {
            const auto t = Clock::now();
            if (pendingCr_ && t >= crAt_ + std::chrono::milliseconds(kLfWaitMs)) {
                // A command line ended by CR alone.
                pendingCr_ = false;
                std::string raw;
                raw.swap(lineBuffer_);
                WrongEnding(raw);
            }
            if (sinkActive && byteModeTimeoutMs > 0 &&
                t >= lastByteAt + std::chrono::milliseconds(byteModeTimeoutMs)) {
                SetByteSink(nullptr);
                downloads_.Abandon();
                Note(TranscriptEntry::Dir::Note,
                     "download given up: nothing came for " + std::to_string(byteModeTimeoutMs) + " ms");
            }
            continue;
        }
        if (n == 2 && fds[1].revents) {
            const ssize_t got = ::read(master, buf, sizeof buf);
            if (got > 0)
                Received(buf, static_cast<std::size_t>(got));
            else if (got < 0 && errno != EAGAIN && errno != EINTR)
                SleepFor(10); // nobody on the line: do not spin while it is down
        }
    }
}

std::size_t Simulator::BytesWaiting() const {
    int queued = 0;
    {
        std::lock_guard lock(writeMutex_);
        if (master_ >= 0 && ::ioctl(master_, FIONREAD, &queued) != 0)
            queued = 0;
    }
    return chunkLeft_ + static_cast<std::size_t>(std::max(queued, 0));
}

void Simulator::Received(const char* data, std::size_t n) {
    bytesIn_ += n;
    const auto now = Clock::now();
    if (now < powerOffUntil_) {
        Note(TranscriptEntry::Dir::Note, "lost with the power: " + std::to_string(n) + " bytes");
        return;
    }
    // Paced, the bytes of one read arrive one after another, each a byte time after the one
    // before; each is handled when it has arrived, in every mode.
    const auto base = std::max(now, inFree_);
    const std::chrono::duration<double> byteTime(options_.baud > 0 ? 10.0 / options_.baud : 0.0);
    const auto arrival = [&](std::size_t i) {
        return base + std::chrono::duration_cast<Clock::duration>(byteTime * static_cast<double>(i + 1));
    };
    if (options_.baud > 0)
        inFree_ = arrival(n - 1);
    std::optional<Clock::time_point> sinkUntil;
    for (std::size_t i = 0; i < n && !stopping_; ++i) {
        const char c = data[i];
        chunkLeft_ = n - i - 1;
        if (sinkUntil && !byteSinkSet()) {
            // The download has ended within this read: its bytes have arrived before the rest.
            if (options_.baud > 0 && !SleepUntil(*sinkUntil))
                return;
            sinkUntil.reset();
        }
        if (Clock::now() < powerOffUntil_) {
            Note(TranscriptEntry::Dir::Note, "lost with the power: " + std::to_string(n - i) + " bytes");
            break;
        }
        std::shared_ptr<std::function<void(Simulator&, char)>> sink;
        {
            std::lock_guard lock(stateMutex_);
            sink = byteSink_;
        }
        if (sink) {
            // The byte is taken as it comes in; whatever the board answers leaves only once
            // the byte has arrived (Write waits for that), and the read as a whole is not over
            // before its last byte has (below).
            {
                std::lock_guard lock(writeMutex_);
                replyNotBefore_ = arrival(i);
            }
            sinkUntil = arrival(i);
            {
                std::lock_guard lock(stateMutex_);
                lastByteAt_ = Clock::now();
            }
            (*sink)(*this, c);
            continue;
        }
        if (pendingCr_ && c != '\n') {
            // The CR of a command line without its LF.
            pendingCr_ = false;
            std::string raw;
            raw.swap(lineBuffer_);
            WrongEnding(raw);
        }
        if (c == '\n' && lastWasCr_) {
            // The LF after a line that ended at its CR: part of that line's end.
            lastWasCr_ = false;
            NoteLateEnd(c);
            continue;
        }
        lastWasCr_ = false;
        lineBuffer_ += c;
        if (c != '\r' && c != '\n')
            continue;
        if (options_.baud > 0 && !SleepUntil(arrival(i)))
            return;
        if (c == '\n' && pendingCr_) {
            pendingCr_ = false;
            std::string raw;
            raw.swap(lineBuffer_);
            LineEnded(raw, 2);
            continue;
        }
        if (c == '\n') {
            std::string raw;
            raw.swap(lineBuffer_);
            if (options_.strict)
                WrongEnding(raw);
            else
                LineEnded(raw, 1);
            continue;
        }
        // A CR. A command line needs its LF too; other lines (the download announcements)
        // end here.
        const auto words = Words(lineBuffer_.substr(0, lineBuffer_.size() - 1));
        const bool commandLine = !words.empty() && Upper(words[0]) == "ZR4";
        if (options_.strict && commandLine) {
            pendingCr_ = true;
            crAt_ = Clock::now();
            continue;
        }
        std::string raw;
        raw.swap(lineBuffer_);
        if (commandLine && i + 1 < n && data[i + 1] == '\n') {
            // Leniently a command line ends at its CR; the LF that came with it is part of its
            // end. (An announcement's CR may be followed by data: that is left alone.)
            ++i;
            chunkLeft_ = n - i - 1;
            raw += '\n';
            if (options_.baud > 0 && !SleepUntil(arrival(i)))
                return;
            LineEnded(raw, 2);
            continue;
        }
        lastWasCr_ = true;
        LineEnded(raw, 1);
    }
    chunkLeft_ = 0;
    if (sinkUntil && options_.baud > 0)
        SleepUntil(*sinkUntil);
}

bool Simulator::byteSinkSet() const {
    std::lock_guard lock(stateMutex_);
    return byteSink_ != nullptr;
}

void Simulator::NoteLateEnd(char c) {
    std::lock_guard lock(stateMutex_);
    for (auto it = transcript_.rbegin(); it != transcript_.rend(); ++it)
        if (it->dir == TranscriptEntry::Dir::In) {
            it->bytes += c;
            return;
        }
}

void Simulator::LineEnded(const std::string& raw, std::size_t endLength) {
    HandleLine(raw.substr(0, raw.size() - endLength), raw);
}

void Simulator::SendHeldAnswer() {
    if (heldAnswer_.empty())
        return;
    // The answer to the line before goes out now, late, before anything said about this one.
    Write(heldAnswer_);
    heldAnswer_.clear();
}

void Simulator::WrongEnding(const std::string& raw) {
    Note(TranscriptEntry::Dir::In, raw);
    SendHeldAnswer();
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    Write(line + "\r\n");
    Write("ERROR Line not ended by CR LF\r\n");
    Write(kEnd);
    LineDone();
}

void Simulator::LineDone() {
    {
        std::lock_guard lock(stateMutex_);
        ++linesHandled_;
    }
    stateChanged_.notify_all();
}

void Simulator::PowerCycle(int offMs) {
    Note(TranscriptEntry::Dir::Note, "power off for " + std::to_string(offMs) + " ms");
    {
        std::lock_guard lock(stateMutex_); // PoweredUp reads it from other threads
        powerOffUntil_ = Clock::now() + std::chrono::milliseconds(offMs);
    }
    SetByteSink(nullptr);
    downloads_.Abandon();
    heldAnswer_.clear();
    lineBuffer_.clear();
    pendingCr_ = lastWasCr_ = false;
    std::lock_guard lock(boardMutex_);
    board_.PowerUp();
    edid_.PowerUp();
}

void Simulator::HandleLine(const std::string& received, const std::string& raw) {
    Note(TranscriptEntry::Dir::In, raw);
    SendHeldAnswer();
    std::string line = received;
    if (lineHook && lineHook(*this, line)) {
        LineDone();
        return;
    }
    Fault fault;
    const bool faulty = TakeFault(line, fault);
    if (faulty)
        Note(TranscriptEntry::Dir::Note, std::string("fault ") + FaultName(fault.kind));
    const FaultKind kind = faulty ? fault.kind : FaultKind::DropAck;
    if (kind == FaultKind::Misheard)
        line = fault.text;

    if (kind == FaultKind::PowerCycle) {
        PowerCycle(fault.delayMs);
        LineDone();
        return;
    }

    // A board that refuses a line does not carry it out: a held answer with a text of its own
    // is such a refusal.
    const bool refused = kind == FaultKind::HeldReply && !fault.text.empty();
    Board::Reply reply;
    if (!faulty || (kind != FaultKind::NoReply && kind != FaultKind::ErrorReply &&
                    kind != FaultKind::RawReply && !refused)) {
        std::optional<std::size_t> dropAt;
        std::optional<std::pair<std::size_t, int>> slowAt;
        if (faulty && kind == FaultKind::DropAck)
            dropAt = std::strtoul(fault.text.c_str(), nullptr, 10); // empty: the first byte
        if (faulty && kind == FaultKind::SlowAck)
            slowAt = std::make_pair(std::strtoul(fault.text.c_str(), nullptr, 10), fault.delayMs);
        std::lock_guard lock(boardMutex_);
        if (auto edid = edid_.Handle(board_, line))
            reply = *edid;
        else if (auto announced = downloads_.Announce(*this, line, board_.firmware(), dropAt, slowAt))
            reply = *announced;
        else
            reply = board_.Handle(line);
    }
    std::string body;
    for (const auto& l : reply.lines)
        body += l + "\r\n";
    const std::string echo = line + "\r\n";
    if (options_.lineDelayMs > 0 && !SleepFor(options_.lineDelayMs))
        return;

    switch (kind) {
    case FaultKind::NoReply:
    case FaultKind::PowerCycle:
        break;
    case FaultKind::NeverEnd:
        Write(echo);
        Write(body);
        break;
    case FaultKind::LateReply:
        Write(echo);
        if (SleepFor(fault.delayMs)) {
            Write(body);
            Write(kEnd);
        }
        break;
    case FaultKind::LateEcho:
        if (SleepFor(fault.delayMs)) {
            Write(echo);
            Write(body);
            Write(kEnd);
        }
        break;
    case FaultKind::ErrorReply:
        // With TEXT, the refusal in its own words (its lines joined by CR LF).
        Write(echo);
        Write((fault.text.empty() ? std::string("ERROR") : fault.text) + "\r\n");
        Write(kEnd);
        break;
    case FaultKind::Garbage:
        Write(echo);
        Write(fault.text.empty() ? std::string("\x7f#\xfe@~\x01\x1b[", 9) : fault.text);
        Write(kEnd);
        break;
    case FaultKind::Dc1MidPiece:
        Write(echo);
        Write(body + kEnd + (fault.text.empty() ? "tail" : fault.text), true);
        if (SleepFor(fault.delayMs))
            Write("\r\n" + kEnd);
        break;
    case FaultKind::Dc1Alone:
        Write(echo);
        Write(body + ">");
        if (SleepFor(fault.delayMs))
            Write(std::string(1, kDC1));
        break;
    case FaultKind::Dc3End:
        Write(echo);
        Write(body);
        Write(std::string{kDC3, kDC1});
        break;
    case FaultKind::SplitReply: {
        const std::string all = echo + body + kEnd;
        const std::size_t piece = std::max<std::size_t>(1, std::strtoul(fault.text.c_str(), nullptr, 10));
        for (std::size_t i = 0; i < all.size(); i += (fault.text.empty() ? 4 : piece)) {
            if (i > 0 && !SleepFor(fault.delayMs))
                break;
            Write(all.substr(i, fault.text.empty() ? 4 : piece));
        }
        break;
    }
    case FaultKind::CloseMidReply:
        Write(echo);
        Write(body.substr(0, body.size() / 2));
        // The hang-up takes away what the program has not read yet: it reads the start of the
        // reply first.
        AwaitRead(1000);
        CloseLine();
        Note(TranscriptEntry::Dir::Note, "line closed");
        if (SleepFor(fault.delayMs)) {
            try {
                OpenLine();
                Note(TranscriptEntry::Dir::Note, "serving again on " + DevicePath());
            } catch (const std::exception& e) {
                Note(TranscriptEntry::Dir::Note, std::string("cannot serve again: ") + e.what());
            }
        }
        break;
    case FaultKind::RawReply:
        Write(fault.text);
        break;
    case FaultKind::HeldReply:
        // With TEXT, the board refused the line and did nothing: TEXT is its reply.
        heldAnswer_ = echo + (fault.text.empty() ? body : fault.text + "\r\n") + kEnd;
        break;
    case FaultKind::TextBeforeEcho:
        Write(fault.text);
        Write(echo);
        Write(body);
        Write(kEnd);
        break;
    case FaultKind::Misheard:
    case FaultKind::DropAck: // not a fault for text lines: the ordinary answer
    case FaultKind::SlowAck:
        Write(echo);
        Write(body);
        Write(kEnd);
        break;
    }
    LineDone();
}

void Simulator::Write(const std::string& bytes, bool whole) {
    if (bytes.empty())
        return;
    std::lock_guard lock(writeMutex_);
    // Noted before it goes out, so that whoever has read it finds it in the transcript.
    Note(TranscriptEntry::Dir::Out, bytes);
    if (options_.baud <= 0 && options_.latencyMs <= 0) {
        WriteRaw(bytes.data(), bytes.size());
        return;
    }
    // Each byte leaves when the one before it has gone, 10 bits at the baud rate.
    const std::chrono::duration<double> byteTime(options_.baud > 0 ? 10.0 / options_.baud : 0.0);
    const auto start = std::max({Clock::now(), outFree_, replyNotBefore_});
    const auto gone = [&](std::size_t count) {
        return start + std::chrono::duration_cast<Clock::duration>(byteTime * static_cast<double>(count));
    };
    outFree_ = gone(bytes.size());
    // Paced, the bytes go out about a millisecond's worth at a time; a whole piece goes once
    // its last byte has left.
    const std::size_t chunk = whole || options_.baud <= 0
                                  ? bytes.size()
                                  : std::max<std::size_t>(1, static_cast<std::size_t>(options_.baud / 10000));
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
        const std::size_t end = std::min(bytes.size(), i + chunk);
        if (!SleepUntil(gone(end)))
            return;
        Deliver(bytes.data() + i, end - i);
    }
}

void Simulator::Deliver(const char* data, std::size_t n) {
    if (options_.latencyMs <= 0) {
        WriteRaw(data, n);
        return;
    }
    {
        std::lock_guard lock(adapterMutex_);
        held_.push_back({std::string(data, n), Clock::now()});
    }
    adapterChanged_.notify_all();
}

void Simulator::Adapter() {
    const auto latency = std::chrono::milliseconds(options_.latencyMs);
    std::unique_lock lock(adapterMutex_);
    while (!stopping_) {
        if (held_.empty()) {
            adapterChanged_.wait(lock, [&] { return stopping_ || !held_.empty(); });
            continue;
        }
        // The timer runs from the first byte the adapter holds; when it runs out, everything
        // that has come by then goes over in one piece.
        const auto due = held_.front().left + latency;
        if (adapterChanged_.wait_until(lock, due, [&] { return stopping_.load(); }))
            break;
        std::string piece;
        while (!held_.empty() && held_.front().left <= due) {
            piece += held_.front().bytes;
            held_.pop_front();
        }
        handingOver_ = true;
        lock.unlock();
        {
            std::lock_guard write(writeMutex_);
            WriteRaw(piece.data(), piece.size());
        }
        lock.lock();
        handingOver_ = false;
        adapterChanged_.notify_all();
    }
}

bool Simulator::AwaitRead(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool held = false;
        {
            std::lock_guard lock(adapterMutex_);
            held = !held_.empty() || handingOver_;
        }
        // The program's side of the line is readable while anything written is unread (a poll
        // also takes in what is still on its way there).
        bool unread = false;
        {
            std::lock_guard lock(writeMutex_);
            pollfd p{slave_, POLLIN, 0};
            unread = slave_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
        }
        if (!held && !unread)
            return true;
        if (Clock::now() >= end || !SleepFor(1))
            return false;
    }
}

void Simulator::WriteRaw(const char* data, std::size_t n) {
    std::size_t done = 0;
    while (done < n && master_ >= 0 && !stopping_) {
        const ssize_t w = ::write(master_, data + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            bytesOut_ += static_cast<std::uint64_t>(w);
        } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The program is not reading: wait for room, or for the stop.
            pollfd fds[2] = {{master_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
            ::poll(fds, 2, 100);
        } else {
            return;
        }
    }
}

void Simulator::CloseLine() {
    {
        std::lock_guard lock(writeMutex_);
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
        slave_ = master_ = -1;
    }
}

} // namespace zr4sim
