#pragma once

// The on-screen-display command words: the options of message 1..3 (OSDOpt1..OSDOpt3) and one
// text line of message 1..3 per command line (OSD1..OSD3).

#include "engine/CommandGrammar.h"

#include <string>
#include <string_view>

namespace zr4 {

class clsQYModuleProperties;

// message is 1..3.
std::string BuildOSDOptCommand(const clsQYModuleProperties& m, int channel, int message);
// message and textLine are 1..3. A text that the board could not take as one line (any
// character outside printable ASCII) raises the invalid-line error with the line instead.
std::string BuildOSDTextCommand(const clsQYModuleProperties& m, int channel, int message, int textLine);

// True when every character of the text is printable ASCII (0x20..0x7E).
bool IsPrintableOsdText(std::string_view text);

void ParseOSDOpt(const CommandFields& f, clsQYModuleProperties& m, int message);
void ParseOSDText(const CommandFields& f, clsQYModuleProperties& m, int message);

} // namespace zr4
