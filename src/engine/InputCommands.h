#pragma once

// The input command words: capture timing (ICA), analog converter (ADCA), digital input
// (DVIA/DVIB), video decoder (VIDA/VIDB), colour adjustments (RGBA), stored colour values
// (NVMA) and capture adjustments (ADJA), written from a module and read back into it.

#include "engine/CommandGrammar.h"

#include <string>
#include <string_view>

namespace zr4 {

class clsQYModuleProperties;

// Line builders. The converter builders always read input A of channel 0, whatever the letter:
// the input setup page uses the video builder with the letter "I" for its live decoder line.
std::string BuildADCCommand(const clsQYModuleProperties& m, std::string_view letter);
std::string BuildDVICommand(const clsQYModuleProperties& m, std::string_view letter);
std::string BuildVideoCommand(const clsQYModuleProperties& m, std::string_view letter);
// The others read input A of the given channel (index channel x 2).
std::string BuildICACommand(const clsQYModuleProperties& m, int channel, std::string_view letter);
std::string BuildRGBCommand(const clsQYModuleProperties& m, int channel, std::string_view letter);
std::string BuildNVMCommand(const clsQYModuleProperties& m, int channel, std::string_view letter);
std::string BuildADJCommand(const clsQYModuleProperties& m, int channel, std::string_view letter);

// Readers of the same words into channel 0 (input is 0 for the "A" words, 1 for DVIB/VIDB).
void ParseICA(const CommandFields& f, clsQYModuleProperties& m);
void ParseADC(const CommandFields& f, clsQYModuleProperties& m);
void ParseDVI(const CommandFields& f, clsQYModuleProperties& m, int input);
void ParseVideo(const CommandFields& f, clsQYModuleProperties& m, int input);
void ParseRGB(const CommandFields& f, clsQYModuleProperties& m);
void ParseNVM(const CommandFields& f, clsQYModuleProperties& m);
void ParseADJ(const CommandFields& f, clsQYModuleProperties& m);

// An interlaced input's odd back porch as a frame value, worked out again from the field value
// that the last ICA line carried; progressive inputs are left alone.
void ConvertInterlacedBackPorch(clsQYModuleProperties& m, int index);

} // namespace zr4
