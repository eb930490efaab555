/*
 * Splits a board reply on the shared separator set and converts the requested field strictly to a
 * number.
 */
#include "pages/input/AdjustReplies.h"

#include "base/VbCompat.h"

namespace zr4 {

namespace {
const std::string kSeparators(" \r\n\x11\x13");
} // namespace

double BoundaryDetectionValue(const std::string& reply, int which) {
    const FieldSplitter fields(reply, kSeparators);
    // Field 5 + which, so which 2 reads field 7.
    return CDbl(fields.Field(5 + which));
}

std::int32_t ParseSumDiffReply(const std::string& reply) {
    const FieldSplitter fields(reply, kSeparators);
    return CLng(CDbl(fields.Field(5)));
}

} // namespace zr4
