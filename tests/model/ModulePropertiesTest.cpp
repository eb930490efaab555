/*
 * Checks the catalogue and plain storage of clsQYModuleProperties against two fixtures:
 * model_defaults.txt gives each element's starting text, and model_index_sizes.txt gives each
 * property's index shape. The helpers enumerate every element by name and index in catalogue
 * order. Tests write through Let and compare whole Snapshots, so a write that reaches any other
 * element is caught. Later tests cover text conversion for the booleans and the byte, error
 * numbers for bad names and indices, and InitChannel. For InitChannel, the expected set of reset
 * elements is worked out per element from its size, the defaults and kLeftAsTheyAre.
 */
#include "ModelTestHelpers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace zr4;
using namespace zr4::test;
using Info = clsQYModuleProperties::PropertyInfo;

namespace {

// Splits each line at its first '=', so a value may itself contain '='; a key listed twice keeps
// its last value.
std::map<std::string, std::string> GoldenDefaults() {
    std::map<std::string, std::string> golden;
    for (const std::string& line : FixtureLines("model_defaults.txt")) {
        const auto eq = line.find('=');
        golden[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return golden;
}

// Entries of size1 x size2 ("scalar" is 0 x 0) for every name of the sizes fixture.
std::map<std::string, std::pair<int, int>> ExpectedSizes() {
    std::map<std::string, std::pair<int, int>> sizes;
    for (const std::string& line : FixtureLines("model_index_sizes.txt")) {
        const auto colon = line.find(':');
        const std::string size = line.substr(0, colon);
        std::pair<int, int> shape{0, 0};
        // A size is "scalar", a single count such as "4" (shape (4, 0)), or "NxM" (shape (N, M));
        // std::stoi throws on anything else.
        if (size != "scalar") {
            const auto x = size.find('x');
            shape = x == std::string::npos
                        ? std::pair{std::stoi(size), 0}
                        : std::pair{std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1))};
        }
        std::istringstream names(line.substr(colon + 1));
        std::string name;
        // Names after the colon are separated by whitespace; a repeated name keeps its first shape
        // and fails the test.
        while (names >> name)
            EXPECT_TRUE(sizes.emplace(name, shape).second) << name << " listed twice";
    }
    return sizes;
}

} // namespace

// Kinds follow one rule: the nine listed flags are booleans, SumDiffSetup alone is a byte, and all
// others are text. Both counts must be 301 and every name must be found, so the catalogue and the
// sizes fixture list the same names.
TEST(ModuleProperties, CatalogueHasEveryPropertyOnceWithItsKindAndIndexShape) {
    const auto& props = clsQYModuleProperties::Properties();
    ASSERT_EQ(props.size(), 301u);
    EXPECT_STREQ(props.front().name, "ModName");
    EXPECT_STREQ(props.back().name, "HSV_LElsePct");

    const auto sizes = ExpectedSizes();
    EXPECT_EQ(sizes.size(), 301u);
    const std::set<std::string> booleans = {"InputValid",
                                            "OverlayMixSetupValid",
                                            "OutputValid",
                                            "OutputContentValid",
                                            "VideoActionValid",
                                            "AdjustmentsValid",
                                            "BrightnessContrastValid",
                                            "TablesInit",
                                            "UseMeasuredValues"};
    std::set<std::string> seen;
    for (const Info& p : props) {
        EXPECT_TRUE(seen.insert(p.name).second) << p.name << " declared twice";
        const auto it = sizes.find(p.name);
        ASSERT_NE(it, sizes.end()) << p.name << " is not a property of the module";
        EXPECT_EQ(std::pair(p.size1, p.size2), it->second) << p.name;
        const int kind = booleans.count(p.name)                  ? KindBool
                         : std::string(p.name) == "SumDiffSetup" ? KindByte
                                                                 : KindText;
        EXPECT_EQ(p.kind, kind) << p.name;
    }
}

// Each element must read its golden text, or its Untouched text when the fixture omits it. Matched
// keys are erased, so whatever is left over is a default naming an element that does not exist.
TEST(ModuleProperties, NewObjectHoldsTheGoldenDefaultsAtEveryIndex) {
    auto golden = GoldenDefaults();
    ASSERT_GT(golden.size(), 700u);
    const clsQYModuleProperties m;
    for (const Info& p : clsQYModuleProperties::Properties()) {
        for (auto [i, j] : IndicesOf(p)) {
            const std::string key = KeyOf(p, i, j);
            const auto it = golden.find(key);
            const std::string expected = it == golden.end() ? Untouched(p) : it->second;
            EXPECT_EQ(m.Get(p.name, i, j), expected) << key;
            if (it != golden.end())
                golden.erase(it);
        }
    }
    // A default for a property or index that the object does not have.
    for (const auto& [key, value] : golden)
        ADD_FAILURE() << "no such element: " << key << "=" << value;
}

// Reads through the typed accessors rather than Get by name; booleans come back as bool and
// SumDiffSetup as a number.
TEST(ModuleProperties, NamedAccessorsReadTheDefaults) {
    const clsQYModuleProperties m;
    EXPECT_EQ(m.InputType(0), "PROG");
    EXPECT_EQ(m.InputType(3), "PROG");
    EXPECT_EQ(m.SyncSource(1), "CLOCK");
    EXPECT_EQ(m.VideoDetected(1), "PARALLEL");
    EXPECT_EQ(m.VideoLuminanceContrast(2), "1.063");
    EXPECT_EQ(m.OSDScale(5), "1");
    EXPECT_EQ(m.OutPercent(7), "0%");
    EXPECT_EQ(m.HSV_HSVAO(1, 1), "AND");
    EXPECT_EQ(m.HSV_HAO(1, 1), "OR");
    EXPECT_EQ(m.SumDiffA1(1000), "");
    EXPECT_EQ(m.InputLineTimeOrPixelClock(0), "LINETIME");
    EXPECT_EQ(m.OutputLineTimeOrPixelClock(0), "LINE");
    EXPECT_EQ(m.ModName(0), "");
    EXPECT_EQ(m.Table(0), "");
    EXPECT_EQ(m.MeasHActive(0), "");
    EXPECT_EQ(m.GainTable1(0), "");
    EXPECT_EQ(m.CTDBGRed(0, 0), "");
    EXPECT_EQ(m.Connection(), "");
    EXPECT_EQ(m.ContrastControl(2), "");
    EXPECT_EQ(m.ContrastControl(3), "");
    EXPECT_FALSE(m.InputValid(3));
    EXPECT_FALSE(m.TablesInit(1));
    EXPECT_FALSE(m.UseMeasuredValues());
    EXPECT_EQ(m.SumDiffSetup(0), 0);
}

// Each case must fail the same way on Get and on Let. Very large or very negative indices (40000,
// -40000) give ErrOverflow rather than ErrSubscript. The snapshot comparison afterwards proves
// that no failing Let, generic or named, stored anything.
TEST(ModuleProperties, IndexOutsideItsRangeFailsBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        int i, j;
        std::int64_t error;
    } cases[] = {
        {"InputValid", 4, 0, ErrSubscript},        {"InputType", -1, 0, ErrSubscript},
        {"BrightnessControl", 2, 0, ErrSubscript}, {"ContrastControl", 4, 0, ErrSubscript},
        {"CTDBGRed", 2, 0, ErrSubscript},          {"CTDBGRed", 0, 256, ErrSubscript},
        {"CTDBGRed", -1, 0, ErrSubscript},         {"HSV_HAO", 0, 2, ErrSubscript},
        {"SumDiffA1", 2048, 0, ErrSubscript},      {"OutputPixelClock", 2, 0, ErrSubscript},
        {"GainTable2", 32, 0, ErrSubscript},       {"OutPercent", 8, 0, ErrSubscript},
        {"InputType", 40000, 0, ErrOverflow},      {"CTDBGRed", 0, -40000, ErrOverflow},
        {"SumDiffSetup", 4, 0, ErrSubscript},
    };
    clsQYModuleProperties m;
    const auto before = Snapshot(m);
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { m.Get(c.name, c.i, c.j); }), c.error)
            << c.name << "(" << c.i << "," << c.j << ")";
        EXPECT_EQ(ErrorOf([&] { m.Let(c.name, "1", c.i, c.j); }), c.error) << c.name;
    }
    EXPECT_EQ(ErrorOf([&] { m.InputValid(4, true); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.InputSource(4, "VIDEO"); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.InputVBackPorchEven(-1, "x"); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.CTDSYBlue(0, 256, "x"); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.SumDiffSetup(-1, 3); }), ErrSubscript);
    EXPECT_EQ(Changed(before, Snapshot(m)), std::vector<std::string>{});

    // The last index of every property is valid, the next one is not.
    for (const Info& p : clsQYModuleProperties::Properties()) {
        // Scalars have no index edge to test.
        if (p.size1 == 0)
            continue;
        const int lastJ = p.size2 == 0 ? 0 : p.size2 - 1;
        // size - 1 is the last valid index: for a 24-entry property, index 23 reads and 24 fails.
        EXPECT_EQ(ErrorOf([&] { m.Get(p.name, p.size1 - 1, lastJ); }), 0) << p.name;
        EXPECT_EQ(ErrorOf([&] { m.Get(p.name, p.size1, 0); }), ErrSubscript) << p.name;
        if (p.size2 != 0) {
            EXPECT_EQ(ErrorOf([&] { m.Get(p.name, 0, p.size2); }), ErrSubscript) << p.name;
        }
    }
}

// Text is stored with no trimming or case change. Writing CTDBGRed(1, 255) leaves (0, 255) empty,
// so the rows have separate storage. A boolean reads back through Get as "True".
TEST(ModuleProperties, StoresTextExactlyAsWritten) {
    clsQYModuleProperties m;
    m.InputType(2, "  int_static ");
    EXPECT_EQ(m.InputType(2), "  int_static ");
    m.CTDBGRed(1, 255, "x y");
    EXPECT_EQ(m.CTDBGRed(1, 255), "x y");
    EXPECT_EQ(m.CTDBGRed(0, 255), "");
    m.SumDiffA1(2047, "12345");
    EXPECT_EQ(m.SumDiffA1(2047), "12345");
    m.Connection("255");
    EXPECT_EQ(m.Get("Connection"), "255");
    m.UseMeasuredValues(true);
    EXPECT_EQ(m.Get("UseMeasuredValues"), "True");
}

TEST(ModuleProperties, EveryPropertyIsReadAndWrittenByName) {
    // Every property is written at its first and last index with a value of its own; then each
    // must read back its value and nothing else may have changed, so no two elements share storage.
    clsQYModuleProperties m;
    const auto before = Snapshot(m);
    std::map<std::string, std::string> written;
    // n makes each written value distinct: text gets 1000 + n and the byte gets 100 + n % 100,
    // which stays in 100..199 and so fits a byte. None of these is "VIDEO", "ADC" or "1", so no
    // YUV reset fires.
    int n = 0;
    for (const Info& p : clsQYModuleProperties::Properties()) {
        const int lastI = p.size1 == 0 ? 0 : p.size1 - 1;
        const int lastJ = p.size2 == 0 ? 0 : p.size2 - 1;
        // A scalar gets (0, 0) twice, so its second value replaces the first in written.
        for (auto [i, j] : {std::pair{0, 0}, std::pair{lastI, lastJ}}) {
            // A number suits the derived Lets, which read their value strictly.
            const std::string value = p.kind == KindBool   ? std::string("True")
                                      : p.kind == KindByte ? std::to_string(100 + n % 100)
                                                           : std::to_string(1000 + n);
            if (std::string(p.name) == "OutputPixelClock") {
                // Any other source derives the clock instead of returning the stored one.
                m.SyncSource(i, "CLOCK");
                written["SyncSource(" + std::to_string(i) + ")"] = "CLOCK";
            }
            m.Let(p.name, value, i, j);
            EXPECT_EQ(m.Get(p.name, i, j), value) << KeyOf(p, i, j);
            // Property names are matched without regard to case.
            EXPECT_EQ(m.Get(ToUpper(p.name), i, j), value) << "upper-case " << KeyOf(p, i, j);
            written[KeyOf(p, i, j)] = value;
            ++n;
        }
    }
    // The back-porch Lets rewrite their twin, so the earlier of the two holds a derived value.
    for (const char* key : {"InputVBackPorchEven(0)", "InputVBackPorchEven(3)"})
        written.erase(key);
    // Keys in written must hold their value and all other keys must equal the fresh snapshot; this
    // catches two elements sharing storage.
    const auto after = Snapshot(m);
    for (std::size_t k = 0; k < after.size(); ++k) {
        const std::string& key = AllKeys()[k];
        const auto it = written.find(key);
        if (it != written.end()) {
            EXPECT_EQ(after[k], it->second) << key;
        } else if (key != "InputVBackPorchEven(0)" && key != "InputVBackPorchEven(3)") {
            EXPECT_EQ(after[k], before[k]) << key << " changed by a write elsewhere";
        }
    }
}

// Booleans accept True or False in any case with surrounding spaces, or a number where only 0 is
// False. SumDiffSetup takes 255 but overflows at 256. A rejected text leaves the old value, as the
// reads after "yes" and "abc" show.
TEST(ModuleProperties, BooleansAndTheByteConvertTheirText) {
    clsQYModuleProperties m;
    struct Case {
        const char* text;
        const char* reads;
    } flags[] = {{"true", "True"}, {"FALSE", "False"}, {" True ", "True"},
                 {"-1", "True"},   {"0", "False"},     {"2.5", "True"}};
    for (const auto& c : flags) {
        m.Let("InputValid", c.text, 3);
        EXPECT_EQ(m.Get("InputValid", 3), c.reads) << c.text;
    }
    m.Let("InputValid", "True", 3);
    EXPECT_TRUE(m.InputValid(3));
    EXPECT_EQ(ErrorOf([&] { m.Let("InputValid", "yes", 3); }), ErrTypeMismatch);
    EXPECT_TRUE(m.InputValid(3));

    m.Let("SumDiffSetup", "255", 1);
    EXPECT_EQ(m.SumDiffSetup(1), 255);
    EXPECT_EQ(m.Get("SumDiffSetup", 1), "255");
    EXPECT_EQ(ErrorOf([&] { m.Let("SumDiffSetup", "256", 1); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([&] { m.Let("SumDiffSetup", "abc", 1); }), ErrTypeMismatch);
    EXPECT_EQ(m.SumDiffSetup(1), 255);
}

// An unknown name raises error 438, whose description ends with that name. Lookup is exact apart
// from case, so a prefix, an extra letter, an inner space or "" is unknown.
TEST(ModuleProperties, UnknownNameFailsWithItsName) {
    clsQYModuleProperties m;
    for (const char* name : {"NoSuchProperty", "", "InputTyp", "InputTypes", "Input Type"}) {
        EXPECT_FALSE(clsQYModuleProperties::HasProperty(name)) << name;
        try {
            m.Get(name);
            ADD_FAILURE() << "Get accepted " << name;
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), 438);
            EXPECT_EQ(e.description(),
                      std::string("Object doesn't support this property or method: ") + name);
        }
        EXPECT_EQ(ErrorOf([&] { m.Let(name, "1"); }), 438) << name;
    }
    EXPECT_TRUE(clsQYModuleProperties::HasProperty("inputtype"));
    EXPECT_TRUE(clsQYModuleProperties::HasProperty("HSV_LElsePct"));
    EXPECT_TRUE(clsQYModuleProperties::HasProperty("ModName"));
}

// ---- channel defaults ----

namespace {

// What InitChannel leaves alone, whatever the channel.
const std::set<std::string> kLeftAsTheyAre = {"ModName",
                                              "InAName",
                                              "InBName",
                                              "OutName",
                                              "InputFile",
                                              "OutputFile",
                                              "AOIPictureFile",
                                              "Connection",
                                              "UseMeasuredValues",
                                              "Table",
                                              "MeasHActive",
                                              "MeasLineTime",
                                              "MeasVactive",
                                              "MeasVTotal",
                                              "MeasHPolarity",
                                              "MeasVPolarity",
                                              "MeasPixelClock",
                                              "MeasVActiveStart",
                                              "MeasVSyncPulseWidth",
                                              "MeasHActiveStart",
                                              "MeasHorizontalTotal",
                                              "MeasHSyncPulseWidth",
                                              "MeasFrameRate",
                                              "MeasScanType",
                                              "InputValid",
                                              "OverlayMixSetupValid",
                                              "OutputValid",
                                              "OutputContentValid",
                                              "VideoActionValid",
                                              "AdjustmentsValid",
                                              "BrightnessContrastValid",
                                              "SumDiffSetup",
                                              "GainTable1",
                                              "GainTable2",
                                              "GainTable3",
                                              "CTDBGRed",
                                              "CTDBGGreen",
                                              "CTDBGBlue",
                                              "CTDSYRed",
                                              "CTDSYGreen",
                                              "CTDSYBlue"};

// Whether element (i, j) of p belongs to channel c. Four-entry properties are per input unless the
// defaults show them per channel (their entries 2 and 3 keep "").
bool BelongsToChannel(const Info& p, int i, int j, int c, const std::map<std::string, std::string>& golden) {
    (void)j;
    // Two-entry properties go by channel. Four-entry ones default to per input: inputs 0 and 1
    // belong to channel 0, inputs 2 and 3 to channel 1. Other sizes split in halves, e.g. 24
    // entries give 0-11 to channel 0 and 12-23 to channel 1; scalars (size 0) belong to none.
    switch (p.size1) {
    case 2:
        return i == c; // channel, and (channel, element) / (channel, slot)
    case 4:
        // A default at entry 0 but none at entry 2 marks a per-channel property, whose entries 2
        // and 3 belong to no channel and so never reset.
        if (golden.count(std::string(p.name) + "(0)") && !golden.count(std::string(p.name) + "(2)"))
            return i == c;
        return i / 2 == c;
    default:
        return p.size1 > 0 && i / (p.size1 / 2) == c;
    }
}

// Writes "True", "9" or "7" by kind into every element. The expected text after InitChannel is
// taken from the filled snapshot, so twins rewritten by derived Lets do not matter.
void FillEverything(clsQYModuleProperties& m) {
    for (const Info& p : clsQYModuleProperties::Properties())
        for (auto [i, j] : IndicesOf(p))
            m.Let(p.name, p.kind == KindBool ? "True" : p.kind == KindByte ? "9" : "7", i, j);
}

} // namespace

// An element must return to its fresh-object default exactly when it is indexed, is not in
// kLeftAsTheyAre and lies in channel c's part; k walks the same catalogue order as Snapshot.
TEST(ChannelDefaults, InitChannelRestoresOneChannelAndLeavesEverythingElse) {
    const auto golden = GoldenDefaults();
    const auto defaults = Snapshot(clsQYModuleProperties());
    for (int c : {0, 1}) {
        clsQYModuleProperties m;
        FillEverything(m);
        const auto filled = Snapshot(m);
        m.InitChannel(c);
        const auto after = Snapshot(m);
        std::size_t k = 0;
        for (const Info& p : clsQYModuleProperties::Properties()) {
            for (auto [i, j] : IndicesOf(p)) {
                const bool reset =
                    !kLeftAsTheyAre.count(p.name) && p.size1 > 0 && BelongsToChannel(p, i, j, c, golden);
                EXPECT_EQ(after[k], reset ? defaults[k] : filled[k])
                    << "InitChannel(" << c << ") " << AllKeys()[k];
                ++k;
            }
        }
    }
}

// Channel 0 clears PanelPowerUpSeqAction 0-11 only. InitChannel restores contrast as "1.0" while
// SetYUVAdjDefaults writes "1", so the two differ as text. Failing channel numbers, whether out of
// range or overflowing, must change nothing.
TEST(ChannelDefaults, EdgeCasesOfInitChannel) {
    clsQYModuleProperties m;
    for (int k = 0; k < 24; ++k)
        m.PanelPowerUpSeqAction(k, "DELAY");
    m.InputValid(0, true);
    m.Table(0, "3");
    m.MeasHActive(0, "640");
    m.AdjYUVYContrast(0, "3");
    m.TablesInit(0, true);
    m.InitChannel(0);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(m.PanelPowerUpSeqAction(k), "") << k;
    for (int k = 12; k < 24; ++k)
        EXPECT_EQ(m.PanelPowerUpSeqAction(k), "DELAY") << k;
    EXPECT_TRUE(m.InputValid(0));
    EXPECT_EQ(m.Table(0), "3");
    EXPECT_EQ(m.MeasHActive(0), "640");
    EXPECT_EQ(m.AdjYUVYContrast(0), "1.0");
    EXPECT_FALSE(m.TablesInit(0));
    m.SetYUVAdjDefaults(0);
    EXPECT_EQ(m.AdjYUVYContrast(0), "1");

    const auto before = Snapshot(m);
    EXPECT_EQ(ErrorOf([&] { m.InitChannel(2); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.InitChannel(-1); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { m.InitChannel(20000); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([&] { m.InitChannel(70000); }), ErrOverflow);
    EXPECT_EQ(Changed(before, Snapshot(m)), std::vector<std::string>{});
}
