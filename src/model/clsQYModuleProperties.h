#pragma once

// The data object of one module (one board): every setting, status value and measurement as an
// indexed property, the channel defaults, the derived properties and the validations of the setup
// pages. The properties are declared once, in ModuleProperties.def; the named accessors, the
// by-name access and the catalogue are generated from that table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr4 {

// The element type of a property's array.
enum PropertyKind : int { KindText = 0, KindBool = 1, KindByte = 2 };

// One identifier per property, in interface order.
enum class PropId : int {
#define ZR4_PROPERTY(name, kind, shape, init) name,
#include "model/ModuleProperties.def"
#undef ZR4_PROPERTY
    Count
};

class clsQYModuleProperties {
  public:
    clsQYModuleProperties(); // holds the defaults of both channels
    void InitChannel(int channel);

    // Named accessors. A Get is the const overload, a Let the overload with the value.
    // Booleans and the byte use their own type; every other property is text.
#define ZR4_VALUE_Text std::string
#define ZR4_PARAM_Text const std::string&
#define ZR4_VALUE_Bool bool
#define ZR4_PARAM_Bool bool
#define ZR4_VALUE_Byte std::uint8_t
#define ZR4_PARAM_Byte std::uint8_t
    // clang-format off
#define ZR4_ACCESSORS_0(name, kind)                                                             \
    ZR4_VALUE_##kind name() const { return Read##kind(PropId::name, 0, 0); }                    \
    void name(ZR4_PARAM_##kind v) { Write##kind(PropId::name, 0, 0, v); }                       \
    ZR4_NO_TEXT_0_##kind(name)
#define ZR4_ACCESSORS_1(name, kind)                                                             \
    ZR4_VALUE_##kind name(int i) const { return Read##kind(PropId::name, i, 0); }               \
    void name(int i, ZR4_PARAM_##kind v) { Write##kind(PropId::name, i, 0, v); }                \
    ZR4_NO_TEXT_1_##kind(name)
#define ZR4_ACCESSORS_2(name, kind)                                                             \
    ZR4_VALUE_##kind name(int i, int j) const { return Read##kind(PropId::name, i, j); }        \
    void name(int i, int j, ZR4_PARAM_##kind v) { Write##kind(PropId::name, i, j, v); }
// A text such as "False" would silently become true: the Boolean Lets refuse text at compile time.
#define ZR4_NO_TEXT_0_Text(name)
#define ZR4_NO_TEXT_0_Byte(name)
#define ZR4_NO_TEXT_0_Bool(name) void name(const char*) = delete;
#define ZR4_NO_TEXT_1_Text(name)
#define ZR4_NO_TEXT_1_Byte(name)
#define ZR4_NO_TEXT_1_Bool(name) void name(int, const char*) = delete;
    // clang-format on
#define ZR4_ACCESSORS_Scalar(name, kind) ZR4_ACCESSORS_0(name, kind)
#define ZR4_ACCESSORS_Channel(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_Channel4(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_Input(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_Triple(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_Quad(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_Step(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_Gain32(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_Gain16(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_Phase(name, kind) ZR4_ACCESSORS_1(name, kind)
#define ZR4_ACCESSORS_ChanElem(name, kind) ZR4_ACCESSORS_2(name, kind)
#define ZR4_ACCESSORS_ChanSlot(name, kind) ZR4_ACCESSORS_2(name, kind)
#define ZR4_PROPERTY(name, kind, shape, init) ZR4_ACCESSORS_##shape(name, kind)
#include "model/ModuleProperties.def"
#undef ZR4_PROPERTY
#undef ZR4_ACCESSORS_Scalar
#undef ZR4_ACCESSORS_Channel
#undef ZR4_ACCESSORS_Channel4
#undef ZR4_ACCESSORS_Input
#undef ZR4_ACCESSORS_Triple
#undef ZR4_ACCESSORS_Quad
#undef ZR4_ACCESSORS_Step
#undef ZR4_ACCESSORS_Gain32
#undef ZR4_ACCESSORS_Gain16
#undef ZR4_ACCESSORS_Phase
#undef ZR4_ACCESSORS_ChanElem
#undef ZR4_ACCESSORS_ChanSlot
#undef ZR4_ACCESSORS_0
#undef ZR4_NO_TEXT_0_Text
#undef ZR4_NO_TEXT_0_Byte
#undef ZR4_NO_TEXT_0_Bool
#undef ZR4_NO_TEXT_1_Text
#undef ZR4_NO_TEXT_1_Byte
#undef ZR4_NO_TEXT_1_Bool
#undef ZR4_ACCESSORS_1
#undef ZR4_ACCESSORS_2
#undef ZR4_VALUE_Text
#undef ZR4_PARAM_Text
#undef ZR4_VALUE_Bool
#undef ZR4_PARAM_Bool
#undef ZR4_VALUE_Byte
#undef ZR4_PARAM_Byte

    // Access by name, every kind as text: Booleans read "True"/"False" and accept "True"/"False"
    // (any case) or a number (0 is False); the byte reads and writes decimal text. Names match in
    // any case. Indices a property does not take are ignored. Unknown name: error 438.
    std::string Get(std::string_view name, int i = 0, int j = 0) const;
    void Let(std::string_view name, const std::string& value, int i = 0, int j = 0);
    static bool HasProperty(std::string_view name);

    // The catalogue in interface order. size1 is the number of entries of the (first) index,
    // size2 that of the second index (0 for one index); a scalar has size1 = size2 = 0.
    struct PropertyInfo {
        const char* name;
        int kind; // a PropertyKind
        int size1;
        int size2;
    };
    static const std::vector<PropertyInfo>& Properties();

    // Validations of the setup pages: each returns the validation text ("" when valid) and sets
    // its validity flag at the index it was given.
    std::string ValidateInputSetup(int index);
    std::string ValidateOutputSetup(int index);
    std::string ValidateOutputContentSetup(int index);
    std::string ValidateBrightnessContrast(int index);
    std::string ValidateVideoAction(int index);
    std::string ValidateOverlayMixSetup(int index);
    std::string ValidateAdjustments(int index);

    void SetYUVAdjDefaults(std::int16_t subscr);
    bool YUVAdjHasDefaults(std::int16_t channel, std::int16_t input) const;

  private:
    std::size_t Slot(PropId id, int i, int j) const;

    std::string ReadText(PropId id, int i, int j) const;
    void WriteText(PropId id, int i, int j, const std::string& v);
    bool ReadBool(PropId id, int i, int j) const;
    void WriteBool(PropId id, int i, int j, bool v);
    std::uint8_t ReadByte(PropId id, int i, int j) const;
    void WriteByte(PropId id, int i, int j, std::uint8_t v);

    const std::string& Raw(PropId id, int i, int j = 0) const;
    void StoreRaw(PropId id, int i, const std::string& v);

    std::string DerivedOutputPixelClock(int c) const;
    bool SequencesUse(int c, std::string_view action) const;
    static void AddValidationError(std::string& text, std::string_view message);

    std::vector<std::string> text_;   // every text element, property after property
    std::vector<std::uint8_t> small_; // every Boolean and byte element
};

} // namespace zr4
