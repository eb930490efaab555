#pragma once

// The panel command words of a channel: video-lost behaviour (VLST), contrast control (CTRST)
// and brightness control (BRGHT), written from a module and read back into channel 0.

#include "engine/CommandGrammar.h"

#include <string>

namespace zr4 {

class clsQYModuleProperties;

std::string BuildVLSTCommand(const clsQYModuleProperties& m, int channel);
std::string BuildCTRSTCommand(const clsQYModuleProperties& m, int channel);
std::string BuildBRGHTCommand(const clsQYModuleProperties& m, int channel);

// The steps of a contrast table, by its number as the board reads it: table 2 has 16 steps, the
// others 32. A power-up step lies from 1 to that count.
int ContrastTableStepCount(double table);

void ParseVLST(const CommandFields& f, clsQYModuleProperties& m);
void ParseCTRST(const CommandFields& f, clsQYModuleProperties& m);
void ParseBRGHT(const CommandFields& f, clsQYModuleProperties& m);

} // namespace zr4
