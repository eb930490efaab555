/*
 * Opens a pseudo-terminal pair for serial tests, keeps the slave end open and in raw mode, and
 * puts a symlink to it in the peer's temporary folder. Write and Read work on the master end.
 * Hangup closes both descriptors and marks them -1, so the destructor's own Hangup closes nothing
 * a second time.
 */
#include "platform/PtyPeer.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace zr4::test {

PtyPeer::PtyPeer() {
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // ptsname returns a static buffer, so its text is copied at once.
    const std::string device = ::ptsname(master_);
    slave_ = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    path_ = dir_.filePath("peer.tty");
    if (slave_ < 0 || !dir_.isValid() || ::symlink(device.c_str(), QFile::encodeName(path_).constData()) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // Raw mode turns off echo and line editing, so bytes pass through unchanged.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
}

PtyPeer::~PtyPeer() {
    Hangup();
}

void PtyPeer::Hangup() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

void PtyPeer::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        // A write of 0 bytes, or one interrupted with EINTR or EAGAIN, just goes round the loop
        // again.
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            throw std::runtime_error("write to pseudo-terminal failed");
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
}

std::string PtyPeer::Read(std::size_t count) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master_, POLLIN, 0};
        // The 100 ms poll lets the 5 s deadline be checked between waits. A single read may take
        // up to 256 bytes, so the result can be longer than `count`, and it can be shorter if the
        // deadline passes first.
        if (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0)
                out.append(buf, static_cast<std::size_t>(n));
        }
    }
    return out;
}

} // namespace zr4::test
