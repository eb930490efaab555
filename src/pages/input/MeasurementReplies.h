#pragma once

// How the measurement dialogs read the board's measurement replies; no widgets, so that the
// reading can be tried on any text by itself.

#include <string>

namespace zr4 {

class clsQYModuleProperties;

namespace measure {

// VB's conversion of a text to a truth value: "True"/"False" or any number (non-zero true);
// anything else is a type mismatch.
bool TextToBool(const std::string& text);

// Parses a board line whose values belong to one input into input `index` of the module. The
// command engine stores every input's reply in input A of channel 0; for another input the
// line goes through a scratch module and its values are moved to the input they belong to.
void ParseForInput(const std::string& line, clsQYModuleProperties& module, int index);

} // namespace measure
} // namespace zr4
