#pragma once

#include <cstdint>
#include <string>

namespace zr4 {

// The board's three contrast gain tables: their step counts and input voltage ranges, and the
// table-write command lines ("ZR4 WGT") that put one row's gain code into the board.
struct ContrastTableShape {
    int steps;
    double lowVolts;
    double highVolts;
};
const ContrastTableShape& ContrastTable(int table); // table 1..3

// The 12-bit input code of a voltage (-10 V = 0, +10 V = 4095), an exact half rounded up.
int InputCode(double volts);

// The command up to the gain for row `row` (0 = top, the highest board step) of `table`:
// "ZR4 WGT tt ss ff ff ll ll " with the board step and the step's first and last codes.
std::string GainTableCommandPrefix(int table, int row);
// The whole line: the prefix and the 10-bit gain code as two hexadecimal pairs.
std::string GainTableCommand(const std::string& prefix, int gainCode);

// The default curve's gain of a row, in percent, as the editor sets it.
double DefaultGain(int table, int row);

} // namespace zr4
