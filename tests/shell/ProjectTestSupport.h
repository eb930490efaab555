#pragma once

#include "model/clsQYModuleProperties.h"

#include <QString>
#include <string>
#include <vector>

namespace zr4::test {

// A table configuration that every validation of a download accepts: 1024x768 in and out.
clsQYModuleProperties ValidTable();

// Writes a configuration file as a connection window saves one: the connection line, the
// generated lines of channel 0 in the chosen sequence style, and a final empty line.
void WriteConfigFile(const QString& path, const clsQYModuleProperties& module, bool oldStyle = false);

// Writes raw lines, each ended by CR LF, in code page 1252.
void WriteLines(const QString& path, const std::vector<std::string>& lines);

// The file's bytes, or "" when it cannot be read.
QByteArray FileBytes(const QString& path);

} // namespace zr4::test
