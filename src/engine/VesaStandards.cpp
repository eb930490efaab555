/*
 * Builds the fixed list of 44 standard video timings once, then adds composite-sync details and a
 * Reserved value of 2 to chosen rows by index. From that list it derives a second table without
 * the two video-input rows. Both tables live in one function-local static that the first caller of
 * any accessor builds; BuildVesaStandards only forces that. Lookups go through VesaStandardTable,
 * whose indexing is bounds-checked, and the name tests compare whole names without regard to
 * letter case.
 */
#include "engine/VesaStandards.h"

#include "base/VbCompat.h"

#include <initializer_list>

namespace zr4 {

namespace {

// Every row starts with Reserved 1 and with its composite-sync fields at their defaults (empty
// format, zero counts and widths); CompositeSync and the Reserved loop below change them
// afterwards.
VesaStandard Row(const char* name, std::int16_t hActive, std::int16_t hTotal, std::int16_t hSyncWidth,
                 std::int16_t hBackPorch, std::int16_t hPolarity, std::int16_t vActive, std::int16_t vTotal,
                 std::int16_t vSyncWidth, std::int16_t vBackPorchOdd, std::int16_t vBackPorchEven,
                 std::int16_t vPolarity, const char* scanType, float pixelClock, float lineTime) {
    VesaStandard row;
    row.Name = name;
    row.HActive = hActive;
    row.HTotal = hTotal;
    row.HSyncWidth = hSyncWidth;
    row.HBackPorch = hBackPorch;
    row.HPolarity = hPolarity;
    row.VActive = vActive;
    row.VTotal = vTotal;
    row.VSyncWidth = vSyncWidth;
    row.VBackPorchOdd = vBackPorchOdd;
    row.VBackPorchEven = vBackPorchEven;
    row.VPolarity = vPolarity;
    row.ScanType = scanType;
    row.PixelClock = pixelClock;
    row.LineTime = lineTime;
    row.Reserved = 1;
    return row;
}

// Overwrites all five composite-sync fields of one row at once, so a row is given them by a single
// call.
void CompositeSync(VesaStandard& row, const char* syncFormat, float eqPulsesBefore, float eqPulsesAfter,
                   std::int16_t eqPulseWidth, std::int16_t fsPulseWidth) {
    row.SyncFormat = syncFormat;
    row.EQPulsesBefore = eqPulsesBefore;
    row.EQPulsesAfter = eqPulsesAfter;
    row.EQPulseWidth = eqPulseWidth;
    row.FSPulseWidth = fsPulseWidth;
}

// The values are the boards' own tables, kept as they are even where they differ from the
// published standards (the PAL row's 580 active lines, the STANAG B row's 2-line sync).
std::vector<VesaStandard> FillVesaStandards() {
    // clang-format off
    std::vector<VesaStandard> rows = {
        Row("NTSC (for Video input)", 720, 858, 0, 0, 1, 480, 525, 0, 23, 23, 1, "INT", 13.5f, 63.556f), // 0
        Row("PAL/SECAM (for Video input)", 720, 864, 0, 0, 1, 580, 625, 0, 23, 23, 1, "INT", 13.5f, 64.0f), // 1
        Row("480p60", 720, 858, 62, 60, 0, 480, 525, 6, 30, 0, 0, "PROG", 27.027f, 31.746f), // 2
        Row("720p60", 1280, 1650, 40, 220, 1, 720, 750, 5, 20, 0, 1, "PROG", 74.25f, 22.2222f), // 3
        Row("1080i30", 1920, 2200, 44, 148, 1, 1080, 1125, 5, 38, 38, 1, "INT", 74.25f, 29.6296f), // 4
        Row("1080p60", 1920, 2200, 44, 148, 1, 1080, 1125, 5, 36, 0, 1, "PROG", 148.5f, 14.8148f), // 5
        Row("STANAG 3350 Class A", 960, 1176, 85, 103, 0, 808, 875, 3, 61, 61, 0, "INT", 30.87291f, 38.09f), // 6
        Row("STANAG 3350 Class B", 768, 946, 70, 86, 0, 574, 625, 2, 46, 46, 0, "INT", 14.76924f, 64.0f), // 7
        Row("STANAG 3350 Class C", 646, 780, 58, 58, 0, 484, 525, 3, 35, 35, 0, "INT", 12.285f, 63.5f), // 8
        Row("640 x 350 @ 85Hz", 640, 832, 64, 96, 1, 350, 445, 3, 60, 0, 0, "PROG", 31.5f, 26.413f), // 9
        Row("640 x 400 @ 85Hz", 640, 832, 64, 96, 1, 400, 445, 3, 41, 0, 0, "PROG", 31.5f, 26.413f), // 10
        Row("720 x 400 @ 85Hz", 720, 936, 72, 108, 0, 400, 446, 3, 42, 0, 1, "PROG", 35.5f, 26.366f), // 11
        Row("640 x 480 @ 60Hz", 640, 800, 96, 40, 0, 480, 525, 2, 25, 0, 0, "PROG", 25.175f, 31.778f), // 12
        Row("640 x 480 @ 72Hz", 640, 832, 40, 120, 0, 480, 520, 3, 20, 0, 0, "PROG", 31.5f, 26.413f), // 13
        Row("640 x 480 @ 75Hz", 640, 840, 64, 120, 0, 480, 500, 3, 16, 0, 0, "PROG", 31.5f, 26.667f), // 14
        Row("640 x 480 @ 85Hz", 640, 832, 56, 80, 0, 480, 509, 3, 25, 0, 0, "PROG", 36.0f, 23.111f), // 15
        Row("800 x 600 @ 56Hz", 800, 1024, 72, 128, 1, 600, 625, 2, 22, 0, 1, "PROG", 36.0f, 28.444f), // 16
        Row("800 x 600 @ 60Hz", 800, 1056, 128, 88, 1, 600, 628, 4, 23, 0, 1, "PROG", 40.0f, 26.4f), // 17
        Row("800 x 600 @ 72Hz", 800, 1040, 120, 64, 1, 600, 666, 6, 23, 0, 1, "PROG", 50.0f, 20.8f), // 18
        Row("800 x 600 @ 75Hz", 800, 1056, 80, 160, 1, 600, 625, 3, 21, 0, 1, "PROG", 49.5f, 21.333f), // 19
        Row("800 x 600 @ 85Hz", 800, 1048, 64, 152, 1, 600, 631, 3, 27, 0, 1, "PROG", 56.25f, 18.631f), // 20
        Row("848 x 480 @ 60Hz", 848, 1088, 112, 112, 1, 480, 517, 8, 23, 0, 1, "PROG", 33.75f, 32.237f), // 21
        Row("1024 x 768 @ 43Hz Interlaced", 1024, 1264, 176, 56, 1, 768, 817, 4, 45, 45, 1, "INT", 44.9f, 28.151f), // 22
        Row("1024 x 768 @ 60Hz", 1024, 1344, 136, 160, 0, 768, 806, 6, 29, 0, 0, "PROG", 65.0f, 20.677f), // 23
        Row("1024 x 768 @ 70Hz", 1024, 1328, 136, 144, 0, 768, 806, 6, 29, 0, 0, "PROG", 75.0f, 17.707f), // 24
        Row("1024 x 768 @ 75Hz", 1024, 1312, 96, 176, 1, 768, 800, 3, 28, 0, 1, "PROG", 78.75f, 16.66f), // 25
        Row("1024 x 768 @ 85Hz", 1024, 1376, 96, 208, 1, 768, 808, 3, 36, 0, 1, "PROG", 94.5f, 14.561f), // 26
        Row("1152 x 864 @ 75Hz", 1152, 1600, 128, 256, 1, 864, 900, 3, 32, 0, 1, "PROG", 108.0f, 14.815f), // 27
        Row("1280 x 768 @ 60Hz (reduced blanking)", 1280, 1440, 32, 80, 1, 768, 790, 7, 12, 0, 0, "PROG", 68.25f, 21.099f), // 28
        Row("1280 x 768 @ 60Hz", 1280, 1664, 128, 192, 0, 768, 798, 7, 20, 0, 1, "PROG", 79.5f, 20.931f), // 29
        Row("1280 x 768 @ 75Hz", 1280, 1696, 128, 208, 0, 768, 805, 7, 27, 0, 1, "PROG", 102.25f, 16.587f), // 30
        Row("1280 x 768 @ 85Hz", 1280, 1712, 136, 216, 0, 768, 809, 7, 31, 0, 1, "PROG", 117.5f, 14.57f), // 31
        Row("1280 x 960 @ 60Hz", 1280, 1800, 112, 312, 1, 960, 1000, 3, 36, 0, 1, "PROG", 108.0f, 16.667f), // 32
        Row("1280 x 960 @ 85Hz", 1280, 1728, 160, 224, 1, 960, 1011, 3, 47, 0, 1, "PROG", 148.5f, 11.636f), // 33
        Row("1280 x 1024 @ 60Hz", 1280, 1688, 112, 248, 1, 1024, 1066, 3, 38, 0, 1, "PROG", 108.0f, 15.63f), // 34
        Row("1280 x 1024 @ 75Hz", 1280, 1688, 144, 248, 1, 1024, 1066, 3, 38, 0, 1, "PROG", 135.0f, 12.504f), // 35
        Row("1280 x 1024 @ 85Hz", 1280, 1728, 160, 224, 1, 1024, 1072, 3, 44, 0, 1, "PROG", 157.5f, 10.971f), // 36
        Row("1360 x 768 @ 60Hz", 1360, 1792, 112, 256, 1, 768, 795, 6, 18, 0, 1, "PROG", 85.5f, 20.959f), // 37
        Row("1400 x 1050 @ 60Hz (reduced blanking)", 1400, 1560, 32, 80, 1, 1050, 1080, 4, 23, 0, 0, "PROG", 101.0f, 15.446f), // 38
        Row("1400 x 1050 @ 60Hz", 1400, 1864, 144, 232, 0, 1050, 1089, 4, 32, 0, 1, "PROG", 121.75f, 15.31f), // 39
        Row("1400 x 1050 @ 75Hz", 1400, 1896, 144, 248, 0, 1050, 1099, 4, 42, 0, 1, "PROG", 156.0f, 12.154f), // 40
        Row("1440 x 900 @ 60Hz (reduced blanking)", 1440, 1600, 32, 80, 1, 900, 926, 6, 17, 0, 0, "PROG", 88.75f, 18.028f), // 41
        Row("1440 x 900 @ 60Hz", 1440, 1904, 152, 232, 0, 900, 934, 6, 25, 0, 1, "PROG", 106.5f, 17.878f), // 42
        Row("1600 x 1200 @ 60Hz", 1600, 2160, 192, 304, 1, 1200, 1250, 3, 46, 0, 1, "PROG", 162.0f, 13.333f), // 43
    };
    // clang-format on
    CompositeSync(rows[0], "1S1E", 1, 1, 1, 1);
    // These calls and the Reserved loop address rows by their place in the list above, so
    // inserting or reordering a row means renumbering them. Rows 0 and 1 are the two video-input
    // rows.
    CompositeSync(rows[1], "1S1E", 1, 1, 1, 1);
    // Rows 6, 7 and 8 are the three STANAG 3350 classes; their pulse counts and widths are taken
    // as the table gives them.
    CompositeSync(rows[6], "2S2E", 3, 3, 55, 682);
    CompositeSync(rows[7], "2S2E", 2.5f, 2.5f, 71, 819);
    CompositeSync(rows[8], "2S2E", 3, 3, 655, 655);
    // Row 22 is the only interlaced row of the computer timings, "1024 x 768 @ 43Hz Interlaced".
    CompositeSync(rows[22], "XOR", 0, 0, 0, 0);
    // Sixteen rows get Reserved 2; every other row keeps the 1 that Row gave it.
    for (int k : {26, 27, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43})
        rows[static_cast<std::size_t>(k)].Reserved = 2;
    return rows;
}

// The full table and the output table, built together so that both come from the same rows.
struct Tables {
    VesaStandardTable all;
    VesaStandardTable output;
};

// The lambda runs on the first call only; every later call returns the same object, which lasts
// until the program ends.
const Tables& BuiltTables() {
    static const Tables tables = [] {
        std::vector<VesaStandard> rows = FillVesaStandards();
        std::vector<VesaStandard> output;
        // The filter runs before the rows are moved into the full table, since the output table
        // takes copies of them. Rows 0 and 1 are dropped, so output row k is full row k + 2 and
        // the output table has 42 rows.
        for (const VesaStandard& row : rows) {
            // Case-sensitive on purpose: only the two video-decoder rows say "input".
            if (row.Name.find("input") == std::string::npos)
                output.push_back(row);
        }
        return Tables{VesaStandardTable(std::move(rows)), VesaStandardTable(std::move(output))};
    }();
    return tables;
}

// Linear scan comparing whole names after uppercasing both sides: "720P60" matches "720p60", but
// "720p60 " with a trailing blank matches nothing.
bool HasName(const VesaStandardTable& table, std::string_view name) {
    const std::string wanted = ToUpper(name);
    for (const VesaStandard& row : table) {
        if (ToUpper(row.Name) == wanted)
            return true;
    }
    return false;
}

} // namespace

// operator[] also comes here, so both forms of indexing are checked: index -1 or size() raises
// error 9 instead of reading outside the vector.
const VesaStandard& VesaStandardTable::at(int index) const {
    if (index < 0 || index >= size())
        RaiseSubscript();
    return rows_[static_cast<std::size_t>(index)];
}

// Calling the builder is enough; a second call returns the already built tables without rebuilding
// them.
void BuildVesaStandards() {
    BuiltTables();
}

// The returned reference stays valid for the rest of the program, since the tables are never
// rebuilt or freed.
const VesaStandardTable& VesaStandards() {
    return BuiltTables().all;
}

const VesaStandardTable& OutputVesaStandards() {
    return BuiltTables().output;
}

// Builds the tables first if no one has yet, because VesaStandards goes through BuiltTables.
bool IsVesaStandardName(std::string_view name) {
    return HasName(VesaStandards(), name);
}

// The two video-input names are absent here, so "NTSC (for Video input)" passes IsVesaStandardName
// but fails this test.
bool IsOutputVesaStandardName(std::string_view name) {
    return HasName(OutputVesaStandards(), name);
}

} // namespace zr4
