#pragma once

#include <string>
#include <string_view>

namespace zr4 {

class clsQYModuleProperties;

// Reads one command line, board reply (as "ZR4 <word>=<reply>") or configuration-file line into
// channel 0 of the module. Empty lines and unknown comment lines are ignored; a line that the
// grammar refuses (also any line, comment lines included, holding a control character other than
// Tab) raises 0x80040004 "Invalide Line:  " and the line, keeping whatever the
// command word had stored before its failing check. Errors of the module's properties pass.
void ParseReply(std::string_view line, clsQYModuleProperties& moduleinfo);

// After a whole read (a configuration file, or the settings loaded from a board): a Frame Sync
// or External Sync line carries the clock that was sent, which the generator works out from the
// input timing and the frame counts; the counts themselves are in no line. So that channel 0
// sends the line it was read from, the counts are chosen again to give that clock: the counts it
// holds when they do, else the first whole counts that the output page offers (1 to 255) that
// do. When none do, nothing changes, and the result says so: the channel then sends another
// clock than the line carried, which its reader must say. What the generator makes of given
// counts stays as it is.
struct FrameSyncClock {
    std::string source; // "FSYNC" or "EXT"; empty for the other sources
    std::string held;   // the clock the line carried
    std::string sent;   // the clock the channel sends with the counts it now holds
    bool Kept() const { return held == sent; }
};
FrameSyncClock MatchFrameCountsToClock(clsQYModuleProperties& m);

} // namespace zr4
