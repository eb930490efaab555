#pragma once

// The output command words of a channel: output timing (OTIME), composite sync (OCSYNC),
// synchronisation source (OSYNC), electrical format (OFORM) and scaling and positioning of
// input A (SCPA), written from a module and read back into channel 0.

#include "engine/CommandGrammar.h"

#include <string>
#include <string_view>

namespace zr4 {

class clsQYModuleProperties;

std::string BuildOTIMECommand(const clsQYModuleProperties& m, int channel);
std::string BuildOCSYNCCommand(const clsQYModuleProperties& m, int channel);
std::string BuildOSYNCCommand(const clsQYModuleProperties& m, int channel);
std::string BuildOFORMCommand(const clsQYModuleProperties& m, int channel);
std::string BuildSCPCommand(const clsQYModuleProperties& m, int channel, std::string_view letter);

void ParseOTIME(const CommandFields& f, clsQYModuleProperties& m);
void ParseOCSYNC(const CommandFields& f, clsQYModuleProperties& m);
void ParseOSYNC(const CommandFields& f, clsQYModuleProperties& m);
void ParseOFORM(const CommandFields& f, clsQYModuleProperties& m);
void ParseSCP(const CommandFields& f, clsQYModuleProperties& m);

} // namespace zr4
