#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr4 {

// One standard video timing. Vertical back porches are frame values, as the data model keeps
// them; the interlaced commands convert them per field.
struct VesaStandard {
    std::string Name;
    std::int16_t HActive = 0;
    std::int16_t HTotal = 0;
    std::int16_t HSyncWidth = 0;
    std::int16_t HBackPorch = 0;
    std::int16_t HPolarity = 0; // 1 positive, 0 negative
    std::int16_t VActive = 0;
    std::int16_t VTotal = 0;
    std::int16_t VSyncWidth = 0;
    std::int16_t VBackPorchOdd = 0;
    std::int16_t VBackPorchEven = 0; // equals VBackPorchOdd on interlaced rows, 0 on progressive ones
    std::int16_t VPolarity = 0;      // 1 positive, 0 negative
    std::string ScanType;            // "PROG" or "INT"
    float PixelClock = 0;            // MHz
    float LineTime = 0;              // microseconds
    std::int16_t Reserved = 0;       // carried with every row; nothing reads it
    std::string SyncFormat;          // composite sync format, empty when the row has none
    float EQPulsesBefore = 0;
    float EQPulsesAfter = 0;
    std::int16_t EQPulseWidth = 0; // pixels
    std::int16_t FSPulseWidth = 0; // pixels
};

// A read-only table of rows. Indexing outside it raises error 9 (subscript out of range).
class VesaStandardTable {
  public:
    VesaStandardTable() = default;
    explicit VesaStandardTable(std::vector<VesaStandard> rows) : rows_(std::move(rows)) {}

    const VesaStandard& operator[](int index) const { return at(index); }
    const VesaStandard& at(int index) const;
    int size() const { return static_cast<int>(rows_.size()); }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

  private:
    std::vector<VesaStandard> rows_;
};

// Builds both tables; the main window calls it once at start-up. The tables are constant, so
// a reader that comes first gets them built as well, and a second call changes nothing.
void BuildVesaStandards();

// The 44 standard timings, in the order the input setup page lists them.
const VesaStandardTable& VesaStandards();
// The 42 rows whose name does not contain "input" (row k is row k + 2 of VesaStandards),
// which the output setup page lists.
const VesaStandardTable& OutputVesaStandards();

// Whether a text names a row of the table, ignoring letter case; blanks count.
bool IsVesaStandardName(std::string_view name);
bool IsOutputVesaStandardName(std::string_view name);

} // namespace zr4
