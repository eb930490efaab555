/*
 * Turns board command lines into words and back, and checks their fields. SplitCommandLine yields
 * the prefix, the command word and the values. CommandFields wraps that result so that a reader
 * numbers values from 1, and every failed check raises the invalid-line error carrying the whole
 * line. MakeCommandLine builds the lines that a reader later splits, and ToSingle and SingleOf
 * narrow numbers with the overflow error.
 */
#include "engine/CommandGrammar.h"

#include "base/VbCompat.h"

#include <cmath>
#include <limits>

namespace zr4 {

void RaiseInvalidLine(std::string_view line) {
    throw ZrError(ErrInvalidLine, "Invalide Line:  " + std::string(line));
}

bool HoldsControlCharacter(std::string_view line) {
    for (char c : line) {
        // Read as unsigned, so bytes above 0x7F count as text rather than as controls.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            return true;
    }
    return false;
}

namespace {
bool IsSeparator(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    // Word 0 exists from the start, and each separator run opens the next word: "ZR4 ICA=1  2"
    // gives "ZR4", "ICA", "1", "2". A second blank after the prefix already lies in word 1 before
    // any "=", so it refuses the line.
    std::vector<std::string> words(1);
    bool inSeparator = false;
    bool equalsSeen = false;
    for (char c : line) {
        std::size_t current = words.size() - 1;
        if (!IsSeparator(c)) {
            if (current == 1 && c == '=') {
                equalsSeen = true;
                // Counts as a separator run, so blanks right after "=" open no empty value.
                inSeparator = true;
                words.emplace_back();
            } else {
                words.back() += c;
                inSeparator = false;
            }
        } else if (current == 1 && !equalsSeen) {
            // The command word runs up to its "="; a blank there is a malformed line.
            RaiseInvalidLine(line);
        } else if (!inSeparator) {
            inSeparator = true;
            words.emplace_back();
        }
    }
    // A trailing separator left one empty word; "ZR4 ICA=" thus ends with two words, a Count of 0.
    if (words.size() > 1 && words.back().empty())
        words.pop_back();
    return words;
}

std::string RestOfLine(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return {};
    std::size_t start = eq + 1;
    while (start < line.size() && IsSeparator(line[start]))
        ++start;
    return std::string(line.substr(start));
}

std::string MakeCommandLine(std::string_view word, const std::vector<std::string>& values) {
    std::string line = "ZR4 ";
    line += word;
    line += '=';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += values[i];
    }
    return line;
}

bool IsSwitch(std::string_view value) {
    return value == "1" || value == "0";
}

bool IsKeyword(std::string_view value, std::initializer_list<std::string_view> keywords) {
    std::string upper = ToUpper(value);
    for (std::string_view k : keywords)
        if (upper == k)
            return true;
    return false;
}

float ToSingle(double value) {
    // A Single conversion beyond its range overflows rather than wrapping to infinity.
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        RaiseOverflow();
    return static_cast<float>(value);
}

float SingleOf(std::string_view text) {
    return ToSingle(CDbl(text));
}

double CommandFields::Number(int k) const {
    return CDbl((*this)[k]);
}

void CommandFields::NeedNumeric(int k) const {
    if (!IsNumeric((*this)[k]))
        Refuse();
}

} // namespace zr4
