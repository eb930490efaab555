/*
 * Holds the module properties of two channels in two flat arrays laid out at compile time from the
 * X-macro rows in ModuleProperties.def. Each row's shape gives its index sizes and per-channel
 * share, and MakeLayout hands text rows consecutive slots in text_ and Boolean and byte rows
 * consecutive slots in small_. Every access goes through Slot, which checks the subscripts,
 * whether it comes by PropId or by case-insensitive name through a sorted index. WriteText keeps a
 * few related properties in step, and ReadText derives the output pixel clock. The Validate
 * methods gather messages into one text and set the matching Valid flag.
 */
#include "model/clsQYModuleProperties.h"

#include "base/VbCompat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zr4 {

namespace {

// How a property is indexed. SizeOf turns each shape into entry counts and the number of entries
// each channel owns.
enum class Shape {
    Channel,
    Channel4,
    Input,
    Triple,
    Quad,
    Step,
    Gain32,
    Gain16,
    Phase,
    ChanElem,
    ChanSlot,
    Scalar
};

// What InitChannel writes into a property; no text at all means it leaves the property alone.
struct Init {
    // A null slot0 means InitChannel skips the row. Only ChanSlot rows read slot1, for each
    // channel's second entry, and a single text fills both slots.
    const char* slot0 = nullptr;
    const char* slot1 = nullptr;
    constexpr Init() = default;
    constexpr Init(const char* v) : slot0(v), slot1(v) {}
    constexpr Init(const char* a, const char* b) : slot0(a), slot1(b) {}
};
[[maybe_unused]] constexpr Init Keep{};
constexpr Init Slots(const char* a, const char* b) {
    return Init(a, b);
}

// One property as listed in the .def file. MakeLayout fills the sizes and the offset from the
// shape and kind.
struct Row {
    const char* name;
    int kind;
    Shape shape;
    Init init;
    int size1 = 0;          // entries of the first index (0: scalar)
    int size2 = 0;          // entries of the second index (0: one index)
    int perChannel = 0;     // entries that belong to one channel, laid out channel after channel
    std::size_t offset = 0; // first element in the text or the Boolean/byte storage
};

struct ShapeSize {
    int size1, size2, perChannel;
};

// For example, Input has 4 entries with 2 per channel, so channel 1 owns entries 2 and 3. ChanElem
// has 2 by 256 entries, and a channel owns its whole 256-entry row. Channel4 has 4 entries, but
// InitChannel writes only entries 0 and 1.
constexpr ShapeSize SizeOf(Shape s) {
    switch (s) {
    case Shape::Channel:
        return {2, 0, 1};
    case Shape::Channel4:
        return {4, 0, 1}; // only the channel's own entry belongs to it
    case Shape::Input:
        return {4, 0, 2};
    case Shape::Triple:
        return {6, 0, 3};
    case Shape::Quad:
        return {8, 0, 4};
    case Shape::Step:
        return {24, 0, 12};
    case Shape::Gain32:
        return {64, 0, 32};
    case Shape::Gain16:
        return {32, 0, 16};
    case Shape::Phase:
        return {2048, 0, 1024};
    case Shape::ChanElem:
        return {2, 256, 256};
    case Shape::ChanSlot:
        return {2, 2, 2};
    case Shape::Scalar:
        return {0, 0, 0};
    }
    // Reached only for a value outside the enumerators, and then treated as a scalar.
    return {0, 0, 0};
}

constexpr std::size_t kCount = static_cast<std::size_t>(PropId::Count);

struct Layout {
    std::array<Row, kCount> rows{};
    std::size_t textCount = 0;
    std::size_t smallCount = 0;
};

// Rows appear in the .def file's order, and RowOf indexes them by PropId value, so that order must
// be PropId's order.
constexpr Layout MakeLayout() {
    Layout l{{{
#define ZR4_PROPERTY(name, kind, shape, init) Row{#name, Kind##kind, Shape::shape, Init(init)},
#include "model/ModuleProperties.def"
#undef ZR4_PROPERTY
    }}};
    for (Row& r : l.rows) {
        const ShapeSize s = SizeOf(r.shape);
        r.size1 = s.size1;
        r.size2 = s.size2;
        r.perChannel = s.perChannel;
        // A scalar still takes one slot, because of max(1, ...). ChanElem takes 2 * 256 = 512
        // slots and Step takes 24.
        const std::size_t entries =
            static_cast<std::size_t>(std::max(1, s.size1)) * static_cast<std::size_t>(std::max(1, s.size2));
        // Boolean and byte rows share one counter, so they interleave in small_. For example, a
        // text Scalar row followed by a text Input row gets offsets 0 and 1 and leaves textCount
        // at 5.
        std::size_t& next = r.kind == KindText ? l.textCount : l.smallCount;
        r.offset = next;
        next += entries;
    }
    return l;
}

// Evaluated at compile time. The constructor sizes text_ and small_ from its two counts.
constexpr Layout kLayout = MakeLayout();

constexpr bool ScalarsHaveNoDefaults() {
    for (const Row& r : kLayout.rows)
        if (r.shape == Shape::Scalar && r.init.slot0 != nullptr)
            return false;
    return true;
}
static_assert(ScalarsHaveNoDefaults(), "InitChannel resets channels; a scalar belongs to no channel");
// Catches a .def file whose row count changed without the code that depends on it.
static_assert(kCount == 301);

const Row& RowOf(PropId id) {
    return kLayout.rows[static_cast<std::size_t>(id)];
}

// Case-insensitive order of the names, for the by-name access without allocating.
int CompareNoCase(std::string_view a, std::string_view b) {
    // Only ASCII a–z are folded to upper case. When one name is a prefix of the other, the shorter
    // sorts first, so "Adj" comes before "adjusted". The result is -1, 0 or 1.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const auto ca = static_cast<unsigned char>(a[k] >= 'a' && a[k] <= 'z' ? a[k] - 32 : a[k]);
        const auto cb = static_cast<unsigned char>(b[k] >= 'a' && b[k] <= 'z' ? b[k] - 32 : b[k]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const std::array<PropId, kCount>& NamesSorted() {
    // Built once on first use: the PropIds ordered by name under CompareNoCase, which FindRow
    // needs for its binary search.
    static const std::array<PropId, kCount> sorted = [] {
        std::array<PropId, kCount> s{};
        for (std::size_t k = 0; k < kCount; ++k)
            s[k] = static_cast<PropId>(k);
        std::sort(s.begin(), s.end(),
                  [](PropId a, PropId b) { return CompareNoCase(RowOf(a).name, RowOf(b).name) < 0; });
        return s;
    }();
    return sorted;
}

const Row* FindRow(std::string_view name, PropId& id) {
    const auto& sorted = NamesSorted();
    // Uses the same ordering as the sort. Any other ordering would break lower_bound.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), name, [](PropId p, std::string_view n) {
        return CompareNoCase(RowOf(p).name, n) < 0;
    });
    // lower_bound gives only the first name not below; the equality test rejects a near miss such
    // as a longer name with the same prefix.
    if (it == sorted.end() || CompareNoCase(RowOf(*it).name, name) != 0)
        return nullptr;
    id = *it;
    return &RowOf(*it);
}

PropId FindOrRaise(std::string_view name) {
    PropId id{};
    if (!FindRow(name, id))
        throw ZrError(438, "Object doesn't support this property or method: " + std::string(name));
    return id;
}

// After trimming, "True" and "False" in any case, and otherwise any number: "1" or "-1" is true
// and "0" is false.
bool BoolFromText(const std::string& value) {
    const std::string t = Trim(value);
    if (EqualsNoCase(t, "True"))
        return true;
    if (EqualsNoCase(t, "False"))
        return false;
    return CDbl(t) != 0.0;
}

const char* const kCrLf = "\r\n";

} // namespace

// Every text entry starts empty and every small entry starts at 0. Then both channels receive
// their defaults.
clsQYModuleProperties::clsQYModuleProperties() : text_(kLayout.textCount), small_(kLayout.smallCount, 0) {
    InitChannel(0);
    InitChannel(1);
}

void clsQYModuleProperties::InitChannel(int channel) {
    // The first default lands at channel * 2: an invalid channel fails there, before any write.
    const std::int16_t c = Index16(channel);
    Index16(std::int64_t{c} * 2);
    // The channel must be 0 or 1, since every row has two channels' worth of per-channel entries.
    if (c < 0 || c > 1)
        RaiseSubscript();
    for (const Row& r : kLayout.rows) {
        if (r.init.slot0 == nullptr)
            continue;
        // The channel's block starts perChannel entries in. For example, for an Input row, channel
        // 1 writes offset + 2 and offset + 3.
        const std::size_t first =
            r.offset + static_cast<std::size_t>(c) * static_cast<std::size_t>(r.perChannel);
        for (int k = 0; k < r.perChannel; ++k) {
            // A ChanSlot channel owns (c,0) and (c,1) at offset + c * 2 + k, which matches Slot's
            // row-major position. So k == 1 is the second slot and takes slot1.
            const char* value = (r.shape == Shape::ChanSlot && k == 1) ? r.init.slot1 : r.init.slot0;
            const std::size_t at = first + static_cast<std::size_t>(k);
            // Straight into the storage: the defaults must not trigger the derived Lets.
            if (r.kind == KindText)
                text_[at] = value;
            else if (r.kind == KindBool)
                small_[at] = BoolFromText(value) ? 1 : 0;
            else
                small_[at] = CByte(CDbl(value));
        }
    }
}

// A scalar ignores i and j. A one-index row checks i against size1. A two-index row checks both
// indexes and is row-major, so ChanElem (1,5) is offset + 256 + 5. Out-of-range indexes raise a
// subscript error before anything is read or written.
std::size_t clsQYModuleProperties::Slot(PropId id, int i, int j) const {
    const Row& r = RowOf(id);
    if (r.size1 == 0)
        return r.offset;
    const std::int16_t a = Index16(i);
    if (r.size2 == 0) {
        if (a < 0 || a >= r.size1)
            RaiseSubscript();
        return r.offset + static_cast<std::size_t>(a);
    }
    const std::int16_t b = Index16(j);
    if (a < 0 || a >= r.size1 || b < 0 || b >= r.size2)
        RaiseSubscript();
    return r.offset + static_cast<std::size_t>(a) * static_cast<std::size_t>(r.size2) +
           static_cast<std::size_t>(b);
}

// The stored text as is, with no derived pixel clock. The derivations and validations read through
// it.
const std::string& clsQYModuleProperties::Raw(PropId id, int i, int j) const {
    return text_[Slot(id, i, j)];
}

// Writes without WriteText's side effects, so an update made by a side effect cannot set off
// another one. Only the first index is used.
void clsQYModuleProperties::StoreRaw(PropId id, int i, const std::string& v) {
    text_[Slot(id, i, 0)] = v;
}

// The OutputPixelClock entry is computed rather than stored, and j plays no part in it.
std::string clsQYModuleProperties::ReadText(PropId id, int i, int j) const {
    if (id == PropId::OutputPixelClock)
        return DerivedOutputPixelClock(i);
    return text_[Slot(id, i, j)];
}

void clsQYModuleProperties::WriteText(PropId id, int i, int j, const std::string& v) {
    // Stored before the side effects, which then read the other properties of the same index.
    text_[Slot(id, i, j)] = v;
    switch (id) {
    // The five neutral YUV values are written for input i itself, only for VIDEO, or for ADC with
    // green-to-gray set to "1".
    case PropId::InputSource:
        // The decoder delivers YUV, and a green-to-gray analog input is treated as luma only: both
        // start from neutral YUV adjustments.
        if (v == "VIDEO")
            SetYUVAdjDefaults(static_cast<std::int16_t>(i));
        else if (Raw(PropId::InputADCGreenToGray, i) == "1" && v == "ADC")
            SetYUVAdjDefaults(static_cast<std::int16_t>(i));
        break;
    case PropId::InputADCGreenToGray:
        if (Raw(PropId::InputSource, i) == "ADC" && v == "1")
            SetYUVAdjDefaults(static_cast<std::int16_t>(i));
        break;
    // For example, with odd at 20, writing even 18 stores offset "2", and writing offset 3 then
    // stores even "17". Writing the odd porch itself updates neither.
    case PropId::InputVBackPorchEven: {
        // Keep even = odd - offset whichever of the two was written last.
        const double odd = CDbl(Raw(PropId::InputVBackPorchOdd, i));
        const double even = CDbl(v);
        StoreRaw(PropId::InputOddOffset, i, NumText(odd - even));
        break;
    }
    case PropId::InputOddOffset: {
        const double odd = CDbl(Raw(PropId::InputVBackPorchOdd, i));
        const double offset = CDbl(v);
        StoreRaw(PropId::InputVBackPorchEven, i, NumText(odd - offset));
        break;
    }
    default:
        break;
    }
}

bool clsQYModuleProperties::ReadBool(PropId id, int i, int j) const {
    return small_[Slot(id, i, j)] != 0;
}

void clsQYModuleProperties::WriteBool(PropId id, int i, int j, bool v) {
    small_[Slot(id, i, j)] = v ? 1 : 0;
}

std::uint8_t clsQYModuleProperties::ReadByte(PropId id, int i, int j) const {
    return small_[Slot(id, i, j)];
}

void clsQYModuleProperties::WriteByte(PropId id, int i, int j, std::uint8_t v) {
    small_[Slot(id, i, j)] = v;
}

// CLOCK returns the typed clock. Otherwise OutputSyncChan picks input A (2c) or B (2c+1), and the
// clock is HTotal * VTotal * OutFrames / InFrames / (input VTotal * LineTime). For example, 1000 *
// 500 * 1 / 1 / (500 * 0.04) = 25000. A zero InFrames or a zero frame time gives "0" instead of
// dividing by zero.
std::string clsQYModuleProperties::DerivedOutputPixelClock(int c) const {
    const std::string& stored = Raw(PropId::OutputPixelClock, c);
    if (Raw(PropId::SyncSource, c) == "CLOCK")
        return stored;
    const int n = Raw(PropId::OutputSyncChan, c) == "A" ? c * 2 : c * 2 + 1;
    const double frameTime = Val(Raw(PropId::InputVTotal, n)) * Val(Raw(PropId::InputLineTime, n));
    const double inFrames = CDbl(Raw(PropId::OutputInFrames, c));
    if (inFrames * frameTime == 0.0)
        return "0";
    const double hTotal = CDbl(Raw(PropId::OutputHTotal, c));
    const double vTotal = CDbl(Raw(PropId::OutputVTotal, c));
    const double outFrames = CDbl(Raw(PropId::OutputOutFrames, c));
    return NumText(hTotal * vTotal * outFrames / inFrames / frameTime);
}

// These are the same five values YUVAdjHasDefaults tests for.
void clsQYModuleProperties::SetYUVAdjDefaults(std::int16_t subscr) {
    StoreRaw(PropId::AdjYUVYBlack, subscr, "0"); // checks the index before anything is written
    StoreRaw(PropId::AdjYUVYContrast, subscr, "1");
    StoreRaw(PropId::AdjYUVYBrightness, subscr, "0");
    StoreRaw(PropId::AdjYUVSaturation, subscr, "1");
    StoreRaw(PropId::AdjYUVHue, subscr, "0");
}

bool clsQYModuleProperties::YUVAdjHasDefaults(std::int16_t channel, std::int16_t input) const {
    // The input's index is channel * 2 + input, so channel 1 input 1 reads entry 3. Both steps
    // pass through Index16.
    const std::int16_t i = Index16(std::int64_t{Index16(std::int64_t{channel} * 2)} + input);
    const double black = CDbl(Raw(PropId::AdjYUVYBlack, i));
    const double contrast = CDbl(Raw(PropId::AdjYUVYContrast, i));
    const double brightness = CDbl(Raw(PropId::AdjYUVYBrightness, i));
    const double saturation = CDbl(Raw(PropId::AdjYUVSaturation, i));
    const double hue = CDbl(Raw(PropId::AdjYUVHue, i));
    return black == 0 && contrast == 1 && brightness == 0 && saturation == 1 && hue == 0;
}

// ---- access by name ----

std::string clsQYModuleProperties::Get(std::string_view name, int i, int j) const {
    // A Boolean comes back as "True" or "False" and a byte as decimal text. Text goes through
    // ReadText, so OutputPixelClock comes back derived.
    const PropId id = FindOrRaise(name);
    switch (RowOf(id).kind) {
    case KindBool:
        return ReadBool(id, i, j) ? "True" : "False";
    case KindByte:
        return std::to_string(ReadByte(id, i, j));
    default:
        return ReadText(id, i, j);
    }
}

void clsQYModuleProperties::Let(std::string_view name, const std::string& value, int i, int j) {
    const PropId id = FindOrRaise(name);
    switch (RowOf(id).kind) {
    case KindBool:
        Slot(id, i, j); // a bad index is reported before a bad value
        WriteBool(id, i, j, BoolFromText(value));
        break;
    case KindByte:
        Slot(id, i, j);
        WriteByte(id, i, j, CByte(CDbl(value)));
        break;
    default:
        // A text property runs through WriteText and so gets its side effects.
        WriteText(id, i, j, value);
        break;
    }
}

bool clsQYModuleProperties::HasProperty(std::string_view name) {
    PropId id{};
    return FindRow(name, id) != nullptr;
}

// Built once, in row order, which is PropId order.
const std::vector<clsQYModuleProperties::PropertyInfo>& clsQYModuleProperties::Properties() {
    static const std::vector<PropertyInfo> list = [] {
        std::vector<PropertyInfo> v;
        v.reserve(kCount);
        for (const Row& r : kLayout.rows)
            v.push_back({r.name, r.kind, r.size1, r.size2});
        return v;
    }();
    return list;
}

// ---- validations ----

void clsQYModuleProperties::AddValidationError(std::string& text, std::string_view message) {
    // The header is added only with the first message, and each message becomes "  -" + message +
    // CRLF. Text left empty means no errors, and the Validate methods store that as flag 1.
    if (text.empty()) {
        text = "The following errors were found:";
        text += kCrLf;
    }
    text += "  -";
    text += message;
    text += kCrLf;
}

// Step action steps are read at c * 12 + step for each of the four sequences. An empty step ends
// that sequence, so any action listed after a gap is not seen.
bool clsQYModuleProperties::SequencesUse(int c, std::string_view action) const {
    static constexpr PropId kSequences[] = {PropId::PanelPowerUpSeqAction, PropId::PanelPowerDownSeqAction,
                                            PropId::BacklightPowerUpSeqAction,
                                            PropId::BacklightPowerDownSeqAction};
    for (PropId seq : kSequences) {
        for (int step = 0; step < 12; ++step) {
            const std::string& a = Raw(seq, c * 12 + step);
            if (a.empty())
                break;
            if (a == action)
                return true;
        }
    }
    return false;
}

std::string clsQYModuleProperties::ValidateInputSetup(int index) {
    // Slot runs first, so a bad index raises before any check. The position is kept to set the
    // flag at the end.
    const std::size_t flag = Slot(PropId::InputValid, index, 0);
    const int i = index;
    auto T = [&](PropId id) { return Val(Raw(id, i)); };
    std::string text;

    const std::string& type = Raw(PropId::InputType, i);
    // Any type containing "INT" counts as interlaced and brings in the even-field check.
    const bool interlaced = type.find("INT") != std::string::npos;
    if (type.empty())
        AddValidationError(text, "An input type was not selected.");
    if (Raw(PropId::InputSource, i).empty())
        AddValidationError(text, "An input source was not selected.");
    // Adding the offset turns the odd porch into the even one, since even = odd - offset. For
    // example, 525 - 480 - 3 - 40 + 0 = 2 passes.
    if (interlaced && T(PropId::InputVTotal) - T(PropId::InputVActive) - T(PropId::InputVPulseWidth) -
                              T(PropId::InputVBackPorchOdd) + T(PropId::InputOddOffset) <
                          0)
        AddValidationError(text, "The even vertical timing parameters are invalid.");
    if (T(PropId::InputVTotal) <= 0)
        AddValidationError(text, "The vertical total cannot be 0.");
    if (T(PropId::InputHTotal) <= 0)
        AddValidationError(text, "The horizontal total cannot be 0.");
    // "odd " appears in the message only for an interlaced type.
    if (T(PropId::InputVTotal) - T(PropId::InputVActive) - T(PropId::InputVPulseWidth) -
            T(PropId::InputVBackPorchOdd) <
        0)
        AddValidationError(text, std::string("The ") + (interlaced ? "odd " : "") +
                                     "vertical timing parameters are invalid.");
    if (T(PropId::InputHTotal) - T(PropId::InputHActive) - T(PropId::InputHPulseWidth) -
            T(PropId::InputHBackPorch) <
        0)
        AddValidationError(text, "The horizontal timing parameters are invalid.");
    // Only the parameter chosen, pixel clock for "PCLK" and line time otherwise, must be nonzero.
    if (Raw(PropId::InputLineTimeOrPixelClock, i) == "PCLK") {
        if (T(PropId::InputPixelClock) == 0)
            AddValidationError(text, "The pixel clock cannot be 0.");
    } else if (T(PropId::InputLineTime) == 0) {
        AddValidationError(text, "The line time cannot be 0.");
    }
    if (Raw(PropId::InputSource, i) == "ADC" && Raw(PropId::InputADCSync, i).empty())
        AddValidationError(text, "An ADC synchronization type was not selected.");
    if (Raw(PropId::InputVPolarity, i).empty())
        AddValidationError(text, "A vertical polarity type was not selected.");
    if (Raw(PropId::InputHPolarity, i).empty())
        AddValidationError(text, "A horizontal polarity type was not selected.");

    small_[flag] = text.empty() ? 1 : 0;
    return text;
}

std::string clsQYModuleProperties::ValidateAdjustments(int index) {
    const std::size_t flag = Slot(PropId::AdjustmentsValid, index, 0);
    std::string text;
    // Only the exact text "0" fails, so an empty Adjusted entry passes.
    if (Raw(PropId::Adjusted, index) == "0")
        AddValidationError(
            text, "The adjustments are not valid or have not been made using Input Boundary Detect.");
    small_[flag] = text.empty() ? 1 : 0;
    return text;
}

std::string clsQYModuleProperties::ValidateOutputSetup(int index) {
    const std::size_t flag = Slot(PropId::OutputValid, index, 0);
    const int c = index;
    auto T = [&](PropId id) { return Val(Raw(id, c)); };
    std::string text;

    const std::string& source = Raw(PropId::SyncSource, c);
    if (source.empty())
        AddValidationError(text, "A synchronization source was not selected.");
    if (Raw(PropId::BackGroundSource, c).empty())
        AddValidationError(text, "A background source was not selected.");
    if (T(PropId::OutputVTotal) <= 0)
        AddValidationError(text, "The vertical total cannot be 0.");
    if (T(PropId::OutputHTotal) <= 0)
        AddValidationError(text, "The horizontal total cannot be 0.");
    if (T(PropId::OutputContrast) < 0 || T(PropId::OutputContrast) > 1.998)
        AddValidationError(text, "The contrast must be in the range 0 to 1.998.");
    if (T(PropId::OutputVTotal) - T(PropId::OutputVActive) - T(PropId::OutputVPulseWidth) -
            T(PropId::OutputVBackPorch) <
        0)
        AddValidationError(text, "The vertical timing parameters are invalid.");
    // A separate message, naming the blanking. For example, total 525 and active 480 give 45.
    if (T(PropId::OutputVBackPorch) < 0)
        AddValidationError(
            text,
            "The vertical timing parameters are invalid.  The front porch + pulse sync pulse width cannot be greater than the total blanking of " +
                NumText(T(PropId::OutputVTotal) - T(PropId::OutputVActive)) + " (Total - Active).");
    // The negative-back-porch message is given only when the sum check passed, so the same words
    // never appear twice.
    if (T(PropId::OutputHTotal) - T(PropId::OutputHActive) - T(PropId::OutputHPulseWidth) -
            T(PropId::OutputHBackPorch) <
        0)
        AddValidationError(text, "The horizontal timing parameters are invalid.");
    else if (T(PropId::OutputHBackPorch) < 0)
        // A front porch typed larger than the blanking leaves the sum above but a negative back
        // porch, which no board can run: said with the same words.
        AddValidationError(text, "The horizontal timing parameters are invalid.");
    if (source != "RATIO") {
        // The clock the user typed, not the one derived from the input for the other sources.
        const std::string& clock = Raw(PropId::OutputPixelClock, c);
        if (Val(clock) == 0)
            AddValidationError(text, "The output clock cannot be 0.");
        // Compared after RoundHalfEven, so a clock that rounds to 162 still passes.
        if (RoundHalfEven(CDbl(clock)) > 162)
            AddValidationError(text, "The output clock cannot be greater than 162MHz.");
    }
    if (source == "RATIO") {
        if (T(PropId::OutputInFrames) == 0)
            AddValidationError(text, "The number of input frames cannot be 0.");
        if (T(PropId::OutputOutFrames) == 0)
            AddValidationError(text, "The number of output frames cannot be 0.");
    }
    // Frame Sync and External Sync work their clock out from the frame counts too, and a count of
    // 0 gives the clock 0, which their line carries but which no counts give back when it is read.
    // Their page hides the counts, so the message says where they are set.
    if (source == "FSYNC" || source == "EXT") {
        const std::string name = source == "FSYNC" ? "Frame Sync" : "External Sync";
        const auto whereSet = [&name](const std::string& count) {
            return "  " + name +
                   " works out its clock from the frame counts, which are set under Frame Ratio: " +
                   "select Frame Ratio, set " + count + ", then select " + name + " again.";
        };
        if (T(PropId::OutputInFrames) == 0)
            AddValidationError(text, "The number of input frames cannot be 0." + whereSet("In Frames"));
        if (T(PropId::OutputOutFrames) == 0)
            AddValidationError(text, "The number of output frames cannot be 0." + whereSet("Out Frames"));
    }
    if (SequencesUse(c, "DISCRETE0") && Raw(PropId::OutputDacUsed, c) == "1")
        AddValidationError(
            text,
            "Discrete 0 cannot be used in a power sequence while using a DAC board.  Please de-select 'Dac Used' or remove Discrete 0 from any sequences under 'Power Sequences'.");
    // warningOnly holds only when the flip warning is the sole message. The flag is then set to 1
    // even though text is not empty. FlipVertical is read at c * 2.
    bool warningOnly = false;
    if (Raw(PropId::FlipVertical, c * 2) == "1" && source != "RATIO") {
        warningOnly = text.empty();
        AddValidationError(
            text,
            "WARNING:  Frame Ratio output sync should be used when using Vertical Flip (see Scale and Positioning).");
    }

    small_[flag] = (text.empty() || warningOnly) ? 1 : 0;
    return text;
}

std::string clsQYModuleProperties::ValidateOutputContentSetup(int index) {
    const std::size_t flag = Slot(PropId::OutputContentValid, index, 0);
    const int c = index;
    std::string text;

    struct Check {
        int input;
        bool horizontal;
    };
    // Input A and B, horizontal sizes first, then vertical sizes.
    static constexpr Check kChecks[] = {{0, true}, {1, true}, {0, false}, {1, false}};
    for (const Check& k : kChecks) {
        const int n = c * 2 + k.input;
        const std::string& name = Raw(k.input == 0 ? PropId::InAName : PropId::InBName, c);
        const double area = CDbl(Raw(k.horizontal ? PropId::AOIHSize : PropId::AOIVSize, n));
        const double scaled = CDbl(Raw(k.horizontal ? PropId::ScaledAOIHSize : PropId::ScaledAOIVSize, n));
        // For example, AOI 800 and scaled 300 fail, because 800 > 2 * 299 = 598. The fix is to
        // decrease the AOI by 202 or increase the scaled size by ceil(400) + 1 - 300 = 101, and
        // scaled 401 gives 2 * 400 = 800, which passes.
        if (area > 2 * (scaled - 1)) {
            const char* direction = k.horizontal ? "horizontal" : "vertical";
            const double decrease = area - 2 * (scaled - 1);
            // The smallest scaled size that passes is A / 2 + 1, rounded up to a whole pixel or line.
            const double increase = std::ceil(area / 2) + 1 - scaled;
            AddValidationError(
                text, "The " + name + " scaled AOI " + direction + " size cannot be less than the AOI " +
                          direction + " Size / 2 + 1." + kCrLf + "    Either decrease the AOI size by " +
                          NumText(RoundHalfEven(decrease)) + " or increase the scaled AOI size by " +
                          NumText(RoundHalfEven(increase)) + ".");
        }
    }
    if (Raw(PropId::MainSource, c).empty())
        AddValidationError(text, "A main source for the output was not selected.");
    if (Raw(PropId::PIPSource, c).empty())
        AddValidationError(text, "A window source for the output was not selected.");

    small_[flag] = text.empty() ? 1 : 0;
    return text;
}

std::string clsQYModuleProperties::ValidateVideoAction(int index) {
    const std::size_t flag = Slot(PropId::VideoActionValid, index, 0);
    const int c = index;
    std::string text;

    // The same rule as in ValidateOutputSetup, with a shorter message.
    if (SequencesUse(c, "DISCRETE0") && Raw(PropId::OutputDacUsed, c) == "1")
        AddValidationError(text, "Discrete 0 cannot be used in a power sequence while using a DAC board.");
    const double activeWidth = Val(Raw(PropId::OutputHActive, c));
    const double activeHeight = Val(Raw(PropId::OutputVActive, c));
    static constexpr const char* kMessageActions[] = {"OSD1", "OSD2", "OSD3"};
    for (int k = 1; k <= 3; ++k) {
        if (!SequencesUse(c, kMessageActions[k - 1]))
            continue;
        // Message k of channel c sits at c * 3 + k - 1, so channel 1's OSD2 is entry 4. Only
        // messages used in a sequence are checked, as a 240-by-54 box times the scale measured
        // from the left and top.
        const int m = c * 3 + k - 1;
        const double scale = Val(Raw(PropId::OSDScale, m));
        const std::string digit(1, static_cast<char>('0' + k));
        if (Val(Raw(PropId::OSDLeft, m)) + 240 * scale > activeWidth)
            AddValidationError(
                text,
                "The OSD" + digit +
                    " message box will not fit on the screen horizontally.  Either adjust the horizontal position, or change the scale under 'OSD options.'");
        if (Val(Raw(PropId::OSDTop, m)) + 54 * scale > activeHeight)
            AddValidationError(
                text,
                "The OSD" + digit +
                    " message box will not fit on the screen vertically.  Either adjust the vertical position, or change the scale under 'OSD options.'");
    }

    small_[flag] = text.empty() ? 1 : 0;
    return text;
}

std::string clsQYModuleProperties::ValidateBrightnessContrast(int index) {
    // This flag is set to 1 on every call. Slot still raises for a bad index.
    small_[Slot(PropId::BrightnessContrastValid, index, 0)] = 1;
    return {};
}

std::string clsQYModuleProperties::ValidateOverlayMixSetup(int index) {
    // Like ValidateBrightnessContrast: no checks, and the flag is set to 1 on every call.
    small_[Slot(PropId::OverlayMixSetupValid, index, 0)] = 1;
    return {};
}

} // namespace zr4
