#pragma once

#include "engine/ReplyRules.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zr4 {

class clsQYModuleProperties;
class SerialLine;

// The conversation with a board over one element of the serial-port array: the program
// writes a line ended by CR LF, the board echoes it, sends its reply lines and ends with two
// characters of which the second is DC1. The connection window, the project window, the
// pages and the maintenance commands all talk to the board through this class. How an answer
// is paired with its line, cut and judged, and the time-outs, are engine/ReplyRules.
//
// Every exchange is one call that writes its line and waits for that line's answer: the answer
// that starts with the line's echo. What arrives before that echo, or as a complete answer to
// another line, is judged on the way and the wait goes on within the same time-out.
//
// After a time-out (or an answer that belongs to no line written here) the line is settled
// before it is used again: the next exchange first writes "ZR4 Status?" and waits for that
// answer's own echo. Whatever arrives before it for a line that timed out is that line's late
// answer, and its refusal is said as that line's; anything else is judged by the pending-input
// rule. Once the status answer is in, the board has answered or lost every earlier line, so a
// retry of the same line can only take its own answer. A status read is never owed: its late
// answer refuses nothing, and the next status read takes the first status answer as its own.
// A board that answers in time never sees the settle read.
//
// While a reply is awaited the thread sleeps on the serial line: no CPU is used and no user
// input is handled, but window events run, so that windows repaint, and the pointer is busy.
class BoardExchange {
  public:
    explicit BoardExchange(int commNumber) : commNumber_(commNumber) {}

    // What is done with text left on the line before a line is written (on an unsettled line
    // it always goes to the settle read, which judges late answers as their lines').
    enum class Pending {
        Leave,   // judged as text before the line's echo
        Judge,   // judged by the pending-input rule before the line goes out
        Discard, // dropped unjudged
    };

    // One line and its answer, without any box: writes `line` followed by `ending` and waits for
    // the answer that starts with its echo. False after timeoutMs, with `answer` holding what had
    // arrived of it; port failures and unexpected unpaired text are raised. `answer` holds the
    // echo, the reply and the end: CutReply and FirstReplyLine take the reply out of it.
    // `written` (when given) tells whether the line went out: on an unsettled line the status
    // read that settles it may time out first.
    bool Ask(const std::string& line, std::string& answer, long timeoutMs, Pending pending = Pending::Leave,
             const char* ending = "\r\n", bool* written = nullptr);

    // Ask that says a time-out, a closed port or unexpected unpaired text in its own box
    // ("COMM Timeout!" ... "Error Number:  0x80040001") and returns false then: the window's
    // ReadMixer. A line lost on the way is raised (ErrPortLost): it ends the caller's flow, which
    // says it in its one box.
    bool ReadMixer(const std::string& line, std::string& answer, long timeoutMs,
                   Pending pending = Pending::Leave, const char* ending = "\r\n");

    // One complete exchange: judges pending input (raising 0x80040005 "Unexpected Message:  "
    // when the reply error rule calls it an error), sends the line with CR LF, waits for the
    // answer that starts with its echo and returns the reply without the echo and the end. False
    // after a time-out, whose box has been shown; any other failure (unpaired text judged
    // unexpected among them) is raised.
    bool SendCommand(const std::string& commandName, std::string& response);

    // SendCommand without the time-out box, for a caller that says in one box of its own what
    // failed and where: false after a time-out (response then holds nothing); other failures
    // are raised as by SendCommand.
    bool SendCommandQuiet(const std::string& commandName, std::string& response);

    // The status probe of a connect: true when a board answered "ZR4 Status?" within the
    // probe time-out and its reply was parsed into the module. Never shows or raises.
    bool CheckForMixerBoard(clsQYModuleProperties& moduleinfo);

    // Called with the line whenever it becomes unsettled (a time-out, an answer that belongs to
    // no line written here): what was true of the board before may no longer be. One handler
    // for the program (nullptr: none).
    static void SetUnsettledHandler(std::function<void(SerialLine&)> handler);

    // Whether an exchange is waiting for an answer now (no box may open meanwhile).
    static bool Waiting();

    // Judges what is pending on a settled line by the pending-input rule, in the words `lead`
    // ("Unexpected message:  " for the input adjustments page), before anything is written; on
    // an unsettled line it is left to the read that settles it.
    void JudgePending(std::string lead);

    // For the exchanges of a program that ends, when no one is left to read a box: a late
    // refusal judged on the way (by the read that settles the line) is dropped unsaid.
    void SayNoLateRefusal() { sayLateRefusals_ = false; }

    // The read that settles the line and the line itself share one time-out, the line's: for a
    // window that closes, whose wait is bounded as a whole.
    void OneDeadline() { oneDeadline_ = true; }

  private:
    SerialLine& Port() const;
    // The one exchange every call above makes.
    // `written` (when given) is set once the line has gone out.
    // The late refusals heard on the way are said once its waits are over.
    bool Exchange(const std::string& line, std::string& answer, long timeoutMs, Pending pending,
                  const char* ending, bool* written = nullptr);
    bool Converse(const std::string& line, std::string& answer, long timeoutMs, Pending pending,
                  const char* ending, bool* written);
    // Says the late refusals judged so far, each in its box; no wait runs meanwhile.
    void SayHeardRefusals();
    // Writes "ZR4 Status?" and waits for its answer, judging on the way what came late; the
    // line is settled when it is in. `received` is what was waiting on the line before.
    bool Settle(std::string received, long timeoutMs);
    // Waits for the answer to `line` (written already) until a piece ends with DC1 after its
    // echo (true) or the time has passed (false). `buffer` starts with what had been received
    // and not yet looked at.
    bool Collect(std::string& buffer, long timeoutMs, const std::string& line);
    // Text that came before the echo being waited for: late answers of lines that timed out,
    // each judged as its own line's, and anything else by the pending-input rule.
    void JudgeEarlier(std::string_view text);
    void JudgeOther(std::string_view text);
    void Unsettle();
    // One command and its reply; quiet says a time-out as the result only, with no box.
    bool Send(const std::string& commandName, std::string& response, bool quiet);

    int commNumber_;
    bool sayLateRefusals_ = true;
    bool oneDeadline_ = false;
    std::string unpairedLead_ = "Unexpected Message:  ";
    std::vector<std::string> heardRefusals_;
};

// Lets window events run once, so that windows repaint; user input waits, and a window the
// user asks to close stays open.
void RepaintWhileWaiting();

} // namespace zr4
