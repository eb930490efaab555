#include "engine/FontTable.h"

#include "base/VbCompat.h"

namespace zr4 {

namespace {

struct Font {
    std::array<std::string, kFontCharacters> strings;
    std::array<std::int32_t, kFontTableSize> table{};
};

const Font& BuiltFont() {
    static const Font font = [] {
        Font f{{
#include "engine/FontGlyphs.inc"
        }};
        // The texts are the font's one source; the numeric table is read from them so that
        // the download and the preview can never disagree with what the texts show.
        FieldSplitter fields;
        for (int c = 0; c < kFontCharacters; ++c) {
            fields.Split(f.strings[static_cast<std::size_t>(c)], ",");
            for (int j = 1; j <= kFontRows; ++j)
                f.table[static_cast<std::size_t>(c * kFontRows + j - 1)] = CLng(Val(fields.Field(j)));
        }
        return f;
    }();
    return font;
}

} // namespace

const std::array<std::string, kFontCharacters>& FontStrings() {
    return BuiltFont().strings;
}

const std::array<std::int32_t, kFontTableSize>& FontTable() {
    return BuiltFont().table;
}

void LoadFontStrings() {
    BuiltFont();
}

void BuildFontTable() {
    BuiltFont();
}

std::int32_t FontRow(int character, int row) {
    if (character < 0 || character >= kFontCharacters || row < 0 || row >= kFontRows)
        RaiseSubscript();
    return FontTable()[static_cast<std::size_t>(character * kFontRows + row)];
}

std::vector<std::uint8_t> FontTableBytes() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kFontByteCount);
    for (std::int32_t row : FontTable()) {
        bytes.push_back(static_cast<std::uint8_t>((row >> 8) & 0x0F));
        bytes.push_back(static_cast<std::uint8_t>(row & 0xFF));
    }
    return bytes;
}

} // namespace zr4
