/*
 * Reads and writes numbers the way Visual Basic does, and raises its run-time errors as ZrError.
 * Val and CDbl share RadixValue for "&H" and "&O" digits and ParseDecimal for decimal text; CDbl
 * insists that the whole text is used and lets errors escape, while Val swallows them. NumText and
 * NumTextSingle turn a double back into the shortest general form through GeneralForm. CInt, CLng
 * and CByte pass through RoundHalfEven and a range test that raises error 6, and FieldSplitter,
 * ToUpper and Trim are the plain text helpers.
 */
#include "base/VbCompat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zr4 {

// The base class is built first, so it copies the description before description_ takes it by
// move, and what() keeps the full text.
ZrError::ZrError(std::int64_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

void RaiseOverflow() {
    throw ZrError(ErrOverflow, "Overflow");
}
void RaiseSubscript() {
    throw ZrError(ErrSubscript, "Subscript out of range");
}
void RaiseDivisionByZero() {
    throw ZrError(ErrDivisionByZero, "Division by zero");
}
void RaiseTypeMismatch() {
    throw ZrError(ErrTypeMismatch, "Type mismatch");
}

std::string HexNumber(std::int64_t number) {
    // Negative numbers show as their 32-bit two's complement, as a Long would.
    auto value = static_cast<std::uint64_t>(number);
    // Example: -1 masks to 0xFFFFFFFF and gives "FFFFFFFF"; a non-negative number keeps all its
    // digits, 0x1FF giving "1FF".
    if (number < 0)
        value &= 0xFFFFFFFFull;
    return HexText(value);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string HexText(std::uint64_t value, int width) {
    char buf[40];
    // The star takes the width from the argument: width 4 and 0x1A give "001A". The clamp keeps
    // the text inside the buffer, at most 32 padded digits plus the terminator.
    std::snprintf(buf, sizeof buf, "%0*llX", std::clamp(width, 0, 32),
                  static_cast<unsigned long long>(value));
    return buf;
}

std::string PageErrorText(const ZrError& e) {
    return e.description() + "\r\n\r\nError Number:  0x" + HexNumber(e.number());
}

std::string MenuErrorText(const ZrError& e) {
    return e.description() + "\r\rError number = 0x" + HexNumber(e.number());
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits of a "&H" or "&O" whole number, as VB reads them: up to 16 bits wrap to an Integer,
// up to 32 bits to a Long. Returns false when there are too many digits.
bool RadixValue(std::string_view digits, int radix, double& out) {
    // The test after each digit keeps v below 2^32 before it is multiplied, so the 64-bit value
    // never wraps. Callers pass only digits already checked for the radix, since an invalid one
    // would add -1; an empty digit string gives 0.
    std::uint64_t v = 0;
    for (char c : digits) {
        v = v * radix + HexDigit(c);
        if (v > 0xFFFFFFFFull)
            return false;
    }
    // Example: "FFFF" is 65535, within 16 bits, and reads as -1; "10000" is 65536 and stays 65536;
    // "FFFFFFFF" reads as -1 through the 32-bit cast.
    if (v <= 0xFFFF)
        out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    else
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

// Parses the longest number at the start of s (no blanks inside). Returns the number of
// characters used (0 when there is no number). Exponent letters E and D are both accepted.
std::size_t ParseDecimal(std::string_view s, double& out) {
    // norm collects a form that from_chars reads: the sign, the digits with their point, and the
    // exponent rewritten with "e". out is left untouched when no number is found, so callers set
    // it beforehand.
    std::size_t i = 0;
    std::string norm;
    // A plus sign counts among the characters used but is not copied, since from_chars takes no
    // leading '+'.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            norm += '-';
        ++i;
    }
    bool digits = false;
    while (i < s.size() && IsDigit(s[i])) {
        norm += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        norm += '.';
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            norm += s[i++];
            digits = true;
        }
    }
    // A sign or a point alone, as in "-" or ".", is no number and uses 0 characters.
    if (!digits)
        return 0;
    // The exponent is taken only with at least one digit: "2D3" reads as 2000 using 3 characters,
    // while "1.5E" reads as 1.5 using 3, leaving the "E" for CDbl to reject.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            if (s[j] == '-')
                exp += '-';
            ++j;
        }
        bool expDigits = false;
        while (j < s.size() && IsDigit(s[j])) {
            exp += s[j++];
            expDigits = true;
        }
        if (expDigits) {
            norm += exp;
            i = j;
        }
    }
    // ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (norm.front() == '.' || (norm.size() > 1 && norm[0] == '-' && norm[1] == '.'))
        norm.insert(norm.begin() + (norm.front() == '-' ? 1 : 0), '0');
    double v = 0;
    auto [p, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // Example: "1E400" raises error 6, while "1E-400" reads as 0.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; an exponent beyond the Double range overflows.
        bool negExp = norm.find("e-") != std::string::npos;
        if (!negExp)
            RaiseOverflow();
        v = 0;
    }
    out = v;
    return i;
}

} // namespace

// Only blanks, tabs and line feeds are dropped, so "1 2.5" reads as 12.5 while a carriage return
// ends the number.
double Val(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            s += c;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        bool hex = s[1] == 'H' || s[1] == 'h';
        std::size_t i = 2;
        // The digits end at the first character outside the radix: "&H1G" reads 1, "&O78" reads 7
        // and "&H" alone reads 0.
        while (i < s.size() && (hex ? HexDigit(s[i]) >= 0 : (s[i] >= '0' && s[i] <= '7')))
            ++i;
        double v = 0;
        if (!RadixValue(std::string_view(s).substr(2, i - 2), hex ? 16 : 8, v))
            return 0;
        return v;
    }
    double v = 0;
    try {
        ParseDecimal(s, v);
    } catch (const ZrError&) {
        return 0; // the lenient reading never fails
    }
    return v;
}

// 0 / 0 is tested before the division error, so it gives error 6 and not 11. Example: 1E308 /
// 1E-10 is infinite and raises error 6; a NaN operand also ends as error 6 through the finiteness
// test.
double FloatDivide(double a, double b) {
    if (b == 0) {
        if (a == 0)
            RaiseOverflow();
        RaiseDivisionByZero();
    }
    const double r = a / b;
    if (!std::isfinite(r))
        RaiseOverflow();
    return r;
}

double CDbl(std::string_view text) {
    // Blanks are trimmed first and then tabs at either end; text that is empty after that raises
    // error 13.
    std::string s = Trim(text);
    while (!s.empty() && (s.back() == '\t'))
        s.pop_back();
    while (!s.empty() && s.front() == '\t')
        s.erase(0, 1);
    if (s.empty())
        RaiseTypeMismatch();
    // Unlike Val, the prefix form is strict: no digits or any character outside the radix raises
    // error 13, and more than 32 bits of digits raise error 6.
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        bool hex = s[1] == 'H' || s[1] == 'h';
        std::string_view digits = std::string_view(s).substr(2);
        if (digits.empty())
            RaiseTypeMismatch();
        for (char c : digits)
            if (hex ? HexDigit(c) < 0 : (c < '0' || c > '7'))
                RaiseTypeMismatch();
        double v = 0;
        if (!RadixValue(digits, hex ? 16 : 8, v))
            RaiseOverflow();
        return v;
    }
    double v = 0;
    std::size_t used = ParseDecimal(s, v);
    // Trailing text such as "12abc" or "1.5E" leaves used short of the length and raises error 13;
    // an out-of-range exponent has already raised error 6 inside ParseDecimal.
    if (used == 0 || used != s.size())
        RaiseTypeMismatch();
    return v;
}

// Any ZrError counts as false, so "1E999", which overflows, is not numeric.
bool IsNumeric(std::string_view text) {
    try {
        CDbl(text);
        return true;
    } catch (const ZrError&) {
        return false;
    }
}

namespace {

// The value is first written in scientific form with exactly `significant` digits, so the rounding
// is that of to_chars; the digits are then stripped of trailing zeros and laid out either in
// exponent form or as plain decimals.
std::string GeneralForm(double value, int significant) {
    if (value == 0 || std::isnan(value))
        return "0";
    if (std::isinf(value))
        RaiseOverflow();
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    std::string sci(buf, res.ptr);
    // sci looks like "-6.49304550317830e+01"
    bool negative = sci[0] == '-';
    std::size_t ePos = sci.find('e');
    std::string mantissa = sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // With 15 digits, 1E15 gives "1E+15" and 0.00001 gives "1E-05", while 1E14 and 0.0001 are
    // written out in full.
    if (exponent >= significant || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        char e[16];
        // At least two exponent digits: 1E-5 shows "E-05", 1E300 shows "E+300".
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + e;
    }
    if (exponent < 0) {
        // Example: 0.0012 has exponent -3 and digits "12", giving "0." plus two zeros plus "12".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        return out;
    }
    auto intLen = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= intLen)
        return out + digits + std::string(intLen - digits.size(), '0');
    // Example: 64.930455031783 has digits "64930455031783" and exponent 1, so the point goes after
    // two digits; 1200 instead has digits "12" and is padded to "1200" above.
    return out + digits.substr(0, intLen) + "." + digits.substr(intLen);
}

} // namespace

std::string NumText(double value) {
    return GeneralForm(value, 15);
}
std::string NumTextSingle(float value) {
    // The float widens exactly, and 7 digits hide the widening: 0.1f is 0.100000001490116... as a
    // double but prints "0.1".
    return GeneralForm(static_cast<double>(value), 7);
}

// std::round takes halves away from zero, so an exact half is redone as twice the rounded half:
// 2.5 gives 2*round(1.25) = 2, 3.5 gives 2*round(1.75) = 4. For an infinity the difference is NaN,
// the test fails and round returns it unchanged.
double RoundHalfEven(double value) {
    double r = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5)
        r = 2.0 * std::round(value / 2.0);
    return r;
}

namespace {
// RoundHalfEven within [low, high]; outside it, or not a number: error 6.
double RoundedWithin(double value, double low, double high) {
    // Example: CInt(32767.5) rounds to 32768 and raises error 6, while -32768.5 rounds to the even
    // -32768 and fits; CByte(-0.5) gives -0, which passes as 0.
    const double r = RoundHalfEven(value);
    if (!(r >= low && r <= high))
        RaiseOverflow();
    return r;
}
} // namespace

std::int16_t CInt(double value) {
    return static_cast<std::int16_t>(RoundedWithin(value, -32768.0, 32767.0));
}

std::int32_t CLng(double value) {
    return static_cast<std::int32_t>(RoundedWithin(value, -2147483648.0, 2147483647.0));
}

std::uint8_t CByte(double value) {
    return static_cast<std::uint8_t>(RoundedWithin(value, 0.0, 255.0));
}

std::int16_t CIntText(std::string_view text) {
    return CInt(CDbl(text));
}

double Int(double value) {
    return std::floor(value);
}
double Fix(double value) {
    return std::trunc(value);
}

std::int16_t Index16(std::int64_t value) {
    if (value < -32768 || value > 32767)
        RaiseOverflow();
    return static_cast<std::int16_t>(value);
}

std::int32_t HexStatusValue(std::string_view text) {
    // Only leading hexadecimal digits count; with eight or fewer the value is at most 0xFFFFFFFF,
    // so RadixValue cannot fail and its result is not checked. Example: "8000" gives -32768,
    // "FFFFFFFF" -1 and "12G" 0x12.
    std::size_t n = 0;
    while (n < text.size() && HexDigit(text[n]) >= 0)
        ++n;
    if (n > 8)
        RaiseOverflow();
    double v = 0;
    RadixValue(text.substr(0, n), 16, v);
    return static_cast<std::int32_t>(v);
}

FieldSplitter::FieldSplitter(std::string_view text, std::string_view separators) {
    Split(text, separators);
}

void FieldSplitter::Split(std::string_view text, std::string_view separators) {
    fields_.clear();
    // Empty text gives no field at all; otherwise there is one field more than separators: "a,,b"
    // with "," gives "a", "" and "b", and "," gives two empty fields.
    if (text.empty())
        return;
    std::string current;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            fields_.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // field is built.
            current.clear();
        } else {
            current += c;
        }
    }
    fields_.push_back(std::move(current));
}

std::string FieldSplitter::Field(int n) const {
    // With no fields, as after empty text, every n gives the empty text.
    if (n < 1 || n > NF())
        return {};
    return fields_[static_cast<std::size_t>(n - 1)];
}

std::string ToUpper(std::string_view text) {
    std::string s(text);
    // Only a to z change; other bytes, including those of multibyte characters, stay as they are.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    return ToUpper(a) == ToUpper(b);
}

std::string Trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return std::string(text.substr(b, e - b));
}

} // namespace zr4
