// Reads arbitrary text as an EDID text file. A refused file (ZrError) is an expected outcome; a
// crash, a sanitizer report or any other exception is a failure.

#include "base/VbCompat.h"
#include "maintenance/EdidFiles.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)zr4::ReadEdidText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const zr4::ZrError&) {
    }
    return 0;
}
