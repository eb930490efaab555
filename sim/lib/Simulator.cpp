#include "Simulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zr4sim {

namespace {

constexpr char kDC1 = 0x11;
const std::string kEnd = std::string(">") + kDC1;

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

Simulator::Simulator(Options options) : options_(std::move(options)), board_(options_.firmware) {}

Simulator::~Simulator() { Stop(); }

std::string Simulator::DevicePath() const { return options_.linkPath.empty() ? path_ : options_.linkPath; }

void Simulator::Start() {
    if (running_)
        return;
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw SystemError("cannot open a pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        throw SystemError("cannot name the pseudo-terminal");
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0)
        throw SystemError("cannot open " + path_);
    // Raw 8-bit line without flow control until the program sets its own parameters.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag |= CLOCAL | CREAD;
    ::cfsetspeed(&t, B115200);
    ::tcsetattr(slave_, TCSANOW, &t);
    SetNonBlocking(master_);
    if (::pipe(wake_) != 0)
        throw SystemError("cannot make a pipe");
    SetNonBlocking(wake_[0]);
    SetNonBlocking(wake_[1]);

    if (!options_.linkPath.empty()) {
        struct stat st {};
        if (::lstat(options_.linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                throw std::runtime_error(options_.linkPath + " exists and is not a symbolic link; not replacing it");
            ::unlink(options_.linkPath.c_str());
        }
        if (::symlink(path_.c_str(), options_.linkPath.c_str()) != 0)
            throw SystemError("cannot make the link " + options_.linkPath);
    }

    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { Serve(); });
}

void Simulator::Stop() {
    if (!running_)
        return;
    stopping_ = true;
    {
        std::lock_guard lock(stateMutex_);
    }
    stateChanged_.notify_all();
    const char b = 1;
    [[maybe_unused]] auto ignored = ::write(wake_[1], &b, 1);
    thread_.join();
    running_ = false;
    {
        std::lock_guard lock(writeMutex_);
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
        slave_ = master_ = -1;
    }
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
}

void Simulator::SendUnsolicited(const std::string& text) { Write(text); }

void Simulator::OnTranscript(std::function<void(const TranscriptEntry&)> hook) {
    std::lock_guard lock(stateMutex_);
    transcriptHook_ = hook ? std::make_shared<std::function<void(const TranscriptEntry&)>>(std::move(hook)) : nullptr;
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

std::vector<TranscriptEntry> Simulator::Transcript() const {
    std::lock_guard lock(stateMutex_);
    return transcript_;
}

std::vector<std::string> Simulator::ReceivedLines() const {
    std::lock_guard lock(stateMutex_);
    std::vector<std::string> out;
    for (const auto& e : transcript_)
        if (e.dir == TranscriptEntry::Dir::In)
            out.push_back(e.bytes);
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

bool Simulator::SleepUntil(Clock::time_point t) {
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait_until(lock, t, [&] { return stopping_.load(); });
    return !stopping_;
}

void Simulator::Serve() {
    char buf[4096];
    while (!stopping_) {
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, POLLIN, 0}};
        const nfds_t n = master_ >= 0 ? 2 : 1;
        if (::poll(fds, n, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN)
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        if (n == 2 && fds[1].revents) {
            const ssize_t got = ::read(master_, buf, sizeof buf);
            if (got > 0)
                Received(buf, static_cast<std::size_t>(got));
            else if (got < 0 && errno != EAGAIN && errno != EINTR)
                SleepFor(10); // nobody on the line: do not spin while it is down
        }
    }
}

void Simulator::Received(const char* data, std::size_t n) {
    bytesIn_ += n;
    // Paced, the bytes that came in one read would have arrived one after another.
    const auto base = std::max(Clock::now(), inFree_);
    const auto byteTime = options_.baud > 0 ? std::chrono::duration<double>(10.0 / options_.baud)
                                            : std::chrono::duration<double>(0);
    if (options_.baud > 0)
        inFree_ = base + std::chrono::duration_cast<Clock::duration>(byteTime * static_cast<double>(n));
    for (std::size_t i = 0; i < n && !stopping_; ++i) {
        const char c = data[i];
        std::shared_ptr<std::function<void(Simulator&, char)>> sink;
        {
            std::lock_guard lock(stateMutex_);
            sink = byteSink_;
        }
        if (sink) {
            (*sink)(*this, c);
            continue;
        }
        const bool cr = c == '\r';
        if (c == '\n' && lastWasCr_) {
            lastWasCr_ = false;
            continue;
        }
        lastWasCr_ = cr;
        if (!cr && c != '\n') {
            lineBuffer_ += c;
            continue;
        }
        if (options_.baud > 0 &&
            !SleepUntil(base + std::chrono::duration_cast<Clock::duration>(byteTime * static_cast<double>(i + 1))))
            return;
        std::string line;
        line.swap(lineBuffer_);
        HandleLine(line);
    }
}

void Simulator::HandleLine(const std::string& line) {
    Note(TranscriptEntry::Dir::In, line);
    if (lineHook && lineHook(*this, line)) {
        {
            std::lock_guard lock(stateMutex_);
            ++linesHandled_;
        }
        stateChanged_.notify_all();
        return;
    }
    Fault fault;
    const bool faulty = TakeFault(line, fault);
    if (faulty)
        Note(TranscriptEntry::Dir::Note, "fault " + std::to_string(static_cast<int>(fault.kind)));
    const FaultKind kind = faulty ? fault.kind : FaultKind::DropAck;

    Board::Reply reply;
    if (!faulty || (kind != FaultKind::NoReply && kind != FaultKind::ErrorReply && kind != FaultKind::RawReply)) {
        std::optional<std::size_t> dropAt;
        if (faulty && kind == FaultKind::DropAck)
            dropAt = std::strtoul(fault.text.c_str(), nullptr, 10); // empty: the first byte
        std::lock_guard lock(boardMutex_);
        if (auto edid = edid_.Handle(board_, line))
            reply = *edid;
        else if (auto announced = downloads_.Announce(*this, line, board_.firmware(), dropAt))
            reply = *announced;
        else
            reply = board_.Handle(line);
    }
    std::string body;
    for (const auto& l : reply.lines)
        body += l + "\r\n";
    const std::string echo = line + "\r\n";

    switch (kind) {
    case FaultKind::NoReply:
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
    case FaultKind::ErrorReply:
        Write(echo);
        Write("ERROR\r\n");
        Write(kEnd);
        break;
    case FaultKind::Garbage:
        Write(echo);
        Write(fault.text.empty() ? std::string("\x7f#\xfe@~\x01\x1b[", 9) : fault.text);
        Write(kEnd);
        break;
    case FaultKind::Dc1MidPiece:
        Write(echo);
        Write(body + kEnd + (fault.text.empty() ? "tail" : fault.text));
        if (SleepFor(fault.delayMs))
            Write("\r\n" + kEnd);
        break;
    case FaultKind::Dc1Alone:
        Write(echo);
        Write(body + ">");
        if (SleepFor(fault.delayMs))
            Write(std::string(1, kDC1));
        break;
    case FaultKind::CloseMidReply:
        Write(echo);
        Write(body.substr(0, body.size() / 2));
        CloseLine();
        break;
    case FaultKind::RawReply:
        Write(fault.text);
        break;
    case FaultKind::DropAck: // not a fault for text lines: the ordinary answer
        Write(echo);
        Write(body);
        Write(kEnd);
        break;
    }
    {
        std::lock_guard lock(stateMutex_);
        ++linesHandled_;
    }
    stateChanged_.notify_all();
}

void Simulator::Write(const std::string& bytes) {
    if (bytes.empty())
        return;
    std::lock_guard lock(writeMutex_);
    // Noted before it goes out, so that whoever has read it finds it in the transcript.
    Note(TranscriptEntry::Dir::Out, bytes);
    if (options_.baud <= 0) {
        WriteRaw(bytes.data(), bytes.size());
    } else {
        // Each byte leaves when the one before it has gone, 10 bits at the baud rate; the
        // writes go out about a millisecond's worth at a time.
        const std::chrono::duration<double> byteTime(10.0 / options_.baud);
        const auto start = std::max(Clock::now(), outFree_);
        const std::size_t chunk = std::max<std::size_t>(1, static_cast<std::size_t>(options_.baud / 10000));
        for (std::size_t i = 0; i < bytes.size(); i += chunk) {
            const std::size_t end = std::min(bytes.size(), i + chunk);
            if (!SleepUntil(start + std::chrono::duration_cast<Clock::duration>(byteTime * static_cast<double>(end))))
                return;
            WriteRaw(bytes.data() + i, end - i);
        }
        outFree_ = start + std::chrono::duration_cast<Clock::duration>(byteTime * static_cast<double>(bytes.size()));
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
    Note(TranscriptEntry::Dir::Note, "line closed");
}

} // namespace zr4sim
