#pragma once

#include <string>
#include <string_view>

namespace zr4 {

// How the program reads the board's answers, written once for every exchange: which answer
// belongs to which line, how long each kind of line is given, how a reply is cut out of what
// arrived, and when a text is a refusal.
//
// The board echoes each line it receives followed by CR LF, sends its reply lines, each ended
// by CR LF, and ends with two characters of which the second is DC1. An answer belongs to the
// line whose echo it starts with.

inline constexpr char kDC1 = 0x11;

// Time-outs in milliseconds.
// "ZR4 Status?" of a connect (the status probe): a board that is there answers at once.
inline constexpr long kStatusProbeMs = 3000;
// A line answered at once, asked on its own rather than as a full exchange: a table selection
// ("ZR4 Table=", also of a connect and a disconnect), "ZR4 EXT", the live adjustments of the
// capture page, and the EDID and calibration register lines. (A download's announcement waits
// as long as its download says, status reads and settings queries as long as a full exchange.)
inline constexpr long kDirectMs = 5000;
// A full exchange (SendCommand): a configuration line, "ZR4 Apply", "ZR4 Save", "ZR4 Restore",
// the settings queries and the status read; storing or restoring a table takes the board longest.
inline constexpr long kCommandMs = 10000;

// How a box names a time-out: "within 5 seconds" for 5000 ms (whole seconds where they are whole).
std::string WithinTimeOut(long ms);

// The echo that starts the answer to `line`: the line as written, then CR LF.
std::string EchoOf(std::string_view line);

// The reply lines of a complete answer, joined by CR LF: the text after the first CR LF without
// its last four characters (the last CR LF and the two closing characters); "" when it holds no
// CR LF or is too short to hold the end.
std::string CutReply(std::string_view answer);
// The first reply line: the text after the echo's CR LF, up to the next CR LF ("" when the
// answer holds no CR LF).
std::string FirstReplyLine(std::string_view answer);

// The reply error rule's test, at any feedback level: a text is a refusal when it contains
// "error" or "ERROR" anywhere (exact case: "Syntax error", "Command ERROR 3", "ERROR7"; "Error"
// alone is none). The board's refusal has no other known form.
bool HoldsErrorWord(std::string_view text);

// The board's refusal of a line, judged on its reply (as CutReply gives it) by HoldsErrorWord,
// whatever the feedback level: the reply to a line that holds none of the board's texts (a
// settings line, "ZR4 Apply", "ZR4 Save", "ZR4 Restore", a table selection, an announcement, a
// status read, the register lines).
bool ReplyHoldsError(std::string_view reply);
// The same for the reply to `line`, which may be a query for a text the board holds: in the
// reply to "ZR4 OSD1?" ... "ZR4 OSD3?" the message's own text lines (the first three lines) are
// data, whatever they say ("VIDEO ERROR", "ERROR 5"); every other line of it, and the reply to any
// other line, is judged by HoldsErrorWord.
bool ReplyHoldsError(std::string_view line, std::string_view reply);
// The reply error rule for the replies of Apply, Save, Restore and the project download: at the
// high feedback level any non-empty reply is unexpected; otherwise a refusal (ReplyHoldsError).
bool IsUnexpected(std::string_view reply);

// The pending-input rule, for text that is no answer to the line being waited for (what was
// left on the line before it was written, text before its echo, the answer to another line):
// raises 0x80040005 "Unexpected Message:  " and the text when it is unexpected; any other such
// text is dropped. At the high feedback level any text is unexpected; otherwise a text that holds
// a refusal. An answer in it (from a line that starts "ZR4 ", its echo, up to the end of that
// answer) is judged as the reply to that line (ReplyHoldsError with the line), so that neither
// the echo of a line carrying a message's text nor the text in a message query's answer reads as
// a refusal; loose text is judged by HoldsErrorWord line by line. `lead` is the wording of the
// exchange that judges it (the input adjustments page says "Unexpected message:  ").
void JudgeUnpairedText(std::string_view text, std::string_view lead = "Unexpected Message:  ");

// Where an answer begins, in text that arrived before a line is written, whose end has not come
// yet: the first line after the last DC1 that is an echo (it begins "ZR4 ", or is the start of
// that at the text's end); npos when there is none. Its end comes with what arrives next.
std::size_t UnendedAnswerStart(std::string_view text);

// The box for a refusal that came after its line's time-out, when the line is settled:
// "The board refused "ZR4 Restore" after its time-out: ERROR 7".
std::string LateRefusalText(std::string_view line, std::string_view reply);

// The error for a reply judged a refusal: "Unexpected Response:  " and the reply (0x80040005).
[[noreturn]] void RaiseUnexpectedResponse(std::string_view reply);

} // namespace zr4
