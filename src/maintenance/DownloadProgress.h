#pragma once

// What the byte-mode downloads share besides the port take-over: the progress window kept up
// by time rather than by byte, and the wait for the board's acknowledgement that keeps the
// windows painting while it waits.

#include <chrono>
#include <cstdint>

class QProgressBar;

namespace zr4 {

class SerialLine;

// Sets the progress bar and lets window events run at most every 50 ms however fast the bytes
// go, and at least that often while a wait goes on, so that the window repaints without a
// pass of events for every byte.
class DownloadProgress {
  public:
    static constexpr std::chrono::milliseconds kInterval{50};

    explicit DownloadProgress(QProgressBar* bar);

    // The index of the byte just sent; shown when the interval has passed.
    void Sent(int index);
    // Shows the latest index and lets events run when the interval has passed (for waits).
    void Tick();

  private:
    void Show();

    QProgressBar* bar_;
    int index_ = 0;
    std::chrono::steady_clock::time_point next_;
};

// Waits on the download's line for a received piece that begins with `first`; pieces that
// begin with anything else are dropped. False when timeoutMs (on the program's clock) passed
// first. Sleeps on the line meanwhile, waking for the progress window at its interval.
bool AwaitAcknowledgement(SerialLine& line, char first, long timeoutMs, DownloadProgress& progress);

} // namespace zr4
