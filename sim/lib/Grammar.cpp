/*
 * Checks the values of the board's setting lines and reads numbers the way the board does.
 * ReadNumber picks the "&H" or "&O" integer reader or the decimal reader. IsNumber, NumberOf and
 * StepIndex are built on it, and the per-word checks use them to test each value's position, kind
 * and range. Each check returns an empty string for a line it passes, or the board's error text. A
 * missing count is tested before the values, so a short line reports "Missing values" even when a
 * value it does have is bad.
 */
#include "Grammar.h"

#include "Board.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace zr4sim {

namespace {

bool Digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsSwitch(const std::string& v) {
    return v == "0" || v == "1";
}

bool IsKeyword(const std::string& v, std::initializer_list<const char*> words) {
    const std::string u = Upper(v);
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return u == w; });
}

const char* const kBad = "Invalid value";
const char* const kMissing = "Missing values";

// Values 'from'..'to' (1-based, inclusive) are numbers.
bool Numbers(const std::vector<std::string>& f, std::size_t from, std::size_t to) {
    // Positions are 1-based and inclusive: Numbers(f, 3, 4) tests f[2] and f[3]. A position past
    // the end fails the test.
    for (std::size_t k = from; k <= to; ++k)
        if (k > f.size() || !IsNumber(f[k - 1]))
            return false;
    return true;
}

bool IsType(const std::string& v) {
    return IsKeyword(v, {"PROG", "INT", "INT_STATIC"});
}

std::string CheckSequence(const std::vector<std::string>& f) {
    if (f.size() < 2)
        return kMissing;
    // The step must lie in 1..12, and its rounded index in 0..11. "12.5" fails the first test, and
    // "0.6" fails it too.
    if (!IsNumber(f[0]) || NumberOf(f[0]) < 1 || NumberOf(f[0]) > 12 || StepIndex(f[0]) < 0 ||
        StepIndex(f[0]) > 11)
        return "Invalid step";
    const std::string action = Upper(f[1]);
    static const char* const onOff[] = {"VIDEO", "UUTPOWER", "DISCRETES", "PSS", "BLPOWER"};
    static const char* const level[] = {"BLONOFF",   "DISCRETE0", "DISCRETE1", "DISCRETE2", "DISCRETE3",
                                        "DISCRETE4", "DISCRETE5", "DISCRETE6", "DISCRETE7", "PS0",
                                        "PS1",       "PS2",       "PS3"};
    const auto in = [&](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&](const char* a) { return action == a; });
    };
    // CLEAR and FIELD take no parameter, and any words after them are ignored.
    if (action == "CLEAR" || action == "FIELD")
        return {};
    const bool osd = action == "OSD1" || action == "OSD2" || action == "OSD3";
    if (action != "DELAY" && !osd && !in(onOff) && !in(level))
        return "Invalid action";
    if (f.size() < 3)
        return "Missing parameter";
    const std::string p = f[2];
    if (action == "DELAY")
        return IsNumber(p) ? "" : kBad;
    if (osd) {
        if (Upper(p) == "INF")
            return {};
        if (!IsNumber(p))
            return kBad;
        const double seconds = NumberOf(p);
        // Seconds may have a fraction: "1.5" passes, while "0.5" and "256" do not.
        return seconds >= 1 && seconds <= 255 ? "" : kBad;
    }
    if (in(onOff))
        return IsKeyword(p, {"ON", "OFF"}) ? "" : kBad;
    return IsKeyword(p, {"HIGH", "GROUND"}) ? "" : kBad;
}

std::string CheckContrast(const std::vector<std::string>& f) {
    const std::size_t n = f.size();
    if (n < 1 || !IsKeyword(f[0], {"ANALOG", "DIGITAL", "REMOTE", "NONE"}))
        return kBad;
    const std::string control = Upper(f[0]);
    if (control == "REMOTE" || control == "NONE")
        return {};
    if (n < 2)
        return kMissing;
    // There is no lower bound: any number up to 3 passes.
    if (!IsNumber(f[1]) || NumberOf(f[1]) > 3)
        return kBad;
    if (control == "ANALOG")
        return {};
    if (n < 5)
        return kMissing;
    if (!Numbers(f, 3, 4) || !IsSwitch(f[4]))
        return kBad;
    if (f[4] == "1") {
        if (n < 6)
            return kMissing;
        // With f[1] equal to 2 the sixth value may be 1..16, otherwise 1..32. "DIGITAL 2 0 255 1
        // 16" passes, and the same line ending in 17 is refused.
        const double top = NumberOf(f[1]) == 2 ? 16 : 32;
        if (!IsNumber(f[5]) || NumberOf(f[5]) < 1 || NumberOf(f[5]) > top)
            return kBad;
        if (n == 7 && !IsSwitch(f[6]))
            return kBad;
    } else if (n == 6 && !IsSwitch(f[5])) {
        return kBad;
    }
    return {};
}

std::string CheckBrightness(const std::vector<std::string>& f) {
    const std::size_t n = f.size();
    if (n < 1 || !IsKeyword(f[0], {"DIGITAL", "REMOTE", "NONE"}))
        return kBad;
    const std::string control = Upper(f[0]);
    const auto step = [](const std::string& s) { return s == "1" || s == "2" || s == "4"; };
    if (control == "NONE")
        return {};
    if (control == "REMOTE") {
        if (n < 2)
            return kMissing;
        if (!IsSwitch(f[1]))
            return kBad;
        if (f[1] == "1" && n < 3)
            return kMissing;
        return f[1] == "1" && !IsNumber(f[2]) ? kBad : "";
    }
    // For DIGITAL, f[1] and f[2] must be numbers and f[3] a switch. When f[3] is 1, f[4] is a
    // required number, f[5] an optional switch and f[6] an optional step of 1, 2 or 4. When f[3]
    // is 0, f[4] is an optional switch and f[5] an optional step.
    if (n < 4)
        return kMissing;
    if (!Numbers(f, 2, 3) || !IsSwitch(f[3]))
        return kBad;
    if (f[3] == "1") {
        if (n < 5)
            return kMissing;
        if (!IsNumber(f[4]) || (n >= 6 && !IsSwitch(f[5])) || (n == 7 && !step(f[6])))
            return kBad;
    } else if ((n >= 5 && !IsSwitch(f[4])) || (n == 6 && !step(f[5]))) {
        return kBad;
    }
    return {};
}

} // namespace

namespace {

// "&H" or "&O" digits as the program's reader takes them: up to 16 bits are a 16-bit signed
// number ("&HFFFF" is -1), up to 32 bits a 32-bit one; more digits are no number at all.
bool RadixNumber(const std::string& digits, int radix, double& out) {
    if (digits.empty())
        return false;
    std::uint64_t v = 0;
    for (char c : digits) {
        // Any character that is not a digit of the radix maps to `radix` and so fails the test
        // below. The same goes for '8' or '9' in octal.
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : radix == 16 && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                          : radix;
        if (d >= radix)
            return false;
        v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Testing after each digit keeps v far from the 64-bit limit, and refuses anything past 32
        // bits: "&H100000000" is no number.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    // The value, not the digit count, picks the width. "&HFFFF" and "&H0000FFFF" (65535) become
    // int16 -1, "&H10000" stays 65536, and "&HFFFFFFFF" becomes int32 -1.
    out = v <= 0xFFFF ? static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)))
                      : static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return true;
}

// A decimal number filling the whole text: an optional sign, digits with an optional point and
// fraction, an optional exponent after E or D. Beyond the range of a double it is no number; a
// value too small for one is 0. Read with the point in every locale.
bool DecimalNumber(const std::string& t, double& out) {
    std::size_t p = 0;
    std::string norm;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
        // A '+' is dropped because from_chars takes no leading plus sign.
        if (t[p] == '-')
            norm += '-';
        ++p;
    }
    norm += '0'; // from_chars wants a digit before a leading point
    std::size_t digits = 0;
    while (p < t.size() && Digit(t[p])) {
        norm += t[p++];
        ++digits;
    }
    if (p < t.size() && t[p] == '.') {
        norm += t[p++];
        while (p < t.size() && Digit(t[p])) {
            norm += t[p++];
            ++digits;
        }
    }
    // Digits before and after the point are counted together, so ".5" passes and "." or "-" alone
    // do not.
    if (digits == 0)
        return false;
    bool negativeExponent = false;
    if (p < t.size() && (t[p] == 'E' || t[p] == 'e' || t[p] == 'D' || t[p] == 'd')) {
        ++p;
        // D becomes e for from_chars: "1.5D3" is rebuilt as "01.5e3" and reads 1500.
        norm += 'e';
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
            negativeExponent = t[p] == '-';
            norm += t[p++];
        }
        std::size_t exp = 0;
        while (p < t.size() && Digit(t[p])) {
            norm += t[p++];
            ++exp;
        }
        if (exp == 0)
            return false;
    }
    // Any character left over, a blank included, means the text is not a number.
    if (p != t.size())
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // Out of range with a negative exponent is taken as underflow, so "1e-400" reads 0. With no
    // negative exponent it is overflow, so "1e400" is no number.
    if (ec == std::errc::result_out_of_range) {
        if (!negativeExponent)
            return false;
        v = 0;
    } else if (ec != std::errc() || end != norm.data() + norm.size()) {
        return false;
    }
    out = v;
    return true;
}

bool ReadNumber(const std::string& t, double& out) {
    if (t.size() >= 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h'))
        return RadixNumber(t.substr(2), 16, out);
    if (t.size() >= 2 && t[0] == '&' && (t[1] == 'O' || t[1] == 'o'))
        return RadixNumber(t.substr(2), 8, out);
    return DecimalNumber(t, out);
}

} // namespace

bool IsNumber(const std::string& t) {
    double ignored = 0;
    return ReadNumber(t, ignored);
}

double NumberOf(const std::string& t) {
    double v = 0;
    // Both readers write `out` only on success, so text IsNumber refuses leaves v at 0.
    ReadNumber(t, v);
    return v;
}

int StepIndex(const std::string& number) {
    // A step number with a fraction goes to the nearest step, a half to the even one.
    return static_cast<int>(std::nearbyint(NumberOf(number) - 1));
}

std::string CheckValues(const std::string& word, const std::string& values) {
    const std::vector<std::string> f = Words(values);
    const std::size_t n = f.size();
    // `need` only guards the count. Positions checked beyond it, such as optional values, are
    // tested against n on their own.
    const auto need = [&](std::size_t count) { return n >= count; };

    if (word == "ICA") {
        if (!need(12))
            return kMissing;
        return Numbers(f, 1, 9) && IsSwitch(f[9]) && IsSwitch(f[10]) &&
                       IsKeyword(f[11], {"ADC", "DVI", "VIDEO"})
                   ? ""
                   : kBad;
    }
    if (word == "ADCA") {
        if (!need(10))
            return kMissing;
        if (!IsType(f[0]) || !IsKeyword(f[1], {"DSS", "DCS", "ACS"}) || !Numbers(f, 3, 10))
            return kBad;
        // The eleventh value is optional, but if present it must be a number. Twelve or more
        // values are not checked past the tenth.
        return n == 11 && !IsNumber(f[10]) ? kBad : "";
    }
    if (word == "DVIA" || word == "DVIB") {
        if (!need(3))
            return kMissing;
        return IsSwitch(f[0]) && IsSwitch(f[1]) && IsSwitch(f[2]) && (n < 4 || IsType(f[3])) ? "" : kBad;
    }
    if (word == "VIDA" || word == "VIDB" || word == "VIDI") {
        if (!need(2))
            return kMissing;
        if (!IsType(f[0]) || !IsSwitch(f[1]))
            return kBad;
        // Two values pass, and so do eight or more, but three to seven are an incomplete set and
        // count as missing.
        return n > 2 && n < 8 ? kMissing : "";
    }
    if (word == "RGBA")
        return !need(9) ? kMissing : Numbers(f, 1, 9) ? "" : kBad;
    if (word == "NVMA" || word == "ADJA" || word == "ADJB")
        return !need(4) ? kMissing : Numbers(f, 1, 4) ? "" : kBad;
    if (word == "IBDA" || word == "ADCPHASEA")
        return need(1) ? "" : kMissing;
    if (word == "OTIME") {
        if (!need(10))
            return kMissing;
        if (!Numbers(f, 1, 8) || !IsSwitch(f[8]) || !IsSwitch(f[9]))
            return kBad;
        // The tenth value may close the line, but an eleventh calls for a twelfth, which must be
        // PROG or INT with the eleventh a switch.
        if (n == 11)
            return kMissing;
        return n >= 12 && (!IsSwitch(f[10]) || !IsKeyword(f[11], {"PROG", "INT"})) ? kBad : "";
    }
    if (word == "OCSYNC") {
        if (!need(5))
            return kMissing;
        return IsKeyword(f[0], {"1S1E", "2S1E", "2S2E", "AND", "XOR"}) && Numbers(f, 2, 5) ? "" : kBad;
    }
    if (word == "OSYNC") {
        if (!need(2))
            return kMissing;
        if (!IsKeyword(f[0], {"CLOCK", "RATIO", "FSYNC", "EXT"}) || !IsNumber(f[1]))
            return kBad;
        if (Upper(f[0]) == "RATIO")
            return !need(3) ? kMissing : IsNumber(f[2]) ? "" : kBad;
        return {};
    }
    if (word == "OFORM") {
        if (!need(3))
            return kMissing;
        if (!IsKeyword(f[0], {"LVDS", "PARALLEL"}) || !IsSwitch(f[1]) || !IsSwitch(f[2]))
            return kBad;
        if (Upper(f[0]) == "LVDS" && n < 4)
            return kMissing;
        // The fourth value may not exceed 7. It is required only for LVDS, though PARALLEL checks
        // it too when it is given.
        return n >= 4 && (!IsNumber(f[3]) || NumberOf(f[3]) > 7) ? kBad : "";
    }
    if (word == "SCPA")
        return !need(13) ? kMissing : Numbers(f, 1, 13) ? "" : kBad;
    if (word == "VLST") {
        if (!need(3))
            return kMissing;
        if (!IsSwitch(f[0]) || !IsSwitch(f[1]) || !IsNumber(f[2]))
            return kBad;
        // Three values pass only when at least one of the two switches is on. Four or five are
        // missing values, and six need f[3] through f[5] to be numbers.
        if (n == 3)
            return f[0] == "1" || f[1] == "1" ? "" : kBad;
        if (n < 6)
            return kMissing;
        return Numbers(f, 4, 6) ? "" : kBad;
    }
    if (word == "CTRST")
        return CheckContrast(f);
    if (word == "BRGHT")
        return CheckBrightness(f);
    if (word == "OSDOPT1" || word == "OSDOPT2" || word == "OSDOPT3") {
        if (!need(11))
            return kMissing;
        // f[2] through f[10] must be numbers, and f[4] must lie in 1..4.
        if (!IsSwitch(f[0]) || !IsSwitch(f[1]) || !Numbers(f, 3, 11) || NumberOf(f[4]) < 1 ||
            NumberOf(f[4]) > 4)
            return kBad;
        return n >= 12 && !IsSwitch(f[11]) ? kBad : "";
    }
    if (word == "OSD1" || word == "OSD2" || word == "OSD3") {
        if (!need(1))
            return kMissing;
        if (!IsNumber(f[0]) || NumberOf(f[0]) < 1 || NumberOf(f[0]) > 3)
            return "Invalid text line";
        // The text follows the line number and one separator; a line that ends at the number
        // has no text at all.
        const auto at = values.find(f[0]);
        return at + f[0].size() >= values.size() ? "Invalid text line" : "";
    }
    if (word == "PNPU" || word == "PNPD" || word == "BLPU" || word == "BLPD" || word == "VIDG" ||
        word == "VIDL")
        return CheckSequence(f);
    // A word with no check here passes whatever its values.
    return {};
}

} // namespace zr4sim
