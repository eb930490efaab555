#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zr4 {

// The board's on-screen-display font: one 12 x 18 pixel glyph for each character code 0 to
// 127. The board has no glyphs above 127.
constexpr int kFontCharacters = 128;
constexpr int kFontRows = 18;
constexpr int kFontColumns = 12;
constexpr int kFontTableSize = kFontCharacters * kFontRows; // 2304 rows
constexpr int kFontByteCount = kFontTableSize * 2;          // 4608 bytes

// The glyphs as texts, index = character code: 18 fields "&Hxxx" separated by commas,
// the rows from the top, three upper-case hexadecimal digits each.
const std::array<std::string, kFontCharacters>& FontStrings();

// The glyph rows, index character * 18 + row (row 0 at the top): bit 11 is the leftmost
// pixel, a set bit is a foreground pixel, every entry lies in 0..4095.
const std::array<std::int32_t, kFontTableSize>& FontTable();

// The main window builds the font at start-up. The font is constant, so a reader that
// comes first gets it built as well, and building again changes nothing.
void LoadFontStrings();
void BuildFontTable();

// One glyph row; a character outside 0..127 or a row outside 0..17 is error 9
// (subscript out of range), so a reader never draws past the table.
std::int32_t FontRow(int character, int row);

// What the font download sends: every row in table order as two bytes, first the high byte
// (bits 8 to 11), then the low byte.
std::vector<std::uint8_t> FontTableBytes();

} // namespace zr4
