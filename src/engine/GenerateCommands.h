#pragma once

#include <array>
#include <string>

namespace zr4 {

class clsQYModuleProperties;

constexpr int kCommandLinesPerChannel = 76;
using CommandLineRow = std::array<std::string, kCommandLinesPerChannel>;
using CommandLineTable = std::array<CommandLineRow, 2>;

// The program-wide command-line table: one row of 76 lines per channel, filled by
// GenerateCommands from line 0 without gaps, "" after the last line.
CommandLineTable& CommandLines();

// Empties the channel's row (error 9 for a channel other than 0 and 1).
void ClearCommandLines(int channel);

// Turns one channel of the module into its ordered command and comment lines. oldStyle selects
// the style of firmware below 6.0 (BLPU/BLPD and a single on-screen message). A line that would
// hold a control character other than Tab raises 0x80040004 "Invalide Line:  " with that line.
// After an error the row holds the lines made before the failing one.
void GenerateCommands(int channel, const clsQYModuleProperties& moduleinfo, bool oldStyle);

} // namespace zr4
