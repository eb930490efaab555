#pragma once

#include <string>

namespace zr4sim::test {

// The program's end of the simulated board's line, opened with plain POSIX calls so that
// the board is tested on its own.
class SimClient {
  public:
    explicit SimClient(const std::string& path);
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    void Send(const std::string& bytes);
    // Everything that arrives until a read ends with DC1, or until timeoutMs has passed.
    std::string ReadReply(int timeoutMs = 5000);
    // Sends line + CR LF and reads the reply.
    std::string Exchange(const std::string& line) {
        Send(line + "\r\n");
        return ReadReply();
    }
    // Reads until `count` bytes have come, or until timeoutMs has passed.
    std::string ReadBytes(std::size_t count, int timeoutMs = 5000);
    // The next piece the line hands over: what one read returns ("" after timeoutMs).
    std::string ReadPiece(int timeoutMs = 5000);
    // Reads whatever comes within timeoutMs.
    std::string Drain(int timeoutMs);
    bool Closed() const { return closed_; }

  private:
    int fd_ = -1;
    bool closed_ = false;
};

} // namespace zr4sim::test
