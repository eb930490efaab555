/*
 * Checks the font data from several sides: each glyph's text against the numeric table, blank
 * border rows and the value range, where letters and digits sit vertically, that they all differ,
 * the direction and mirroring of the arrow glyphs, the two-byte form, the bounds errors of
 * FontRow, and finally a greyscale picture of every glyph. The helpers read row r of character c
 * from FontTable() at c * kFontRows + r and treat each row as a bit mask whose highest of
 * kFontColumns bits is the leftmost pixel. GlyphsTheBoardPins calls LoadFontStrings and
 * BuildFontTable before reading; the other tests read the tables without those calls.
 */
#include "engine/FontTable.h"
#include "base/VbCompat.h"
#include "support/CoreTestSupport.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace zr4;
using zr4::test::ErrorOf;

namespace {

// Glyphs lie back to back, one row per entry, as the pinned indices 65 * 18 + 10 in the tests
// below also assume.
int Row(int c, int r) {
    return FontTable()[static_cast<std::size_t>(c * kFontRows + r)];
}

// First and last row that holds a pixel; {-1, -1} for a blank glyph.
std::pair<int, int> InkRows(int c) {
    // first is set by the first inked row only, while last moves to every inked row, so gaps
    // between them do not matter.
    int first = -1, last = -1;
    for (int r = 0; r < kFontRows; ++r) {
        if (Row(c, r)) {
            if (first < 0)
                first = r;
            last = r;
        }
    }
    return {first, last};
}

// Pixel counts per column (index 0 = leftmost) and per row.
std::array<int, kFontColumns> ColumnInk(int c) {
    // Column x reads bit kFontColumns - 1 - x, so x = 0 is the highest bit and the leftmost pixel.
    std::array<int, kFontColumns> ink{};
    for (int r = 0; r < kFontRows; ++r)
        for (int x = 0; x < kFontColumns; ++x)
            ink[static_cast<std::size_t>(x)] += (Row(c, r) >> (kFontColumns - 1 - x)) & 1;
    return ink;
}

int Pixels(int value) {
    // GCC and Clang builtin: the number of set bits, that is, lit pixels in a row.
    return __builtin_popcount(static_cast<unsigned>(value));
}

} // namespace

// Loads the texts and builds the numeric table, then checks fixed rows of characters 65 and 127 in
// both forms, and that the space, 32, is blank in both.
TEST(FontTable, GlyphsTheBoardPins) {
    LoadFontStrings();
    BuildFontTable();
    EXPECT_EQ(FontStrings()[65],
              "&H000,&H000,&H000,&H060,&H060,&H0F0,&H0F0,&H198,&H198,&H198,&H3FC,&H30C,&H606,"
              "&H606,&H606,&H000,&H000,&H000");
    EXPECT_EQ(FontStrings()[127],
              "&H000,&H000,&H060,&H060,&H090,&H090,&H168,&H168,&H264,&H264,&H462,&H402,&H861,"
              "&H801,&HFFF,&H000,&H000,&H000");
    EXPECT_EQ(FontTable()[65 * 18 + 3], 96);
    EXPECT_EQ(FontTable()[65 * 18 + 10], 1020);
    EXPECT_EQ(FontTable()[127 * 18 + 14], 4095);
    for (int r = 0; r < kFontRows; ++r)
        EXPECT_EQ(Row(32, r), 0) << "row " << r;
    EXPECT_EQ(FontStrings()[32],
              "&H000,&H000,&H000,&H000,&H000,&H000,&H000,&H000,&H000,&H000,&H000,&H000,&H000,"
              "&H000,&H000,&H000,&H000,&H000");
}

// Every text is 18 fields of "&H" and three upper-case hexadecimal digits, and the numeric
// table holds exactly those rows, character after character.
TEST(FontTable, TextsAndTableAgree) {
    for (int c = 0; c < kFontCharacters; ++c) {
        const std::string& text = FontStrings()[static_cast<std::size_t>(c)];
        // 18 fields of five characters with 17 commas between them: 90 + 17 = 107 characters.
        ASSERT_EQ(text.size(), 18u * 5 + 17) << c;
        for (int r = 0; r < kFontRows; ++r) {
            // Field r starts at r * 6, five characters plus a comma; row 2 spans 12 to 16 and its
            // comma is at 17.
            const std::string field = text.substr(static_cast<std::size_t>(r * 6), 5);
            ASSERT_EQ(field.substr(0, 2), "&H") << c;
            for (char d : field.substr(2))
                ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(d)) || (d >= 'A' && d <= 'F')) << c;
            // The last field has no comma after it.
            if (r < kFontRows - 1) {
                ASSERT_EQ(text[static_cast<std::size_t>(r * 6 + 5)], ',') << c;
            }
            // The three digits after "&H" are parsed in base 16 and must equal the numeric row.
            EXPECT_EQ(Row(c, r), std::stoi(field.substr(2), nullptr, 16)) << c << " row " << r;
        }
    }
}

TEST(FontTable, EveryGlyphKeepsTheCell) {
    for (int c = 0; c < kFontCharacters; ++c) {
        SCOPED_TRACE(c);
        // The top and bottom rows stay empty and every row fits in 12 bits (0 to 4095).
        EXPECT_EQ(Row(c, 0), 0);
        EXPECT_EQ(Row(c, kFontRows - 1), 0);
        for (int r = 0; r < kFontRows; ++r) {
            EXPECT_GE(Row(c, r), 0);
            EXPECT_LE(Row(c, r), 4095);
        }
        // Only the space may be blank; any other empty glyph fails.
        if (c != 32) {
            EXPECT_NE(InkRows(c).first, -1) << "blank glyph";
        }
    }
}

// Capitals and digits stand on rows 3 to 14 (the J may reach 15), lower-case letters share
// one x-height and baseline, and only the descenders go below row 14, at most to row 16.
TEST(FontTable, LettersAndDigitsShareTheirLines) {
    // Digits join the capitals because they must sit on the same rows 3 to 14.
    std::string capitals;
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        capitals += ch;
    for (char ch = '0'; ch <= '9'; ++ch)
        capitals += ch;
    for (char ch : capitals) {
        SCOPED_TRACE(std::string(1, ch));
        auto [first, last] = InkRows(ch);
        EXPECT_EQ(first, 3);
        if (ch == 'J')
            EXPECT_TRUE(last == 14 || last == 15);
        else
            EXPECT_EQ(last, 14);
    }

    const std::string descenders = "gjpqy";
    const std::string xHeight = "acemnorsuvwxz";
    const std::string ascenders = "bdfhkl";
    for (char ch = 'a'; ch <= 'z'; ++ch) {
        SCOPED_TRACE(std::string(1, ch));
        auto [first, last] = InkRows(ch);
        EXPECT_GE(first, 3);
        // Row 14 is the baseline: every lower-case letter must have ink on it, descenders
        // included.
        EXPECT_NE(Row(ch, 14), 0) << "baseline";
        if (descenders.find(ch) != std::string::npos) {
            EXPECT_GE(last, 15);
            EXPECT_LE(last, 16);
        } else {
            EXPECT_EQ(last, 14);
        }
        if (xHeight.find(ch) != std::string::npos) {
            EXPECT_EQ(first, 7);
        }
        if (ascenders.find(ch) != std::string::npos) {
            EXPECT_EQ(first, 3);
        }
    }
    // Across the whole font, nothing reaches below row 16.
    for (int c = 0; c < kFontCharacters; ++c)
        EXPECT_LE(InkRows(c).second, 16) << c;
}

// Each letter and digit has its own shape (a shifted or repeated glyph would show here).
TEST(FontTable, LettersAndDigitsAreDistinct) {
    std::set<std::string> shapes;
    std::string codes = "0123456789";
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        codes += ch;
    for (char ch = 'a'; ch <= 'z'; ++ch)
        codes += ch;
    // insert returns false as its second value when the same text is already present, flagging a
    // repeated shape.
    for (char ch : codes)
        EXPECT_TRUE(shapes.insert(FontStrings()[static_cast<std::size_t>(ch)]).second) << ch;
}

// 123 to 126 point left, down, right and up: each arrow's heavy end, the head, is on its side.
TEST(FontTable, ArrowsPointTheirWay) {
    // 123 is the left arrow and 125 the right; the column with the most ink marks where the head
    // is.
    auto left = ColumnInk(123), right = ColumnInk(125);
    // max_element returns the first maximum, so a tie goes to the leftmost column.
    auto widest = [](const auto& ink) { return std::max_element(ink.begin(), ink.end()) - ink.begin(); };
    EXPECT_LT(widest(left), kFontColumns / 2);
    EXPECT_GE(widest(right), kFontColumns / 2);

    // The strict comparison keeps the earliest row when two rows have equal ink.
    auto widestRow = [](int c) {
        int best = 0;
        for (int r = 1; r < kFontRows; ++r)
            if (Pixels(Row(c, r)) > Pixels(Row(c, best)))
                best = r;
        return best;
    };
    // Rows 3 to 14 split after row 8, so rows up to 8 are the upper half and rows from 9 the
    // lower.
    EXPECT_LT(widestRow(126), 9); // up: head on the upper half of rows 3..14
    EXPECT_GT(widestRow(124), 8); // down: head on the lower half
    // The pairs are mirror images of each other.
    for (int r = 0; r < kFontRows; ++r) {
        // Bit x moves to bit kFontColumns - 1 - x, so the left arrow flipped sideways must equal
        // the right one; up and down are compared as a vertical flip, row r against row 17 - r.
        int mirrored = 0;
        for (int x = 0; x < kFontColumns; ++x)
            if ((Row(123, r) >> x) & 1)
                mirrored |= 1 << (kFontColumns - 1 - x);
        EXPECT_EQ(mirrored, Row(125, r)) << r;
        EXPECT_EQ(Row(126, r), Row(124, 17 - r)) << r;
    }
}

TEST(FontTable, ByteFormIsEveryRowHighByteFirst) {
    // Two bytes per table row, high byte first, so the byte form is twice kFontTableSize long.
    const std::vector<std::uint8_t> bytes = FontTableBytes();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kFontByteCount));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    // Row 10 of 'A' begins at byte 2 * (65 * 18 + 10); 3 * 256 + 252 = 1020, the value pinned in
    // the numeric table above, and 15 * 256 + 255 = 4095 for the triangle.
    const std::size_t a10 = 2 * (65 * 18 + 10);
    EXPECT_EQ(bytes[a10], 3);
    EXPECT_EQ(bytes[a10 + 1], 252);
    const std::size_t triangleBase = 2 * (127 * 18 + 14);
    EXPECT_EQ(bytes[triangleBase], 15);
    EXPECT_EQ(bytes[triangleBase + 1], 255);
    for (int i = 0; i < kFontTableSize; ++i) {
        const auto hi = bytes[static_cast<std::size_t>(2 * i)];
        const auto lo = bytes[static_cast<std::size_t>(2 * i + 1)];
        // A high byte above 15 would mean a row wider than 12 bits.
        ASSERT_LE(hi, 15) << i;
        ASSERT_EQ(hi * 256 + lo, FontTable()[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(FontTable, RowsOutsideTheFontAreSubscriptErrors) {
    // FontRow is the checked access: 128 and 18 lie one past the last character and row, and -1
    // lies before the first, so each raises ErrSubscript.
    EXPECT_EQ(FontRow(65, 10), 1020);
    EXPECT_EQ(FontRow(0, 0), 0);
    EXPECT_EQ(ErrorOf([] { (void)FontRow(128, 0); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { (void)FontRow(-1, 0); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { (void)FontRow(65, 18); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { (void)FontRow(65, -1); }), ErrSubscript);
}

// A picture of all 128 glyphs, 16 to a line, for a person to look at:
// <build>/font_table.pgm (grey lines between the cells, three screen pixels per font pixel).
TEST(FontTable, WritesAPictureOfTheGlyphs) {
    // 128 characters at 16 per line give 8 lines; each cell is (columns + 2) by (rows + 2) font
    // pixels, scaled by 3.
    constexpr int scale = 3, gap = 2, perLine = 16, lines = kFontCharacters / perLine;
    constexpr int pitchX = (kFontColumns + gap) * scale, pitchY = (kFontRows + gap) * scale;
    constexpr int width = perLine * pitchX, height = lines * pitchY;
    // The grey 200 background is painted over only inside each glyph's area, so the two-pixel gaps
    // stay grey and form the lines between cells.
    std::string pixels(static_cast<std::size_t>(width * height), static_cast<char>(200));
    for (int c = 0; c < kFontCharacters; ++c) {
        const int x0 = (c % perLine) * pitchX, y0 = (c / perLine) * pitchY;
        for (int r = 0; r < kFontRows; ++r)
            for (int x = 0; x < kFontColumns; ++x) {
                // A lit font pixel becomes black (0) and an unlit one white (255), each drawn as a
                // 3 by 3 block.
                const bool on = (FontRow(c, r) >> (kFontColumns - 1 - x)) & 1;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        pixels[static_cast<std::size_t>((y0 + r * scale + dy) * width + x0 + x * scale +
                                                        dx)] = static_cast<char>(on ? 0 : 255);
            }
    }
    const std::string path = std::string(ZR4_BUILD_DIR) + "/font_table.pgm";
    {
        std::ofstream out(path, std::ios::binary);
        // Binary greyscale PGM: a "P5" header with width, height and maximum value 255, then one
        // raw byte per pixel.
        out << "P5\n" << width << ' ' << height << "\n255\n" << pixels;
        ASSERT_TRUE(out.good()) << path;
    }
    // Opened at the end, so tellg gives the file size, which must exceed the pixel bytes by the
    // header's length.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    EXPECT_GT(static_cast<long long>(in.tellg()), static_cast<long long>(pixels.size()));
}
