#pragma once

#include <string_view>

namespace zr4 {

class clsQYModuleProperties;

// Reads one command line, board reply (as "ZR4 <word>=<reply>") or configuration-file line into
// channel 0 of the module. Empty lines and unknown comment lines are ignored; a line that the
// grammar refuses (also any line, comment lines included, holding a control character other than
// Tab) raises 0x80040004 "Invalide Line:  " and the line, keeping whatever the
// command word had stored before its failing check. Errors of the module's properties pass.
void ParseReply(std::string_view line, clsQYModuleProperties& moduleinfo);

} // namespace zr4
