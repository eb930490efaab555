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

// A board's reply that says it refused the command, at any feedback level: the text holds
// "error" or "ERROR" (exact case; "Error" alone is not an error).
bool ReplyHoldsError(std::string_view text);

// The reply error rule: at high feedback any non-empty text is an error; otherwise a text
// that holds "error" or "ERROR" (ReplyHoldsError).
bool IsUnexpected(std::string_view text);

// The error for a reply judged a refusal: "Unexpected Response:  " and the reply (0x80040005).
[[noreturn]] void RaiseUnexpectedResponse(std::string_view reply);

} // namespace zr4
