#pragma once

// Number readings, number text, integer conversions, the error type and the field splitter
// that the whole program shares. Configuration files and command lines follow the number
// conventions of Visual Basic (Val, CDbl, Str, CInt rounding half to even); these helpers give
// exactly those results, but always with the point as decimal separator, whatever the process
// locale.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zr4 {

// Error numbers the program raises.
enum : std::int64_t {
    ErrTimeout = 0x80040001,      // time-out or transfer problem
    ErrNotConnected = 0x80040002, // "The ZR4 board is not connected."
    ErrInvalidPage = 0x80040003,  // a page's data is not valid
    ErrInvalidLine = 0x80040004,  // invalid command, reply or configuration line
    ErrUnexpected = 0x80040005,   // unexpected text from the board
    ErrDownload = 0x80040006,     // download and file problems
    ErrEdid = 0x80040007,         // EDID read or load failures
    ErrAlias = 1,                 // empty alias
    ErrOverflow = 6,
    ErrSubscript = 9,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrNoControlElement = 340,
    // A file dialog cancelled, or a question answered so that the command ends: no box follows.
    ErrDialogCancel = 32755,
};

// The one failure type: a number and a description, like a raised VB error.
class ZrError : public std::runtime_error {
  public:
    ZrError(std::int64_t number, std::string description);
    std::int64_t number() const { return number_; }
    const std::string& description() const { return description_; }

  private:
    std::int64_t number_;
    std::string description_;
};

// Raise the run-time errors with their standard descriptions.
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseSubscript();
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseTypeMismatch();

// The error number in hexadecimal, upper case, no leading zeros (0x80040001 -> "80040001").
std::string HexNumber(std::int64_t number);

// The one reading and the one writing of hexadecimal digits: the value of a digit of either
// case (-1 for any other character), and a whole number in upper case with at least `width`
// digits (leading zeros; a wider number keeps all its digits).
int HexDigit(char c);
std::string HexText(std::uint64_t value, int width = 0);

// Error box of the pages, the connection window's buttons and the project window:
// text, CR LF CR LF, "Error Number:  0x" and the number.
std::string PageErrorText(const ZrError& e);
// Error box of the main window's menu commands, the file procedures and the like:
// text, CR CR, "Error number = 0x" and the number.
std::string MenuErrorText(const ZrError& e);

// Lenient reading (VB Val): blanks, tabs and line feeds are skipped wherever they stand;
// the leading number is read; "&H" hexadecimal and "&O" octal accepted; never fails.
double Val(std::string_view text);

// Strict reading (VB CDbl): the whole text apart from surrounding blanks must be a number
// written with the point; otherwise error 13. The empty text fails.
double CDbl(std::string_view text);
// Floating division as the tools' language does it: x / 0 is the division error, 0 / 0 and a
// quotient beyond the double range the overflow error.
double FloatDivide(double a, double b);
// True when CDbl would succeed.
bool IsNumeric(std::string_view text);

// General decimal form: at most 15 significant digits (7 for a Single), no trailing zeros,
// no separator for a whole number, exponent form for very large or very small values.
std::string NumText(double value);
std::string NumTextSingle(float value);

// The nearest whole number, an exact half to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2),
// with no range limit; a value that is not finite comes back as it is. Independent of the
// floating-point rounding mode.
double RoundHalfEven(double value);

// Round half to even into a 16-bit integer (CInt), a 32-bit one (CLng) or a byte (CByte);
// outside the range: error 6.
std::int16_t CInt(double value);
std::int32_t CLng(double value);
std::uint8_t CByte(double value);
// CInt of a text read strictly (error 13 for a non-number).
std::int16_t CIntText(std::string_view text);

// Int (toward minus infinity) and Fix (toward zero).
double Int(double value);
double Fix(double value);

// A property or array index given as a whole number must fit 16 bits (error 6 otherwise).
std::int16_t Index16(std::int64_t value);

// Hexadecimal status text: the digits after an implicit "&H" up to the first non-digit;
// up to four digits give a 16-bit two's-complement value, five to eight a 32-bit one,
// no digits 0; more than eight digits overflow (error 6).
std::int32_t HexStatusValue(std::string_view text);

// Field splitter: every character of the separator string ends a field; empty fields
// count; fields are numbered from 1, a field past the last is empty.
class FieldSplitter {
  public:
    FieldSplitter() = default;
    FieldSplitter(std::string_view text, std::string_view separators);
    void Split(std::string_view text, std::string_view separators);
    int NF() const { return static_cast<int>(fields_.size()); }
    std::string Field(int n) const;
    const std::vector<std::string>& Fields() const { return fields_; }

  private:
    std::vector<std::string> fields_;
};

// Case-insensitive comparisons the grammar uses (ASCII only, like the board).
std::string ToUpper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Trim(std::string_view text); // blanks only, like VB Trim

} // namespace zr4
