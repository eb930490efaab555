/*
 * Turns the three contrast gain tables into board write lines: a table's shape splits the 12-bit
 * input codes into one band per step, and each row's line names the table, the step, the band and
 * the gain in hexadecimal pairs.
 */
#include "pages/contrast/ContrastTableCommands.h"

#include "base/VbCompat.h"

#include <cmath>
#include <cstdio>

namespace zr4 {

const ContrastTableShape& ContrastTable(int table) {
    static const ContrastTableShape kTables[3] = {{32, -9, 9}, {16, 0, 5}, {32, 0, 9}};
    if (table < 1 || table > 3)
        RaiseSubscript();
    return kTables[table - 1];
}

int InputCode(double volts) {
    // Example: -9 V gives 1 * 4095 / 20 + 0.5 = 205.25, floored to 205.
    return int(std::floor((volts + 10) * 4095 / 20 + 0.5));
}

namespace {

int FirstCode(const ContrastTableShape& t, int step) {
    // Step 0 starts at code 0, so voltages below the table's low end fall into it.
    if (step == 0)
        return 0;
    const double width = (t.highVolts - t.lowVolts) / t.steps;
    return InputCode(t.lowVolts + step * width);
}

int LastCode(const ContrastTableShape& t, int step) {
    // The top step runs to 4095; every other step ends one code before the next one begins.
    return step == t.steps - 1 ? 4095 : FirstCode(t, step + 1) - 1;
}

// Four hexadecimal digits as two pairs: "0E BF".
std::string HexPairs(int value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X %02X", (value >> 8) & 0xFF, value & 0xFF);
    return buf;
}

} // namespace

std::string GainTableCommandPrefix(int table, int row) {
    const ContrastTableShape& t = ContrastTable(table);
    if (row < 0 || row >= t.steps)
        RaiseSubscript();
    const int step = t.steps - 1 - row;
    char head[32];
    std::snprintf(head, sizeof head, "ZR4 WGT %02d %02X ", table, step);
    return head + HexPairs(FirstCode(t, step)) + " " + HexPairs(LastCode(t, step)) + " ";
}

std::string GainTableCommand(const std::string& prefix, int gainCode) {
    return prefix + HexPairs(gainCode);
}

double DefaultGain(int table, int row) {
    // 199.8046875 is 1023 * 200 / 1024, the highest 10-bit gain code in percent.
    if (row == 0)
        return 199.8046875;
    if (table == 2) {
        if (row == 15)
            return 100;
        const double g = 199.8046875 - row * 99.8046875 / 15;
        return RoundHalfEven(g * 1e7) / 1e7;
    }
    return 200 - 6.25 * row;
}

} // namespace zr4
