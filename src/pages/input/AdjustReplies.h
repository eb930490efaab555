#pragma once

// The board's replies that the input capture adjustments page reads by itself rather than through
// the command parser: the boundary detection ("ZR4 IBD") and one converter phase's sum/difference
// ("ZR4 SumDiff"). Both are fields separated by blanks, CR, LF, DC1 and DC3; a field that is no
// number raises the strict conversion's ZrError. No widgets, so that the reading can be tried on
// any text by itself.

#include <cstdint>
#include <string>

namespace zr4 {

// The adjustment the boundary detection found: `which` 0 is the horizontal (field 5), 1 the
// vertical (field 6) and 2 the vertical active adjustment (field 7). Read one at a time, so that a
// page shows each value up to the first that is no number.
double BoundaryDetectionValue(const std::string& reply, int which);

// Field 5, as a 32-bit whole number.
std::int32_t ParseSumDiffReply(const std::string& reply);

} // namespace zr4
