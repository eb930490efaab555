/*
 * 16-bit arithmetic that raises error 6 on overflow, and the interlaced back-porch conversion
 * built on it.
 */
#include "engine/NumericHelpers.h"

#include "base/VbCompat.h"

#include <cmath>

namespace zr4 {

std::int32_t MakeWord(std::int16_t hi, std::int16_t lo) {
    // Works in 32-bit arithmetic, so hi 6 and lo 2 give 1538 without overflow.
    return static_cast<std::int32_t>(hi) * 256 + lo;
}

std::int16_t Sub16(std::int32_t a, std::int32_t b) {
    std::int32_t r = a - b;
    if (r < -32768 || r > 32767)
        RaiseOverflow();
    return static_cast<std::int16_t>(r);
}

namespace {
// blank - Int(blank / 2), the lines the frame value carries beyond one field's.
float ExtraLines(std::int16_t total, std::int16_t active) {
    std::int16_t blank = Sub16(total, active);
    // Blank 45 gives half 22 and 23 extra lines; an odd blank keeps its larger half.
    auto half = static_cast<float>(std::floor(blank / 2.0));
    return static_cast<float>(blank) - half;
}
} // namespace

float FieldToFrameBackPorch(std::int16_t total, std::int16_t active, float backPorch, float /*syncWidth*/) {
    return backPorch + ExtraLines(total, active);
}

float FrameToFieldBackPorch(std::int16_t total, std::int16_t active, float backPorch, float /*syncWidth*/) {
    return backPorch - ExtraLines(total, active);
}

void CalcFrontPorch(std::int16_t total, std::int16_t active, std::int16_t syncWidth, std::int16_t backPorch,
                    std::int16_t& frontPorch) {
    // Each step is checked, and frontPorch is written only after all three succeed: 525, 480, 2,
    // 33 gives 10.
    std::int16_t r = Sub16(total, active);
    r = Sub16(r, syncWidth);
    r = Sub16(r, backPorch);
    frontPorch = r;
}

} // namespace zr4
