#pragma once

// The converter calibration commands of the simulated board: register writes and reads, the
// three firmware searches, the three stores of a channel's calibration and the configuration
// bytes. The converter is modelled just enough for the searches to have one right answer:
// the output level swings with the gain unless the first offset is at its ideal value, and
// the grabbed pixel of a black field lights up once the second offset passes its ideal value.

#include "Board.h"

#include <array>
#include <string>

namespace zr4sim {

struct CalibrationTruth {
    static constexpr std::array<int, 3> offset1{30, 33, 36}; // red, green, blue
    static constexpr std::array<int, 3> offset2{88, 90, 92};
    static constexpr std::array<int, 3> gain{250, 260, 270};
};

// Handles `rest`, a received line without its "ZR4" and the blanks after it, when it is one
// of the calibration commands; false leaves the line to the rest of the board.
bool HandleCalibration(Board& board, const std::string& rest, Board::Reply& reply);

// A register of a channel ('A' or 'B'; the gain letters 'I' and 'J' reach the same channels)
// as two upper-case hexadecimal digits; "00" when never written.
std::string CalibrationRegister(const Board& board, char channel, int address);

// What the last store of a kind ("O1", "O2" or "GN") for a channel held, its values joined by
// one blank; empty when never stored.
std::string StoredCalibration(const Board& board, const std::string& kind, char channel);

} // namespace zr4sim
