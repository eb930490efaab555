#pragma once

#include <QString>
#include <string>

namespace zr4::test {

// The far end of a pseudo-terminal, for tests of the serial line without a board: the
// master side, plus an open slave descriptor so that the line stays up between opens.
class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const QString& Path() const { return path_; }
    int MasterFd() const { return master_; }
    void Write(const std::string& bytes);
    // Reads until `count` bytes have come or a few seconds have passed.
    std::string Read(std::size_t count);
    void Hangup(); // closes both ends: the line goes away

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

} // namespace zr4::test
