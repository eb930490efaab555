#pragma once

// The simulated board on a pseudo-terminal: it serves the line with its own thread, echoes
// each line, answers as a ZR4 board does, ends every reply with ">" and DC1, can pace its
// output like a real line, injects faults on request and keeps a transcript.

#include "Board.h"
#include "Downloads.h"
#include "Edid.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zr4sim {

struct Options {
    Firmware firmware{};
    int baud = 0;         // 0: as fast as the pseudo-terminal goes; else 10 bits a byte at this rate
    std::string linkPath; // when set, a symbolic link to the device is made there
};

enum class FaultKind {
    NoReply,       // the line is swallowed: no echo, no reply (a time-out)
    NeverEnd,      // echo and reply lines, but the end of the reply never comes
    LateReply,     // echo at once, the reply after delayMs
    ErrorReply,    // the reply is a line holding "ERROR", whatever the line was
    Garbage,       // the reply lines are replaced by bytes that mean nothing
    Dc1MidPiece,   // the end is sent with more text after DC1 in the same write; the real end follows
    Dc1Alone,      // ">" first, DC1 in a write of its own a little later
    CloseMidReply, // echo and part of the reply, then the line closes
    RawReply,      // exactly `text` is sent in place of echo, reply and end
    DropAck,       // for the byte modes: one acknowledgement is not sent
};

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    std::string match; // applies to the next line holding this text; empty: the next line
    int delayMs = 50;
    std::string text;  // Garbage, Dc1MidPiece, RawReply; DropAck: the byte index in decimal (empty: 0)

    static Fault Make(FaultKind kind, std::string match = {}, int delayMs = 50, std::string text = {}) {
        return Fault{kind, std::move(match), delayMs, std::move(text)};
    }
};

struct TranscriptEntry {
    enum class Dir { In, Out, Note } dir;
    std::string bytes; // a received line (without its end), one write, or a note
};

class Simulator {
public:
    explicit Simulator(Options options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the pseudo-terminal and starts serving it; throws std::runtime_error on failure.
    void Start();
    void Stop();
    bool Running() const { return running_; }
    // The device path the program opens (the link when one was asked for).
    std::string DevicePath() const;

    void InjectFault(Fault fault);
    // Writes text now, as a board that talks out of turn; returns once it is on the line.
    void SendUnsolicited(const std::string& text);

    // Runs f on the board while the line is not being served.
    template <class F>
    auto WithBoard(F&& f) {
        std::lock_guard lock(boardMutex_);
        return f(board_);
    }

    // Room for the maintenance commands. lineHook sees each received line before the board
    // does and takes it by returning true (answering with SendUnsolicited). While a byte sink
    // is set, received bytes go to it instead of forming lines: the byte modes of the
    // downloads. Both run on the board's thread; the sink may clear itself.
    std::function<bool(Simulator&, const std::string& line)> lineHook;
    void SetByteSink(std::function<void(Simulator&, char)> sink);

    // The byte-mode downloads and the EDID side of the board, both served on every line.
    // A DropAck fault that matches an announcing line drops one acknowledgement of its bytes.
    Downloads& downloads() { return downloads_; }
    template <class F>
    auto WithEdid(F&& f) {
        std::lock_guard lock(boardMutex_);
        return f(edid_, board_);
    }

    std::vector<TranscriptEntry> Transcript() const;
    std::vector<std::string> ReceivedLines() const;
    void ClearTranscript();
    // Waits until `count` lines have been handled (answered or swallowed); false after timeoutMs.
    bool WaitForLines(std::size_t count, int timeoutMs) const;
    // Called on the board's thread with each transcript entry as it happens (the executable
    // prints them). May be set while the board runs.
    void OnTranscript(std::function<void(const TranscriptEntry&)> hook);

    // Bytes the board has sent and received, for wire-time figures.
    std::uint64_t BytesOut() const { return bytesOut_; }
    std::uint64_t BytesIn() const { return bytesIn_; }

private:
    using Clock = std::chrono::steady_clock;

    void Serve();
    void Received(const char* data, std::size_t n);
    void HandleLine(const std::string& line);
    void Write(const std::string& bytes);
    void WriteRaw(const char* data, std::size_t n);
    bool SleepUntil(Clock::time_point t); // false when stopping
    bool SleepFor(int ms) { return SleepUntil(Clock::now() + std::chrono::milliseconds(ms)); }
    void Note(TranscriptEntry::Dir dir, std::string bytes);
    void CloseLine();
    bool TakeFault(const std::string& line, Fault& out);

    Options options_;
    Board board_;
    EdidBus edid_;
    Downloads downloads_;
    std::mutex boardMutex_;

    int master_ = -1;
    int slave_ = -1; // held open so that the line stays up between the program's opens
    int wake_[2] = {-1, -1};
    std::string path_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};

    std::mutex writeMutex_;
    Clock::time_point outFree_{};
    Clock::time_point inFree_{};
    std::string lineBuffer_;
    bool lastWasCr_ = false;

    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    std::deque<Fault> faults_;
    std::shared_ptr<std::function<void(Simulator&, char)>> byteSink_;
    std::shared_ptr<std::function<void(const TranscriptEntry&)>> transcriptHook_;
    std::vector<TranscriptEntry> transcript_;
    std::size_t linesHandled_ = 0;
    std::atomic<std::uint64_t> bytesOut_{0};
    std::atomic<std::uint64_t> bytesIn_{0};
};

} // namespace zr4sim
