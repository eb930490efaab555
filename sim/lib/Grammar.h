#pragma once

// The value checks the board makes on a setting line ("ZR4 WORD=values"), written from the
// board's command grammar: the number of values each word needs and what each value must be
// (a number, a 0/1 switch, one of the word's keywords, a range). The board refuses a line that
// fails a check with an error line and keeps what it held.

#include <string>

namespace zr4sim {

// A number as the board reads it, which is how the program's reader takes one: an optional
// sign, digits with an optional point and fraction, an optional exponent after E or D, within
// the range of a double; or "&H" with hexadecimal digits, "&O" with octal digits, at most 32
// bits, up to 16 bits a signed 16-bit number ("&HFFFF" is -1), else a signed 32-bit one.
bool IsNumber(const std::string& text);
// The value of a text that IsNumber accepts (0 for any other).
double NumberOf(const std::string& text);

// Checks the values of a setting line for `word` (upper case, without "="); `values` is the
// text after the "=". Empty when the line passes, else why the board refuses it.
std::string CheckValues(const std::string& word, const std::string& values);

// The step index (0..11) of a sequence line's step number, which CheckValues has passed.
int StepIndex(const std::string& number);

} // namespace zr4sim
