#pragma once

#include <string>

namespace zr4 {

class clsQYModuleProperties;

// Rebuilds channel 0's sequences of the style before firmware 6.0 (Panel Power Up/Down,
// Backlight Power Up/Down and the video-lost flags PDPanel/PDBacklight) as Board Initialization,
// Video Detected and Video Lost; Panel Power Down stays. Returns "" or one problem line (ended
// by CR LF) per new sequence that did not fit into 12 steps and was left empty.
std::string ConvertPowerSequences(clsQYModuleProperties& moduleinfo);

// Empties all four sequences of channel 0, which firmware before 6.0 cannot run in the newer
// style, and marks the channel's sequences as not validated.
void ClearPowerSequences(clsQYModuleProperties& moduleinfo);

} // namespace zr4
