#pragma once

// What the board reports rather than what it is configured with: the status reply (STATUS) and
// the input measurements (MEAS2, MEAS). Read only; the generator never writes them.

#include "engine/CommandGrammar.h"

namespace zr4 {

class clsQYModuleProperties;

void ParseStatus(const CommandFields& f, clsQYModuleProperties& m);
void ParseMeas2(const CommandFields& f, clsQYModuleProperties& m);
void ParseMeas(const CommandFields& f, clsQYModuleProperties& m);

} // namespace zr4
