#pragma once

// Helpers of the command engine's tests: error numbers, both decimal-separator locales, and a
// whole-module snapshot so that a parse case can state every property it changes and nothing else.

#include "base/VbCompat.h"
#include "model/clsQYModuleProperties.h"
#include "support/CoreTestSupport.h"

#include <clocale>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zr4::test {

// Every element of every property, read by name, in catalogue order ("<error n>" when the read
// fails, as the derived output clock can).
std::vector<std::string> Snapshot(const clsQYModuleProperties& m);

// "Name(i)" or "Name(i,j)" (or "Name" for a scalar) of each element that differs, with its
// value in `after`.
using Changes = std::map<std::string, std::string>;
Changes Diff(const std::vector<std::string>& before, const std::vector<std::string>& after);

// Parses one line into the module and reports what it changed and whether it was refused.
// A refusal must carry exactly 0x80040004 and "Invalide Line:  " with the line.
struct ParseOutcome {
    bool refused = false;
    Changes changes;
};
ParseOutcome ParseAndDiff(clsQYModuleProperties& m, const std::string& line);

// A parse case of a table: the line, whether it is refused, and every property it changes.
struct ParseCase {
    std::string line;
    bool refused;
    Changes changes;
};
// Runs each case on a module prepared by `setup` (a new module when it is empty).
void RunParseCases(const std::vector<ParseCase>& cases, void (*setup)(clsQYModuleProperties&) = nullptr);

// Reads a fixture below tests/fixtures as lines split at LF (a last empty piece is dropped).
std::vector<std::string> ReadFixtureLines(const std::string& relativePath);

} // namespace zr4::test
