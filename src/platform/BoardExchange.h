#pragma once

#include <cstdint>
#include <string>

namespace zr4 {

class clsQYModuleProperties;
class SerialLine;

// The conversation with a board over one element of the serial-port array: the program
// writes a line ended by CR LF, the board echoes it, sends its reply lines and ends with two
// characters of which the second is DC1. The connection window, the project window, the
// pages and the maintenance commands all talk to the board through this class.
//
// While a reply is awaited the thread sleeps on the serial line: no CPU is used and no user
// input is handled, but window events run, so that windows repaint, and the pointer is busy.
class BoardExchange {
  public:
    static constexpr char DC1 = 0x11;

    // Time-outs in milliseconds.
    static constexpr long kStatusProbeMs = 3000; // "ZR4 Status?" when connecting
    static constexpr long kDirectMs = 5000; // table selection, "ZR4 EXT", live adjustments, calibration, EDID
    static constexpr long kCommandMs = 10000; // every full exchange

    explicit BoardExchange(int commNumber) : commNumber_(commNumber) {}
    int CommNumber() const { return commNumber_; }

    // Collects what arrives until a received piece ends with DC1 (true) or timeoutMs has
    // passed; on the time-out or a closed port shows the error box and returns false, with
    // inBuffer holding what had arrived. A line lost on the way is raised (ErrPortLost): it
    // ends the caller's flow, which says it in its one box. The caller has written its line
    // already.
    bool ReadMixer(std::string& inBuffer, long timeoutMs);

    // One complete exchange: judges and discards pending input (raising 0x80040005
    // "Unexpected Message:  " when the reply error rule calls it an error), sends the line
    // with CR LF and returns the reply without the echo and the end. False after a time-out,
    // whose box ReadMixer has shown; any other failure is raised.
    bool SendCommand(const std::string& commandName, std::string& response);

    // ReadMixer without the time-out box: false after timeoutMs; port failures are raised.
    bool TryReadMixer(std::string& inBuffer, long timeoutMs);

    // SendCommand without the time-out box, for a caller that says in one box of its own what
    // failed and where: false after a time-out (response then holds nothing); other failures
    // are raised as by SendCommand.
    bool SendCommandQuiet(const std::string& commandName, std::string& response);

    // The status probe of a connect: true when a board answered "ZR4 Status?" within the
    // probe time-out and its reply was parsed into the module. Never shows or raises.
    bool CheckForMixerBoard(int channel, clsQYModuleProperties& moduleinfo);

    // For callers that write their own lines: drop whatever is pending, unjudged; write a
    // line followed by CR LF.
    void DiscardPending();
    void WriteLine(const std::string& line);

    // The reply lines of a complete answer, joined by CR LF: the text after the first CR LF
    // without its last four characters ("" when it holds no CR LF).
    static std::string CutReply(const std::string& buffer);
    // The first reply line: the text after the echo's CR LF, up to the next CR LF ("" when the
    // buffer holds no CR LF).
    static std::string FirstReplyLine(const std::string& buffer);

  private:
    SerialLine& Port() const;
    // Appends pieces to buffer until one ends with DC1 (true) or the time has passed (false).
    bool Collect(std::string& buffer, long timeoutMs);
    // One command and its reply; quiet says a time-out as the result only, with no box.
    bool Send(const std::string& commandName, std::string& response, bool quiet);

    int commNumber_;
};

// Lets window events run once, so that windows repaint; user input waits, and a window the
// user asks to close stays open.
void RepaintWhileWaiting();

} // namespace zr4
