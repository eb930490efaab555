/*
 * Opens the simulated board's device as a raw serial line and moves bytes over it with plain POSIX
 * calls. The constructor puts the line in raw mode with software flow control off, and Send loops
 * until every byte is written. The four read methods share one poll-and-read loop and differ only
 * in the test that ends it. Each read stops at its deadline, or marks the line closed when a read
 * returns nothing or fails; that flag stays set for Closed to report.
 */
#include "sim/SimClient.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace zr4sim::test {

SimClient::SimClient(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0)
        throw std::runtime_error("cannot open " + path);
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    // cfmakeraw clears IXON but leaves IXOFF and IXANY as they were; clearing all three keeps DC1
    // (0x11), the end of every reply, in the data rather than taken as flow control.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    ::tcsetattr(fd_, TCSANOW, &t);
}

SimClient::~SimClient() {
    if (fd_ >= 0)
        ::close(fd_);
}

void SimClient::Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write only advances done; EINTR and EAGAIN retry the same remaining range, and
        // any other failure throws.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (errno != EINTR && errno != EAGAIN)
            throw std::runtime_error("write failed");
    }
}

namespace {
// Appends what each read brings until done(collected, bytesOfThisRead) says stop, the deadline
// passes or the line closes; what was collected is returned in every case.
template <class Done> std::string ReadUntil(int fd, int timeoutMs, bool& closed, Done done) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return out;
        pollfd p{fd, POLLIN, 0};
        // A timeout or failed poll goes back to recompute what is left of the deadline, so a wait
        // never runs past it.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[1024];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Zero or an error right after poll reported data means the other end has gone.
        if (n <= 0) {
            closed = true;
            return out;
        }
        out.append(buf, static_cast<std::size_t>(n));
        if (done(out, static_cast<std::size_t>(n)))
            return out;
    }
}
} // namespace

std::string SimClient::ReadReply(int timeoutMs) {
    // Only the last byte is tested, so a DC1 inside a read that is followed by more bytes does not
    // end the reply.
    return ReadUntil(fd_, timeoutMs, closed_,
                     [](const std::string& s, std::size_t) { return s.back() == 0x11; });
}

std::string SimClient::ReadBytes(std::size_t count, int timeoutMs) {
    return ReadUntil(fd_, timeoutMs, closed_,
                     [count](const std::string& s, std::size_t) { return s.size() >= count; });
}

std::string SimClient::ReadPiece(int timeoutMs) {
    return ReadUntil(fd_, timeoutMs, closed_, [](const std::string&, std::size_t) { return true; });
}

std::string SimClient::Drain(int timeoutMs) {
    // Never satisfied, so it reads for the whole timeout unless the line closes first.
    return ReadUntil(fd_, timeoutMs, closed_, [](const std::string&, std::size_t) { return false; });
}

} // namespace zr4sim::test
