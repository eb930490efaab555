#pragma once

#include <cstdint>
#include <string_view>

namespace zr4 {

// The version or serial word: hi * 256 + lo.
std::int32_t MakeWord(std::int16_t hi, std::int16_t lo);

// Interlaced vertical back porch: the per-field value of the commands against the frame value
// the data model keeps. blank = total - active in 16-bit arithmetic (error 6 on overflow).
float FieldToFrameBackPorch(std::int16_t total, std::int16_t active, float backPorch, float syncWidth);
float FrameToFieldBackPorch(std::int16_t total, std::int16_t active, float backPorch, float syncWidth);

// frontPorch = total - active - syncWidth - backPorch, left to right in 16-bit arithmetic;
// on overflow raises error 6 and leaves frontPorch unchanged.
void CalcFrontPorch(std::int16_t total, std::int16_t active, std::int16_t syncWidth, std::int16_t backPorch,
                    std::int16_t& frontPorch);

// 16-bit subtraction with the overflow error.
std::int16_t Sub16(std::int32_t a, std::int32_t b);

} // namespace zr4
