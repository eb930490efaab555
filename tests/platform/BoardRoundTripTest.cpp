// A channel's configuration sent to the simulated board as Apply sends it, then read back
// with the queries of a board load, must give the same command lines again.

#include "base/VbCompat.h"
#include "engine/GenerateCommands.h"
#include "engine/NumericHelpers.h"
#include "engine/ParseReply.h"
#include "engine/ReplyRules.h"
#include "model/clsQYModuleProperties.h"
#include "platform/SimBoardFixture.h"

#include <cctype>
#include <fstream>
#include <ostream>

using namespace zr4;

namespace {

// One round-trip case: a label, the firmware the simulated board runs, whether commands are
// generated and read back in the old style, a filler applied to a channel at its defaults, and an
// expected count of generated lines.
struct Config {
    const char* name;
    const char* firmware;
    bool oldStyle;
    std::function<void(clsQYModuleProperties&)> fill;
    std::size_t lineCount = 0; // checked when not 0
};

// Passes every pair to Let with the same index, so one call can fill several properties of one
// indexed entry, as the OSD loop in Maximal does for indices 0 to 2.
void Set(clsQYModuleProperties& m, std::initializer_list<std::pair<const char*, const char*>> values,
         int index = 0) {
    for (const auto& [name, value] : values)
        m.Let(name, value, index);
}

// Step i goes to index i of both the prefix's SeqAction and SeqParam properties; for example,
// prefix "PanelPowerUp" with twelve steps writes PanelPowerUpSeqAction and PanelPowerUpSeqParam at
// indices 0 to 11.
void Sequence(clsQYModuleProperties& m, const char* prefix,
              std::vector<std::pair<const char*, const char*>> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        m.Let(std::string(prefix) + "SeqAction", steps[i].first, static_cast<int>(i));
        m.Let(std::string(prefix) + "SeqParam", steps[i].second, static_cast<int>(i));
    }
}

// Fills as many properties as it can; Configs pins its generated output at 76 lines, so adding or
// removing a property here changes that count.
void Maximal(clsQYModuleProperties& m) {
    Set(m, {{"InputSource", "ADC"},       {"InputType", "INT"},
            {"InputHActive", "640"},      {"InputHTotal", "800"},
            {"InputHPulseWidth", "96"},   {"InputHBackPorch", "48"},
            {"InputLineTime", "31.778"},  {"InputVActive", "480"},
            {"InputVTotal", "525"},       {"InputVPulseWidth", "3"},
            {"InputVBackPorchOdd", "33"}, {"InputHPolarity", "0"},
            {"InputADCSync", "DCS"},      {"InputClampPlacement", "2"},
            {"InputClampWidth", "8"},     {"InputADCROffset", "-1"},
            {"InputADCGGain", "110"},     {"InputOddOffset", "1"},
            {"AdjRBlack", "1"},           {"AdjGContrast", "1.25"},
            {"AdjBBrightness", "6"},      {"NVM_UV", "0"},
            {"AdjHAlign", "3"},           {"AdjVAlign", "-2"},
            {"AdjADCPhase", "256"},       {"AOIHOffset", "8"},
            {"AOIHSize", "624"},          {"ScaledAOIHSize", "1024"},
            {"ScaledAOIVSize", "768"},    {"FillRed", "12"},
            {"FlipVertical", "1"}});
    Set(m, {{"OutputHActive", "1024"},
            {"OutputHTotal", "1344"},
            {"OutputHPulseWidth", "136"},
            {"OutputHBackPorch", "160"},
            {"OutputVActive", "768"},
            {"OutputVTotal", "806"},
            {"OutputVPulseWidth", "6"},
            {"OutputVBackPorch", "29"},
            {"OutputHPolarity", "0"},
            {"OutputVPolarity", "0"},
            {"OutputDCSEnabled", "1"},
            {"OutputScanType", "INT"},
            {"OutputSyncFormat", "2S2E"},
            {"OutputEQPulsesBefore", "3"},
            {"OutputEQPulsesAfter", "3"},
            {"OutputEQPulseWidth", "2"},
            {"OutputFSPulseWidth", "4"},
            {"SyncSource", "RATIO"},
            {"OutputInFrames", "1"},
            {"OutputOutFrames", "2"},
            {"OutputVideoType", "LVDS"},
            {"OutputDualPixel", "1"},
            {"OutputClockEdge", "1"},
            {"OutputLVDSMapping", "3"},
            {"OutputDacUsed", "1"},
            {"OutputClockSkew", "2"},
            {"Output6BitDither", "1"},
            {"PDPanel", "1"},
            {"VideoLostDelay", "50"},
            {"FieldRed", "10"},
            {"FieldBlue", "30"},
            {"ContrastControl", "DIGITAL"},
            {"ContrastTable", "2"},
            {"ContrastIAccel", "10"},
            {"ContrastFAccel", "20"},
            {"ContrastDefaultUsed", "1"},
            {"ContrastDefaultValue", "16"},
            {"ContrastDigitalControl", "1"},
            {"BrightnessControl", "DIGITAL"},
            {"BrightnessIAccel", "5"},
            {"BrightnessFAccel", "6"},
            {"BrightnessDefaultUsed", "1"},
            {"BrightnessDefaultValue", "40"},
            {"BrightnessDigitalControl", "1"},
            {"BrightnessDigitalStep", "4"},
            {"OSDFlipHorizontal", "1"},
            {"OSDEnabled", "1"}});
    // The same placement and colours go to each of the three indices, so each of the three OSD
    // entries is exercised.
    for (int k = 0; k < 3; ++k)
        Set(m,
            {{"OSDLeft", "10"},
             {"OSDTop", "20"},
             {"OSDScale", "2"},
             {"OSDForegroundGreen", "128"},
             {"OSDBackgroundBlue", "64"}},
            k);
    // Messages with leading, inner and trailing blanks, and one set only at a later index, must
    // come back from the board as identical lines.
    m.OSD1Message(0, "  A  B ");
    m.OSD1Message(1, "Hello world");
    m.OSD2Message(0, "x");
    m.OSD3Message(2, "end  ");
    // Twelve steps, all DELAY 100 except step 3 (VIDEO ON) and step 7, a FIELD step whose
    // parameter is empty.
    std::vector<std::pair<const char*, const char*>> full(12, {"DELAY", "100"});
    full[3] = {"VIDEO", "ON"};
    full[7] = {"FIELD", ""};
    Sequence(m, "PanelPowerUp", full);
    // One eleven-step list is reused for three sequences, so each of them round-trips the same
    // actions.
    const std::vector<std::pair<const char*, const char*>> eleven = {
        {"UUTPOWER", "ON"},  {"BLPOWER", "OFF"}, {"BLONOFF", "GROUND"}, {"DISCRETE3", "HIGH"},
        {"DISCRETES", "ON"}, {"PS2", "GROUND"},  {"PSS", "OFF"},        {"OSD1", "5"},
        {"OSD3", "INF"},     {"DELAY", "70000"}, {"FIELD", ""}};
    Sequence(m, "PanelPowerDown", eleven);
    Sequence(m, "BacklightPowerUp", eleven);
    Sequence(m, "BacklightPowerDown", eleven);
}

// Built once on first call; its five entries are addressed by the index range in the
// BoardRoundTrip instantiation, which must change with them.
const std::vector<Config>& Configs() {
    static const std::vector<Config> configs = {
        {"new module, firmware 6.13", "6.13", false, [](clsQYModuleProperties&) {}, 0},
        {"new module, firmware 5.2", "5.2", true, [](clsQYModuleProperties&) {}, 0},
        {"everything present, firmware 6.13", "6.13", false, Maximal, 76}, // the whole table
        {"digital input, remote brightness, firmware 5.2", "5.2", true,
         [](clsQYModuleProperties& m) {
             // DVI input with its clock-edge and data-enable settings instead of ADC timing.
             Set(m, {{"InputSource", "DVI"},
                     {"DVIClockEdge", "1"},
                     {"DVIDEPolarity", "0"},
                     {"DVIUseDE", "1"},
                     {"InputHActive", "1280"},
                     {"InputHTotal", "1688"},
                     {"InputVActive", "1024"},
                     {"InputVTotal", "1066"}});
             // Remote brightness, analog contrast and clock-based sync, read back through the
             // old-style queries.
             Set(m, {{"BrightnessControl", "REMOTE"},
                     {"BrightnessDefaultUsed", "0"},
                     {"BrightnessDigitalControl", "1"},
                     {"BrightnessDigitalStep", "2"},
                     {"ContrastControl", "ANALOG"},
                     {"ContrastTable", "3"},
                     {"SyncSource", "CLOCK"},
                     {"OutputPixelClock", "65"}});
             Sequence(m, "BacklightPowerUp", {{"DELAY", "5"}, {"BLPOWER", "ON"}});
             m.OSD1Message(2, "old style");
         },
         0},
        {"video input, firmware 3.5 without on-screen display", "3.5", true,
         [](clsQYModuleProperties& m) {
             // Firmware 3.5 is below 3.6, so RoundTrip neither sends nor asks for
             // on-screen-display lines.
             Set(m, {{"InputSource", "VIDEO"},
                     {"InputType", "INT_STATIC"},
                     {"VideoOddSignalPol", "0"},
                     {"VideoInput", "SVIDEO"},
                     {"VideoStandard", "PAL"},
                     {"VideoLuminanceBrightness", "120"},
                     {"VideoLuminanceContrast", "1.5"},
                     {"VideoChrominanceSaturation", "0.75"},
                     {"VideoChrominanceHue", "-10.5"},
                     {"VideoSharpness", "3"},
                     {"InputVTotal", "625"},
                     {"InputVActive", "576"},
                     {"InputVBackPorchOdd", "40"},
                     {"InputVPulseWidth", "5"}});
             // Generated, but dropped by Sent and ReadBack, so it cannot break the comparison.
             m.OSD1Message(0, "never sent");
         },
         0},
    };
    return configs;
}

// Reads CommandLines()[0] right after GenerateCommands fills it for channel 0; the call order
// matters, because the next generation refills the same table.
std::vector<std::string> Lines(const clsQYModuleProperties& m, bool oldStyle) {
    GenerateCommands(0, m, oldStyle);
    std::vector<std::string> out;
    for (const auto& l : CommandLines()[0])
        if (!l.empty())
            out.push_back(l);
    return out;
}

// What Apply would send: no comment lines, and no on-screen-display lines below 3.6.
std::vector<std::string> Sent(const std::vector<std::string>& lines, bool osd) {
    std::vector<std::string> out;
    // rfind with start position 0 can only match at the beginning, so each test is a prefix check.
    for (const auto& l : lines)
        if (l.rfind("//", 0) != 0 && (osd || l.rfind("ZR4 OSD", 0) != 0))
            out.push_back(l);
    return out;
}

// What a board load can give back: it never asks for the stored colour values (NVMA).
std::vector<std::string> ReadBack(const std::vector<std::string>& lines, bool osd) {
    std::vector<std::string> out;
    // Built on Sent, so comment lines and, below 3.6, OSD lines are dropped here too.
    for (const auto& l : Sent(lines, osd))
        if (l.rfind("ZR4 NVMA=", 0) != 0)
            out.push_back(l);
    return out;
}

// Sends the lines as Apply does to a board with the given firmware, reads the settings back
// the way a board load does, into a channel at its defaults, and generates them again.
class RoundTripFixture : public test::SimBoardFixture {
  protected:
    void RoundTrip(const char* firmware, bool oldStyle, const std::vector<std::string>& lines) {
        zr4sim::Options options;
        // An unparsable firmware string stops the case before the board starts.
        ASSERT_TRUE(zr4sim::Firmware::Parse(firmware, options.firmware));
        StartBoard(options);
        BoardExchange ex = Exchange();

        // The probe, and the firmware version the board reports.
        clsQYModuleProperties loaded;
        ASSERT_TRUE(ex.CheckForMixerBoard(loaded));
        // The version joins the two hex status values with a dot and reads the result as a number;
        // for example, 3 and 12 give 3.12, which is below 3.6, so OSD is off.
        const double version = Val(std::to_string(HexStatusValue(loaded.FWConfig(0))) + "." +
                                   std::to_string(HexStatusValue(loaded.FWRev(0))));
        const bool osd = version >= 3.6;

        std::string reply;
        // Read before any configuration line is sent, with pending input discarded.
        ASSERT_TRUE(ex.ReadMixer("ZR4 EXT", reply, kDirectMs, BoardExchange::Pending::Discard));
        // Each line must be accepted; on failure, the line and the board's reply are printed.
        for (const auto& line : Sent(lines, osd)) {
            ASSERT_TRUE(ex.SendCommand(line, reply)) << line;
            EXPECT_FALSE(IsUnexpected(reply)) << line << " -> " << reply;
        }
        // Apply must answer with an empty reply.
        ASSERT_TRUE(ex.SendCommand("ZR4 Apply", reply));
        EXPECT_EQ(reply, "");

        // Single: the whole reply is the value. Multi: each taken field of the reply is one entry.
        // Numbered: the same as Multi, with the entry's number before each field.
        enum Form { Single, Multi, Numbered };
        std::vector<std::string> rejected;
        // Only ErrInvalidLine is tolerated, and only so that the rejected line can be collected;
        // any other error code fails the assertion. The collected list must be empty at the end.
        auto parse = [&](const std::string& line) {
            try {
                ParseReply(line, loaded);
            } catch (const ZrError& e) {
                ASSERT_EQ(e.number(), ErrInvalidLine);
                rejected.push_back(line);
            }
        };
        auto ask = [&](const std::string& word, Form form) {
            ASSERT_TRUE(ex.SendCommand("ZR4 " + word + "?", reply)) << word;
            if (form == Single) {
                parse("ZR4 " + word + "=" + reply);
                return;
            }
            // Only odd fields are taken, with k counting them from 1; for example, fields 1, 3 and
            // 5 become OSD1 entries "1 …", "2 …" and "3 …".
            const FieldSplitter fields(reply, "\r\n");
            for (int f = 1, k = 1; f <= fields.NF(); f += 2, ++k)
                parse("ZR4 " + word + "=" + (form == Numbered ? std::to_string(k) + " " : "") +
                      fields.Field(f));
        };
        // Reset after the probe, so the parsed replies land on a channel at its defaults.
        loaded.InitChannel(0);
        for (const char* w : {"ICA", "ADCA", "DVIA", "VIDA", "ADJA", "RGBA", "SCPA", "OTIME"})
            ask(w, Single);
        // Depends on an earlier reply in this order having set the DCS flag; moving this query
        // earlier would test a default instead.
        if (Val(loaded.OutputDCSEnabled(0)) != 0)
            ask("OCSYNC", Single);
        for (const char* w : {"OSYNC", "OFORM"})
            ask(w, Single);
        for (const char* w : {"PNPU", "PNPD"})
            ask(w, Multi);
        // Old-style channels answer the backlight sequence queries; new-style channels use VIDG
        // and VIDL.
        ask(oldStyle ? "BLPU" : "VIDG", Multi);
        ask(oldStyle ? "BLPD" : "VIDL", Multi);
        for (const char* w : {"VLST", "CTRST", "BRGHT", "Status"})
            ask(w, Single);
        // Old style reads only the first OSD option set and the first message list.
        if (osd) {
            ask("OSDOpt1", Single);
            if (!oldStyle)
                for (const char* w : {"OSDOpt2", "OSDOpt3"})
                    ask(w, Single);
            ask("OSD1", Numbered);
            if (!oldStyle)
                for (const char* w : {"OSD2", "OSD3"})
                    ask(w, Numbered);
        }
        EXPECT_EQ(rejected, std::vector<std::string>{});
        // Both sides go through ReadBack, because stored colour values are never asked for and
        // could not come back.
        EXPECT_EQ(ReadBack(Lines(loaded, oldStyle), osd), ReadBack(lines, osd));
    }
};

// The parameter indexes Configs().
class BoardRoundTrip : public RoundTripFixture, public ::testing::WithParamInterface<std::size_t> {};

// A missing file fails the expectation but still returns an empty list; getline splits only on
// '\n'.
std::vector<std::string> FixtureLines(const std::string& name) {
    std::ifstream in(std::string(ZR4_FIXTURES_DIR) + "/engine/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// A pinned fixture file, the firmware the board runs, and the generation style.
struct Golden {
    const char* file;
    const char* firmware;
    bool oldStyle;
};

// A parameter's name in the test list: its letters and digits, each run of anything else one
// underscore ("new module, firmware 6.13" -> "new_module_firmware_6_13").
std::string TestName(const std::string& text) {
    // Separators before the first letter or digit are dropped, while a trailing separator leaves
    // one underscore; for example, "end." gives "end_".
    std::string name;
    for (char ch : text)
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    return name;
}

// Takes the file name up to its first dot, then adds the firmware; for example,
// "full_sequences_old.txt" at 3.12 gives "full_sequences_old_firmware_3_12", which keeps the two
// runs of that file apart.
std::string GoldenName(const ::testing::TestParamInfo<Golden>& info) {
    const std::string file = info.param.file;
    return TestName(file.substr(0, file.find('.')) + " firmware " + info.param.firmware);
}

// Lets gtest print a Golden parameter readably in its failure output.
void PrintTo(const Golden& g, std::ostream* os) {
    *os << g.file << " at firmware " << g.firmware;
}

class GoldenRoundTrip : public RoundTripFixture, public ::testing::WithParamInterface<Golden> {};

} // namespace

TEST_P(BoardRoundTrip, TheBoardGivesBackWhatApplySent) {
    const Config& c = Configs()[GetParam()];
    SCOPED_TRACE(c.name);
    clsQYModuleProperties original;
    c.fill(original);
    const std::vector<std::string> lines = Lines(original, c.oldStyle);
    // A zero count is not checked; a wrong non-zero count stops the case before the board is
    // started.
    if (c.lineCount) {
        ASSERT_EQ(lines.size(), c.lineCount);
    }
    RoundTrip(c.firmware, c.oldStyle, lines);
}

// The range's upper bound must equal the number of Configs entries.
INSTANTIATE_TEST_SUITE_P(Configurations, BoardRoundTrip, ::testing::Range<std::size_t>(0, 5),
                         [](const auto& info) { return TestName(Configs()[info.param].name); });

// The command engine's own pinned configurations.
TEST_P(GoldenRoundTrip, TheBoardGivesBackThePinnedLines) {
    const Golden& g = GetParam();
    SCOPED_TRACE(g.file);
    RoundTrip(g.firmware, g.oldStyle, FixtureLines(g.file));
}

// The old-style sequences file runs at 5.2, with OSD, and at 3.12, without.
INSTANTIATE_TEST_SUITE_P(
    EngineConfigurations, GoldenRoundTrip,
    ::testing::Values(Golden{"new_module_v6.txt", "6.13", false}, Golden{"new_module_old.txt", "5.2", true},
                      Golden{"maximal_v6.txt", "6.13", false}, Golden{"adc_csync_v6.txt", "6.0", false},
                      Golden{"dvi_interlaced_v6.txt", "6.24", false}, Golden{"video_v6.txt", "6.13", false},
                      Golden{"full_sequences_old.txt", "5.2", true},
                      Golden{"full_sequences_old.txt", "3.12", true}),
    GoldenName);
