#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string>

namespace zr4::test {

// The far end of a pseudo-terminal, for tests of the serial line without a board: the
// master side, plus an open slave descriptor so that the line stays up between opens. Path()
// is a link to the device in a folder of this peer: the serial port's lock file is named after
// the path it is opened by, and /dev/pts numbers are reused by other processes.
class PtyPeer {
  public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const QString& Path() const { return path_; } // the link
    int MasterFd() const { return master_; }
    void Write(const std::string& bytes);
    // Reads until `count` bytes have come or a few seconds have passed.
    std::string Read(std::size_t count);
    void Hangup(); // closes both ends: the line goes away

  private:
    int master_ = -1;
    int slave_ = -1;
    QTemporaryDir dir_;
    QString path_;
};

} // namespace zr4::test
