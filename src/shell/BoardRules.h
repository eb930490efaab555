#pragma once

// The rules a connection window applies to what a board reports and to what it sends: the
// firmware version and the board style, the table byte of the status, the lines an Apply sends,
// the frame-ratio clock limit of older firmware and the queries that read a board's settings.
// Standard C++ only, so that each rule is tested without a window or a port.

#include <string>
#include <string_view>
#include <vector>

namespace zr4 {

class clsQYModuleProperties;

// The firmware version as the board status gives it: the configuration and the revision, each
// read as hexadecimal status text, joined by a point and read as a decimal number, so that
// revision 12 of firmware 3 is 3.12, which is below 3.6.
double FirmwareVersion(std::string_view fwConfig, std::string_view fwRev);

// The on-screen-display queries and lines need firmware 3.6 or later.
constexpr double kOsdFirmware = 3.6;

// The firmware major as a number. The board reports it in hexadecimal; for a text of digits
// only, the hexadecimal and the decimal reading agree on every comparison with 3 and 6, and a
// text with a letter (firmware 10 and above) is read as the board meant it.
int FirmwareMajor(std::string_view fwConfig);

// A board that answered the status probe uses the older power sequences and one message
// below firmware 6.0.
bool IsOlderBoard(std::string_view fwConfig, bool boardAnswered);

// The table byte of the status: bits 0 to 2 the table, bit 3 the AUTO mode.
struct BoardTable {
    int table = 0;
    bool autoMode = false;
};
BoardTable TableFromStatus(std::string_view tableText);

// Whether an Apply sends a generated line: empty entries and comment lines never go to the
// board, and the on-screen-display lines only when the firmware label reads 3.6 or more.
bool ApplySendsLine(std::string_view line, std::string_view firmwareLabel);

// Firmware before 6.13 cannot make a frame-ratio output clock above 136 MHz.
constexpr double kFrameRatioClockLimitMHz = 136.0;
bool FirmwareBefore613(std::string_view fwConfig, std::string_view fwRev);
// The output pixel clock in MHz that frame-ratio synchronisation asks for: out frames / in
// frames x output total pixels x output total lines / input line time / input total lines.
// A zero divisor raises the division error (0 / 0 the overflow error).
double FrameRatioClockMHz(const clsQYModuleProperties& m, int channel);
// True when the Apply of the channel must warn about the clock before it sends anything.
bool FrameRatioClockWarning(const clsQYModuleProperties& m, int channel);

// The settings queries that read a board into a window, in the order they are asked.
enum class ReplyForm {
    SingleLine, // the reply is one value line
    MultiLine,  // one line per sequence step
    Numbered,   // three text lines, each parsed with its line number in front
};
enum class QueryCondition {
    Always,
    OutputDCSEnabled, // only when the separate composite sync output is on, as just read
    Osd,              // only from firmware 3.6, as the status just read says
    OsdNewStyle,      // the same, and only for a window in the style of firmware 6.0 and later
};
struct SettingsQuery {
    std::string word;
    ReplyForm form;
    QueryCondition when;
    // Older firmware may not know the word: a refusal leaves the group as it was and the load
    // still counts as complete.
    bool optional = false;
};
// The 26 queries for a window in the older (oldStyle) or the newer board style.
std::vector<SettingsQuery> SettingsQueries(bool oldStyle);
// Whether a query is made, judged on what the module holds when the query's turn comes.
// Reading the composite sync switch can raise the type-mismatch error for a non-Boolean text.
bool QueryWanted(const SettingsQuery& query, const clsQYModuleProperties& m, int channel, bool oldStyle);
// The lines that the reply of a query is read as, in order: "ZR4 <word>=<line>" for each reply
// line (with "<k> " in front of the k-th line of a numbered reply).
std::vector<std::string> ReplyLinesFor(const SettingsQuery& query, const std::string& reply);

// The text of the 0x80040005 error raised when the board refuses to select a table, with the
// reply lines of its answer.
std::string TableRefusedText(const std::string& table, const std::string& reply);

// The message when a status read, made before a line that writes into a table, finds the board
// on another table than the window showed (after a time-out the board may have come back from a
// power cycle on another table): nothing was written.
std::string TableMovedText(int shown, int board);
// The message when the status read before a table window's Save or Restore finds the board on
// another table than the one it was known to be on: it restarted there, and nothing was written.
std::string TableRestartedText(int known, int board);
// The message when the status read that ends an Apply finds the board on another table than the
// one the settings were sent to: it restarted meanwhile and runs that table's settings.
std::string SentButMovedText(int sentTo, int board);

// The message after a load in which the board refused some queries (answered with an error) or
// gave replies that could not be read (each "ZR4 <word>?"); either list may be empty.
std::string RefusedQueriesText(const std::vector<std::string>& refused,
                               const std::vector<std::string>& unreadable = {});

// Runs every validation of a channel's steps, so that its validity flags describe the data it
// holds now (input A of the channel for the input steps).
void RevalidateChannel(clsQYModuleProperties& m, int channel);

// VB's conversion of a text to Boolean: "True"/"False" in any case or a number (0 is False);
// anything else raises the type-mismatch error.
bool CBoolText(std::string_view text);

} // namespace zr4
