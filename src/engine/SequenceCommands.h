#pragma once

// The power-sequence command words: PNPU (sequence 0), PNPD (1), BLPU or VIDG (2) and BLPD or
// VIDL (3), one step per line.

#include "engine/CommandGrammar.h"

#include <string>
#include <string_view>
#include <vector>

namespace zr4 {

class clsQYModuleProperties;

// Action and parameter of step index (channel x 12 + step - 1) of sequence 0..3; another
// sequence number raises error 9.
std::string SequenceAction(const clsQYModuleProperties& m, int sequence, int index);
std::string SequenceParam(const clsQYModuleProperties& m, int sequence, int index);
void SetSequenceStep(clsQYModuleProperties& m, int sequence, int index, const std::string& action,
                     const std::string& param);
void SetSequenceAction(clsQYModuleProperties& m, int sequence, int index, const std::string& action);
void SetSequenceParam(clsQYModuleProperties& m, int sequence, int index, const std::string& param);

// The lines of one sequence of a channel: one per step up to the first empty action (at most 12),
// then a CLEAR line for the next step when there is room for one.
std::vector<std::string> BuildSequenceCommands(const clsQYModuleProperties& m, int channel, int sequence,
                                               std::string_view word);

// Reads one step into sequence 0..3 of channel 0; the older words set OldSequencesSeen.
void ParseSequenceStep(const CommandFields& f, clsQYModuleProperties& m, int sequence, bool olderWord);

} // namespace zr4
