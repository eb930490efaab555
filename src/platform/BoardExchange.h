#pragma once

#include "engine/ReplyRules.h"

#include <cstdint>
#include <string>

namespace zr4 {

class clsQYModuleProperties;
class SerialLine;

// The conversation with a board over one element of the serial-port array: the program
// writes a line ended by CR LF, the board echoes it, sends its reply lines and ends with two
// characters of which the second is DC1. The connection window, the project window, the
// pages and the maintenance commands all talk to the board through this class. How an answer
// is paired with its line, cut and judged, and the time-outs, are engine/ReplyRules.
//
// An answer belongs to the line whose echo it starts with. Every wait here is for the answer to
// the line last written on the element (SendCommand's own line, or the line given to WriteLine
// or Ask): what arrives before that echo, or as a complete answer to another line (one that
// came after its own time-out), is judged by the pending-input rule and the wait goes on for
// this line's answer within the same time-out. A wait with no line written through this class
// takes the first piece that ends with DC1.
//
// While a reply is awaited the thread sleeps on the serial line: no CPU is used and no user
// input is handled, but window events run, so that windows repaint, and the pointer is busy.
class BoardExchange {
  public:
    explicit BoardExchange(int commNumber) : commNumber_(commNumber) {}
    int CommNumber() const { return commNumber_; }

    // Collects the answer to the line last written until a received piece ends with DC1 (true)
    // or timeoutMs has passed; on the time-out, a closed port or unpaired text the pending-input
    // rule calls unexpected, shows the error box and returns false. inBuffer holds the answer
    // from its echo on (after a time-out: what had arrived and was not judged). A line lost on
    // the way is raised (ErrPortLost): it ends the caller's flow, which says it in its one box.
    // The caller has written its line already.
    bool ReadMixer(std::string& inBuffer, long timeoutMs);

    // One complete exchange: judges and discards pending input (raising 0x80040005
    // "Unexpected Message:  " when the reply error rule calls it an error), sends the line
    // with CR LF, waits for the answer that starts with its echo and returns the reply without
    // the echo and the end. False after a time-out, whose box has been shown; any other failure
    // (unpaired text judged unexpected among them) is raised.
    bool SendCommand(const std::string& commandName, std::string& response);

    // ReadMixer without any box: false after timeoutMs; port failures and unexpected unpaired
    // text are raised.
    bool TryReadMixer(std::string& inBuffer, long timeoutMs);

    // SendCommand without the time-out box, for a caller that says in one box of its own what
    // failed and where: false after a time-out (response then holds nothing); other failures
    // are raised as by SendCommand.
    bool SendCommandQuiet(const std::string& commandName, std::string& response);

    // A line the caller writes itself, and its answer, without any box: writes `line` with CR LF
    // (pending input is left to be judged as text before the echo) and waits for the answer that
    // starts with its echo. False after timeoutMs, with `answer` holding what had arrived; port
    // failures and unexpected unpaired text are raised. `answer` holds the echo, the reply and
    // the end: CutReply and FirstReplyLine take the reply out of it.
    bool Ask(const std::string& line, std::string& answer, long timeoutMs);

    // The status probe of a connect: true when a board answered "ZR4 Status?" within the
    // probe time-out and its reply was parsed into the module. Never shows or raises.
    bool CheckForMixerBoard(int channel, clsQYModuleProperties& moduleinfo);

    // For callers that write their own lines: drop whatever is pending, unjudged; write a
    // line followed by `ending` (CR LF; a download's announcement ends with CR alone). The next
    // wait on the element is for that line's answer.
    void DiscardPending();
    void WriteLine(const std::string& line, const char* ending = "\r\n");

  private:
    SerialLine& Port() const;
    // Waits for the answer to `line` (none: the first piece that ends with DC1) until a piece
    // ends with DC1 after its echo (true) or the time has passed (false).
    bool Collect(std::string& buffer, long timeoutMs, const std::string* line);
    // Collect for the line last written by WriteLine on this element.
    bool CollectWritten(std::string& buffer, long timeoutMs);
    // One command and its reply; quiet says a time-out as the result only, with no box.
    bool Send(const std::string& commandName, std::string& response, bool quiet);

    int commNumber_;
};

// Lets window events run once, so that windows repaint; user input waits, and a window the
// user asks to close stays open.
void RepaintWhileWaiting();

} // namespace zr4
