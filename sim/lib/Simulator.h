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
    int baud = 0;         // 0: as fast as the pseudo-terminal goes; else 10 bits a byte at this rate,
                          // in both directions and in every mode
    std::string linkPath; // when set, a symbolic link to the device is made there
    // A command line ("ZR4 ...") must end with CR LF; a line ended otherwise is answered with
    // an error line. The download announcements, which are not command lines, end at their CR.
    // Off: CR, LF and CR LF all end a line.
    bool strict = true;
    // The turnaround of a USB serial adapter: the adapter holds what the board sends and hands
    // over everything it holds this long after the first byte of it came (its latency timer),
    // so echo, reply and end that follow each other closely reach the program as one piece.
    int latencyMs = 0;
    // A slow board: every reply begins this long after its line came in.
    int lineDelayMs = 0;
    // A download that sends nothing for this long is given up, and the board takes lines again.
    int byteModeTimeoutMs = 2000;
    // The table the board comes back on after a power cycle (0..7); -1: the one it was on.
    int powerOnTable = -1;
};

enum class FaultKind {
    NoReply,        // the line is swallowed: no echo, no reply (a time-out)
    NeverEnd,       // echo and reply lines, but the end of the reply never comes
    LateReply,      // echo at once, the reply after delayMs
    ErrorReply,     // the line is refused and not carried out: the reply is "ERROR" (with
                    // `text`: the refusal in those words, "Syntax error", lines joined by CR LF)
    Garbage,        // the reply lines are replaced by bytes that mean nothing
    Dc1MidPiece,    // the end is sent with more text after DC1 in the same write; the real end follows
    Dc1Alone,       // ">" first, DC1 in a write of its own a little later
    CloseMidReply,  // echo and part of the reply, then, once the program has read them (or after
                    // a second), the line closes; after delayMs the board serves a new line
                    // (DevicePath() names it; the link, if any, is moved to it)
    RawReply,       // exactly `text` is sent in place of echo, reply and end
    DropAck,        // for the byte modes: one acknowledgement is not sent
    LateEcho,       // the echo, reply and end come after delayMs
    SlowAck,        // for the byte modes: one acknowledgement comes delayMs late (about 1 s)
    PowerCycle,     // the line is lost with the power: silence for delayMs (what comes in is
                    // lost), then the board starts afresh with what it keeps across power-up
    SplitReply,     // echo, reply and end go out in pieces of `text` bytes (default 4), delayMs apart
    Dc3End,         // the reply ends with DC3 DC1 in place of ">" DC1
    HeldReply,      // the line is taken, but its answer goes out only when the next line comes
                    // in, just before that line's answer: a board that answers after the program
                    // has given up waiting and written its next line (with `text`: the board
                    // refuses the line, does nothing of it and answers `text`, such as "ERROR 7")
    TextBeforeEcho, // `text` goes out first, then the ordinary echo, reply and end: a board that
                    // talks out of turn while a line is on its way
    Misheard,       // the board takes `text` in place of the line (a line changed on its way in):
                    // it echoes `text` and acts on it
};

// The faults by the names the command line uses ("late-echo"), and back.
const char* FaultName(FaultKind kind);
bool ParseFaultName(const std::string& name, FaultKind& out);

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    std::string match; // applies to the next line holding this text; empty: the next line
    int delayMs = 50;
    std::string text; // ErrorReply (the refusal's wording), Garbage, Dc1MidPiece, RawReply,
                      // SplitReply (piece size), TextBeforeEcho,
                      // HeldReply (a reply in place of the board's),
                      // Misheard (the line the board takes);
                      // DropAck and SlowAck: the byte index in decimal (empty: 0)

    static Fault Make(FaultKind kind, std::string match = {}, int delayMs = 50, std::string text = {}) {
        return Fault{kind, std::move(match), delayMs, std::move(text)};
    }
};

// Why `fault` can never act on a board with this firmware, empty when it can: the byte index of
// drop-ack and slow-ack must be a whole number, and one aimed at the FPGA image (its MATCH holds
// "FPGA") must name a byte the board answers with "x": 128, 256, ..., on a board that
// handshakes at all.
std::string WhyFaultCannotAct(const Fault& fault, const Firmware& firmware);

struct TranscriptEntry {
    enum class Dir { In, Out, Note } dir;
    std::string bytes; // a received line as it came (its end included), one write, or a note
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
    // From now on every board made without a link path of its own gets one in `folder`
    // (board-1.tty, board-2.tty, ...); empty: none. A serial library that locks a device by the
    // name it was opened under then never meets the lock of another process that had the same
    // pseudo-terminal number before.
    static void LinkEveryLineIn(std::string folder);

    void InjectFault(Fault fault);
    // Writes text now, as a board that talks out of turn; returns once it is on the line.
    void SendUnsolicited(const std::string& text);

    // Runs f on the board while the line is not being served.
    template <class F> auto WithBoard(F&& f) {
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
    template <class F> auto WithEdid(F&& f) {
        std::lock_guard lock(boardMutex_);
        return f(edid_, board_);
    }

    std::vector<TranscriptEntry> Transcript() const;
    // The received lines without their ends (the transcript keeps the ends).
    std::vector<std::string> ReceivedLines() const;
    void ClearTranscript();
    // Waits until `count` lines have been handled (answered or swallowed); false after timeoutMs.
    bool WaitForLines(std::size_t count, int timeoutMs) const;
    // Called on the board's thread with each transcript entry as it happens (the executable
    // prints them). May be set while the board runs.
    void OnTranscript(std::function<void(const TranscriptEntry&)> hook);

    // False while a power-cycle fault keeps the board off.
    bool PoweredUp() const;

    // How long a download waits for its next byte before the board gives it up (0: for ever);
    // takes effect at once, also for a download under way.
    void SetByteModeTimeout(int ms);

    // Bytes the board has sent and received, for wire-time figures.
    std::uint64_t BytesOut() const { return bytesOut_; }
    std::uint64_t BytesIn() const { return bytesIn_; }

    // Received bytes not yet handed to the board: the rest of the last read and what waits on
    // the line. For the byte modes: bytes sent before the board could have acknowledged.
    std::size_t BytesWaiting() const;
    // Sleeps on the board's thread; false when the board is stopping.
    bool Pause(int ms) { return SleepFor(ms); }
    void Note(std::string text) { Note(TranscriptEntry::Dir::Note, std::move(text)); }

  private:
    using Clock = std::chrono::steady_clock;

    void Serve();
    void Received(const char* data, std::size_t n);
    void LineEnded(const std::string& raw, std::size_t endLength);
    void WrongEnding(const std::string& raw);
    void HandleLine(const std::string& received, const std::string& raw);
    // A HeldReply answer goes out when the next line comes in.
    void SendHeldAnswer();
    // Sends bytes as the board does, paced and held as the options say. whole: the bytes reach
    // the program as one piece, however they are paced.
    void Write(const std::string& bytes, bool whole = false);
    // Hands bytes that have left the board to the line, or to the adapter that holds them.
    void Deliver(const char* data, std::size_t n);
    void WriteRaw(const char* data, std::size_t n);
    // The adapter's thread: hands over what it holds once per latency period.
    void Adapter();
    // Waits until the program has read everything sent so far; false after timeoutMs.
    bool AwaitRead(int timeoutMs);
    bool SleepUntil(Clock::time_point t); // false when stopping
    bool SleepFor(int ms) { return SleepUntil(Clock::now() + std::chrono::milliseconds(ms)); }
    void Note(TranscriptEntry::Dir dir, std::string bytes);
    void OpenLine();
    void CloseLine();
    // Adds the end that came after a line was taken to that line's transcript entry.
    void NoteLateEnd(char c);
    void PowerCycle(int offMs);
    bool TakeFault(const std::string& line, Fault& out);
    void LineDone();
    bool byteSinkSet() const;

    Options options_;
    std::atomic<int> byteModeTimeoutMs_{0};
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

    mutable std::mutex writeMutex_;
    Clock::time_point outFree_{};
    Clock::time_point inFree_{};
    std::string lineBuffer_; // as received, its end included
    bool lastWasCr_ = false; // a line ended at CR: an LF right after it belongs to it
    bool pendingCr_ = false; // strict: a command line's CR came, its LF has not yet
    Clock::time_point crAt_{};
    Clock::time_point lastByteAt_{};     // the last byte taken in byte mode
    Clock::time_point powerOffUntil_{};  // written under stateMutex_
    std::size_t chunkLeft_ = 0;          // bytes of the current read not yet handed on
    Clock::time_point replyNotBefore_{}; // the arrival of the byte a download answer is for

    // The adapter of the latency option: the pieces the board sent, each with the time it left.
    struct Held {
        std::string bytes;
        Clock::time_point left;
    };
    std::thread adapter_;
    std::mutex adapterMutex_;
    std::condition_variable adapterChanged_;
    std::deque<Held> held_;
    bool handingOver_ = false; // a piece taken from held_ is being written

    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    std::deque<Fault> faults_;
    std::string heldAnswer_; // a HeldReply answer, sent when the next line comes in
    std::shared_ptr<std::function<void(Simulator&, char)>> byteSink_;
    std::shared_ptr<std::function<void(const TranscriptEntry&)>> transcriptHook_;
    std::vector<TranscriptEntry> transcript_;
    std::size_t linesHandled_ = 0;
    std::atomic<std::uint64_t> bytesOut_{0};
    std::atomic<std::uint64_t> bytesIn_{0};
};

} // namespace zr4sim
