#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSerialPort;

namespace zr4 {

// Error numbers of the serial control, with texts a user can act on.
enum : std::int64_t {
    ErrPortInvalid = 8002,      // no device behind the port number, or the device is missing
    ErrPortAlreadyOpen = 8005,  // the device is held by another program or another window
    ErrPortNoPermission = 8010, // the user may not open the device
    ErrPortSetup = 8015,        // the device refused the line parameters
    ErrPortNotOpen = 8018,      // operation valid only when the port is open
    ErrPortLost = 8020,         // the line went away while in use
};

// Baud rate and framing in the control's own notation, "115200,n,8,1".
struct LineSettings {
    int baud = 115200;
    char parity = 'n'; // n, e, o, m, s
    int dataBits = 8;  // 5..8
    int stopBits = 1;  // 1 or 2

    static std::optional<LineSettings> Parse(std::string_view text);
    std::string Text() const;
    bool operator==(const LineSettings&) const = default;
};

// Asks the serial driver behind an open descriptor to hand received bytes on at once
// (ASYNC_LOW_LATENCY) rather than after its latency timer, which on USB adapters costs up to
// 16 ms on every turnaround of the line. False where the device has no such setting (a
// pseudo-terminal) or the driver refused; the line works either way, only slower.
bool RequestLowLatency(int fd);

// One serial-port control: a port number, open and close, write text, read what has come
// in without blocking, byte mode with line settings and buffer sizes, and a wait for data
// that blocks the thread without using the CPU.
//
// Every line parameter is set when the port opens: the baud rate and framing from
// Settings(), and never any flow control. The board ends its replies with DC1, the XON
// character, which a terminal with software flow control would swallow.
class SerialLine {
  public:
    SerialLine();
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // The port number (0 = none, 1..255); the port directory turns it into a device.
    int CommPort() const { return commPort_; }
    void SetCommPort(int number); // 380 outside 0..255; 8000 while open

    // The device path the port opens, or opened.
    QString DevicePath() const;

    bool PortOpen() const;
    void Open();  // raises one of the errors above, with a text for the user
    void Close(); // closing a closed port does nothing

    // Sends the bytes unchanged and returns when the system has taken them all.
    void Output(std::string_view data);
    // Everything received since the last read, "" when nothing is waiting. Never blocks.
    std::string Input();
    // Blocks until data is waiting or the time has passed; true when data is waiting.
    bool WaitForData(int timeoutMs);
    // What WaitForData has taken in already, without asking the system again: one call less
    // for each byte of a download. "" when nothing is waiting.
    std::string TakeWaiting();
    // Bytes received and not yet read.
    std::int64_t InBufferCount();
    // Blocks until everything written has been taken by the system, or the time has passed.
    bool WaitForWritten(int timeoutMs);

    // Line settings; applied at once when the port is open. Error 380 for a malformed text.
    std::string Settings() const { return settings_.Text(); }
    void SetSettings(std::string_view text);
    const LineSettings& Line() const { return settings_; }

    // Modem lines. A pseudo-terminal has none: a failure to set them is not an error.
    void SetDTREnable(bool on);
    void SetRTSEnable(bool on);

    // The line settings a port starts with: the "LineSettings" value of the settings when it
    // holds a valid text, else 115200,n,8,1.
    static LineSettings DefaultLineSettings();

    // The text of a failed open, for a device and the reason (for tests of the wording).
    enum class OpenFailure { Missing, NotSerial, Busy, NoPermission };
    static std::string FailureText(OpenFailure why, int number, const QString& device,
                                   const QString& group = QString());

    // Called with the line when it was lost while in use, after it has been closed and before
    // the loss is raised to the caller; one handler for the program (nullptr: none).
    static void SetLostHandler(std::function<void(SerialLine&)> handler);

    // What the exchanges on this line know of its conversation with the board: BoardExchange
    // keeps it, and no one else reads it; a fresh open starts it afresh.
    struct Conversation {
        // The lines whose answers did not come in their time, in the order written: their
        // answers may still come, and are theirs.
        std::vector<std::string> late;
        // A line timed out or an answer came that belongs to no line written here: the next
        // exchange reads the board's status first and waits for that answer's own echo.
        bool unsettled = false;
        // What had arrived when a wait's time ran out: the start of a late answer, whose rest
        // comes later and is judged with it.
        std::string heard;
    };

  private:
    friend class BoardExchange;
    Conversation& Talk() { return talk_; }

    void ApplyLineSettings();
    void PullReceived();
    [[noreturn]] void LineLost();
    void RequireOpen() const;
    static std::function<void(SerialLine&)>& LostHandler();

    int commPort_ = 0;
    LineSettings settings_;
    bool dtr_ = false;
    bool rts_ = false;
    QString openedPath_;
    QString openedKey_;
    std::unique_ptr<QSerialPort> port_;
    Conversation talk_;
};

} // namespace zr4
