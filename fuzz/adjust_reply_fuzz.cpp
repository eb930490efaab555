// Reads arbitrary text as the board's replies that the input capture adjustments page reads by
// itself: the boundary detection and a converter phase's sum/difference. A refused reply
// (ZrError: a field that is no number, a value beyond a 32-bit whole number) is an expected
// outcome; a crash, a sanitizer report or any other exception is a failure.

#include "base/VbCompat.h"
#include "pages/input/AdjustReplies.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    for (int which = 0; which < 3; ++which) {
        try {
            (void)zr4::BoundaryDetectionValue(reply, which);
        } catch (const zr4::ZrError&) {
        }
    }
    try {
        (void)zr4::ParseSumDiffReply(reply);
    } catch (const zr4::ZrError&) {
    }
    return 0;
}
