#pragma once

// The shared grammar of board command lines: the word splitter, the invalid-line error and the
// field checks that every command word uses when a line is read back into a module.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zr4 {

// Raises 0x80040004 "Invalide Line:  " followed by the line exactly as it was given.
[[noreturn]] void RaiseInvalidLine(std::string_view line);

// A byte that the serial line or the board's reader takes as a control: below 0x20 other than
// Tab, or DEL (0x7F). CR and LF end a line, DC1 ends a reply; none of them belongs in a line.
bool HoldsControlCharacter(std::string_view line);

// Splits a line into words: word 0 is the prefix or the comment marker, word 1 the command word
// or comment key (ended by the first "="), the values follow, separated by runs of blanks and
// tabs. A separator inside or after word 1 before any "=" makes the line invalid.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The text after the line's first "=" without the blanks and tabs that directly follow it,
// up to the end of the line (inner and trailing blanks kept).
std::string RestOfLine(std::string_view line);

// "ZR4 ", the word, "=" and the values, each separated from the next by one blank.
std::string MakeCommandLine(std::string_view word, const std::vector<std::string>& values);

// Exactly "1" or "0", as written.
bool IsSwitch(std::string_view value);

// The value in upper case equals one of the keywords.
bool IsKeyword(std::string_view value, std::initializer_list<std::string_view> keywords);

// Single-precision reading of a property text: strict (error 13 for a non-number), error 6
// beyond the range of a Single.
float SingleOf(std::string_view text);
float ToSingle(double value);

// The values of one tokenized command line, numbered from 1 (value k is word k + 1), with the
// checks that refuse the line. Holds references: lives only during one ParseReply call.
class CommandFields {
  public:
    CommandFields(std::string_view line, const std::vector<std::string>& words)
        : line_(line), words_(words) {}

    int Count() const { return static_cast<int>(words_.size()) - 2; }
    const std::string& operator[](int k) const { return words_.at(static_cast<std::size_t>(k) + 1); }
    // The strict number of a value that has passed its numeric check.
    double Number(int k) const;
    std::string_view Line() const { return line_; }

    [[noreturn]] void Refuse() const { RaiseInvalidLine(line_); }
    void NeedCount(int n) const {
        if (Count() < n)
            Refuse();
    }
    void NeedNumeric(int k) const;
    void NeedNumeric(int first, int last) const {
        for (int k = first; k <= last; ++k)
            NeedNumeric(k);
    }
    void NeedSwitch(int k) const {
        if (!IsSwitch((*this)[k]))
            Refuse();
    }
    void NeedKeyword(int k, std::initializer_list<std::string_view> keywords) const {
        if (!IsKeyword((*this)[k], keywords))
            Refuse();
    }

  private:
    std::string_view line_;
    const std::vector<std::string>& words_;
};

} // namespace zr4
