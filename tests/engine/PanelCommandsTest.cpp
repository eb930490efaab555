// Video-lost, contrast and brightness lines: both directions, and what a refused line keeps.

#include "engine/PanelCommands.h"
#include "engine/EngineTestSupport.h"
#include "engine/ParseReply.h"

#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

// A VLST line holds the panel flag, the backlight flag and the delay, then optionally a red, green
// and blue triple. One or two colour values refuse the line, and so does a field that is no
// number, with nothing stored. A seventh field is ignored. The three-field line with both flags 0
// is refused, yet the same flags are taken when a full colour triple follows, as in "0 0 50 0 0
// 255".
TEST(PanelCommands, VLST) {
    // Each case lists the values expected to have changed after the line, including what a refused
    // line already stored.
    RunParseCases({
        {"ZR4 VLST=1 0 50", false, {{"PDPanel(0)", "1"}, {"VideoLostDelay(0)", "50"}}},
        {"ZR4 VLST=0 1 50", false, {{"PDBacklight(0)", "1"}, {"VideoLostDelay(0)", "50"}}},
        {"ZR4 VLST=0 0 50", true, {}},
        {"ZR4 VLST=0 0 50 255 0", true, {}},
        {"ZR4 VLST=0 0 50 255", true, {}},
        {"ZR4 VLST=0 0 50 0 0 255", false, {{"VideoLostDelay(0)", "50"}, {"FieldBlue(0)", "255"}}},
        {"ZR4 VLST=1 1 5 10 20 30 x",
         false,
         {{"PDPanel(0)", "1"},
          {"PDBacklight(0)", "1"},
          {"VideoLostDelay(0)", "5"},
          {"FieldRed(0)", "10"},
          {"FieldGreen(0)", "20"},
          {"FieldBlue(0)", "30"}}},
        {"ZR4 VLST=1 1 5 10 20 red", true, {}},
        {"ZR4 VLST=yes 0 50", true, {}},
        {"ZR4 VLST=1 0 soon", true, {}},
        {"ZR4 VLST=1 0", true, {}},
    });
}

// DIGITAL fields are the table, the two acceleration values and default used. The default value
// comes next only when default used is 1, and the input device follows. The table is stored before
// the rest is checked. So each refused DIGITAL line below still leaves ContrastTable changed, and
// nothing else is stored.
TEST(PanelCommands, CTRST) {
    // These are the stores of a complete DIGITAL line; the lowercase keyword is stored as DIGITAL.
    Changes digital = {{"ContrastControl(0)", "DIGITAL"}, {"ContrastTable(0)", "2"},
                       {"ContrastIAccel(0)", "10"},       {"ContrastFAccel(0)", "20"},
                       {"ContrastDefaultUsed(0)", "1"},   {"ContrastDefaultValue(0)", "16"},
                       {"ContrastDigitalControl(0)", "1"}};
    // ANALOG takes one table value: 4 is refused but 0 and -2 are stored. REMOTE stores only its
    // keyword and ignores what follows. NONE is accepted and stores nothing, and an unknown
    // keyword such as AUTO is refused.
    RunParseCases({
        {"ZR4 CTRST=digital 2 10 20 1 16 1", false, digital},
        {"ZR4 CTRST=DIGITAL 2 10 20 1 17 1", true, {{"ContrastTable(0)", "2"}}}, // table 2 has 16 steps
        {"ZR4 CTRST=DIGITAL 3 10 20 1 32", false,
         [] {
             // Table 3 accepts a default of 32, beyond table 2's limit. With no seventh field the
             // device is not stored.
             return Changes{{"ContrastControl(0)", "DIGITAL"}, {"ContrastTable(0)", "3"},
                            {"ContrastIAccel(0)", "10"},       {"ContrastFAccel(0)", "20"},
                            {"ContrastDefaultUsed(0)", "1"},   {"ContrastDefaultValue(0)", "32"}};
         }()},
        {"ZR4 CTRST=DIGITAL 3 10 20 1 0", true, {{"ContrastTable(0)", "3"}}},
        {"ZR4 CTRST=DIGITAL 3 10 20 1 5 2", true, {{"ContrastTable(0)", "3"}}},
        // The input device is read only as the last field at its place.
        {"ZR4 CTRST=DIGITAL 3 10 20 1 5 1 0", false,
         [] {
             // With eight fields the 1 in seventh place is skipped: no ContrastDigitalControl
             // entry, yet the line is accepted.
             return Changes{{"ContrastControl(0)", "DIGITAL"}, {"ContrastTable(0)", "3"},
                            {"ContrastIAccel(0)", "10"},       {"ContrastFAccel(0)", "20"},
                            {"ContrastDefaultUsed(0)", "1"},   {"ContrastDefaultValue(0)", "5"}};
         }()},
        {"ZR4 CTRST=DIGITAL 2 10 20 0 1", false,
         [] {
             // Default used 0 drops the default-value field, so the fifth value, 1, is read as the
             // input device.
             return Changes{{"ContrastControl(0)", "DIGITAL"},
                            {"ContrastTable(0)", "2"},
                            {"ContrastIAccel(0)", "10"},
                            {"ContrastFAccel(0)", "20"},
                            {"ContrastDigitalControl(0)", "1"}};
         }()},
        {"ZR4 CTRST=DIGITAL 2 10 20 0 3", true, {{"ContrastTable(0)", "2"}}},
        {"ZR4 CTRST=DIGITAL 2 10 20", true, {{"ContrastTable(0)", "2"}}},
        {"ZR4 CTRST=DIGITAL 2 10 x 0", true, {{"ContrastTable(0)", "2"}}},
        {"ZR4 CTRST=ANALOG 4", true, {}},
        {"ZR4 CTRST=ANALOG 0", false, {{"ContrastControl(0)", "ANALOG"}, {"ContrastTable(0)", "0"}}},
        {"ZR4 CTRST=ANALOG -2", false, {{"ContrastControl(0)", "ANALOG"}, {"ContrastTable(0)", "-2"}}},
        {"ZR4 CTRST=ANALOG", true, {}},
        {"ZR4 CTRST=remote 3 3", false, {{"ContrastControl(0)", "REMOTE"}}},
        {"ZR4 CTRST=NONE", false, {}},
        {"ZR4 CTRST=AUTO", true, {}},
    });
}

// DIGITAL fields are IAccel, FAccel and default used, then the default value only when default
// used is 1, then the device and the step. Both accelerations are checked before either is stored,
// so "5 x 0" stores nothing. Once stored, they stay when a later field refuses the line.
TEST(PanelCommands, BRGHT) {
    Changes delays = {{"BrightnessIAccel(0)", "5"}, {"BrightnessFAccel(0)", "6"}};
    Changes devicePartial = delays;
    // The device is stored before the step is checked, so a bad step still leaves it.
    devicePartial["BrightnessDigitalControl(0)"] = "1";
    RunParseCases({
        {"ZR4 BRGHT=DIGITAL 5 6 1 40", false,
         [&] {
             Changes c = delays;
             c.insert({{"BrightnessControl(0)", "DIGITAL"},
                       {"BrightnessDefaultUsed(0)", "1"},
                       {"BrightnessDefaultValue(0)", "40"}});
             return c;
         }()},
        {"ZR4 BRGHT=digital 5 6 1 40 1 2", false,
         [&] {
             Changes c = devicePartial;
             c.insert({{"BrightnessControl(0)", "DIGITAL"},
                       {"BrightnessDefaultUsed(0)", "1"},
                       {"BrightnessDefaultValue(0)", "40"},
                       {"BrightnessDigitalStep(0)", "2"}});
             return c;
         }()},
        {"ZR4 BRGHT=DIGITAL 5 6 1 40 1 2 4", false,
         [&] { // the step only as the last field
             Changes c = devicePartial;
             c.insert({{"BrightnessControl(0)", "DIGITAL"},
                       {"BrightnessDefaultUsed(0)", "1"},
                       {"BrightnessDefaultValue(0)", "40"}});
             return c;
         }()},
        {"ZR4 BRGHT=DIGITAL 5 6 0 1 4", false,
         [&] {
             Changes c = devicePartial;
             // Default used 0 moves the device and step one place forward, so 1 and 4 land on
             // them.
             c.insert({{"BrightnessControl(0)", "DIGITAL"}, {"BrightnessDigitalStep(0)", "4"}});
             return c;
         }()},
        {"ZR4 BRGHT=DIGITAL 5 6 0 1 3", true, devicePartial},
        {"ZR4 BRGHT=DIGITAL 5 6 0 2", true, delays},
        {"ZR4 BRGHT=DIGITAL 5 6 2", true, delays},
        {"ZR4 BRGHT=DIGITAL 5 6 1", true,
         [&] {
             // Default used 1 is stored, then the missing default value refuses the line.
             Changes c = delays;
             c["BrightnessDefaultUsed(0)"] = "1";
             return c;
         }()},
        {"ZR4 BRGHT=DIGITAL 5 6 1 40 1 3", true,
         [&] {
             // Step 3 fails after default used and the device are stored, yet the default value 40
             // is not among the stores.
             Changes c = devicePartial;
             c["BrightnessDefaultUsed(0)"] = "1";
             return c;
         }()},
        {"ZR4 BRGHT=DIGITAL 5 x 0", true, {}},
        {"ZR4 BRGHT=DIGITAL 5 6", true, {}},
        {"ZR4 BRGHT=NONE 1 2", false, {}},
        {"ZR4 BRGHT=ANALOG", true, {}},
    });
}

// After REMOTE come default used, the default value only when default used is 1, the device and
// the step. With default used 1, the device and step sit one place later. As in "0 1 2 4", the
// step is read only as the last field. Steps 2 and 4 pass and 3 fails, as in the DIGITAL cases.
TEST(PanelCommands, BRGHTRemoteKeepsTheDeviceAndStepItCarries) {
    // REMOTE lines carry the input device and the step in the places the generator writes
    // them; reading them back keeps a file or board load from replacing them with defaults. A
    // device or step that fails its check is left as it was, and the line still stands: a
    // refused reply would leave the control at its default, and the next save would write that.
    RunParseCases({
        {"ZR4 BRGHT=REMOTE 0 1 2",
         false,
         {{"BrightnessControl(0)", "REMOTE"},
          {"BrightnessDigitalControl(0)", "1"},
          {"BrightnessDigitalStep(0)", "2"}}},
        {"ZR4 BRGHT=remote 1 40 1 4",
         false,
         {{"BrightnessControl(0)", "REMOTE"},
          {"BrightnessDefaultUsed(0)", "1"},
          {"BrightnessDefaultValue(0)", "40"},
          {"BrightnessDigitalControl(0)", "1"},
          {"BrightnessDigitalStep(0)", "4"}}},
        {"ZR4 BRGHT=REMOTE 1 40",
         false,
         {{"BrightnessControl(0)", "REMOTE"},
          {"BrightnessDefaultUsed(0)", "1"},
          {"BrightnessDefaultValue(0)", "40"}}},
        {"ZR4 BRGHT=REMOTE 0", false, {{"BrightnessControl(0)", "REMOTE"}}},
        {"ZR4 BRGHT=REMOTE 0 1",
         false,
         {{"BrightnessControl(0)", "REMOTE"}, {"BrightnessDigitalControl(0)", "1"}}},
        {"ZR4 BRGHT=REMOTE 0 1 2 4",
         false,
         {{"BrightnessControl(0)", "REMOTE"}, {"BrightnessDigitalControl(0)", "1"}}},
        {"ZR4 BRGHT=REMOTE 0 1 3",
         false,
         {{"BrightnessControl(0)", "REMOTE"}, {"BrightnessDigitalControl(0)", "1"}}},
        {"ZR4 BRGHT=REMOTE 0 x", false, {{"BrightnessControl(0)", "REMOTE"}}},
        {"ZR4 BRGHT=REMOTE 0 x 4",
         false,
         {{"BrightnessControl(0)", "REMOTE"}, {"BrightnessDigitalStep(0)", "4"}}},
        {"ZR4 BRGHT=REMOTE 1 40 2 4",
         false,
         {{"BrightnessControl(0)", "REMOTE"},
          {"BrightnessDefaultUsed(0)", "1"},
          {"BrightnessDefaultValue(0)", "40"},
          {"BrightnessDigitalStep(0)", "4"}}},
        // The default value keeps its own checks.
        {"ZR4 BRGHT=REMOTE 1 x", true, {{"BrightnessDefaultUsed(0)", "1"}}},
        {"ZR4 BRGHT=REMOTE 1", true, {{"BrightnessDefaultUsed(0)", "1"}}},
        {"ZR4 BRGHT=REMOTE 2", true, {}},
    });
}

// Only channel 1 properties are set, so every value not set here is the fresh object's default.
// The lines show those defaults, such as table 1 and accelerations 0 in the DIGITAL contrast line,
// and default value 63 in the brightness lines.
TEST(PanelCommands, GeneratedLines) {
    clsQYModuleProperties m;
    struct Case {
        const char* contrast;
        const char* defaultUsed;
        const char* line;
    } contrast[] = {
        {"ANALOG", "1", "ZR4 CTRST=ANALOG 1"},
        {"NONE", "1", "ZR4 CTRST=NONE"},
        {"REMOTE", "1", "ZR4 CTRST=REMOTE"},
        {"digital", "1", "ZR4 CTRST=digital"}, // only the exact keywords add fields
        {"DIGITAL", "0", "ZR4 CTRST=DIGITAL 1 0 0 0 0"},
        {"DIGITAL", "1", "ZR4 CTRST=DIGITAL 1 0 0 1 1 0"},
    };
    // Each round overwrites both properties. ANALOG adds its table, NONE and REMOTE give the
    // keyword alone, and DIGITAL adds the default value only when default used is 1.
    for (const auto& c : contrast) {
        m.ContrastControl(1, c.contrast);
        m.ContrastDefaultUsed(1, c.defaultUsed);
        EXPECT_EQ(BuildCTRSTCommand(m, 1), c.line);
    }
    // Device 1 and step 2 then end every REMOTE and DIGITAL brightness line, after the default
    // value 63 when default used is 1.
    m.BrightnessDigitalControl(1, "1");
    m.BrightnessDigitalStep(1, "2");
    m.BrightnessIAccel(1, "5");
    m.BrightnessFAccel(1, "6");
    Case brightness[] = {
        {"NONE", "1", "ZR4 BRGHT=NONE"},
        {"REMOTE", "0", "ZR4 BRGHT=REMOTE 0 1 2"},
        {"REMOTE", "1", "ZR4 BRGHT=REMOTE 1 63 1 2"},
        {"DIGITAL", "0", "ZR4 BRGHT=DIGITAL 5 6 0 1 2"},
        {"DIGITAL", "1", "ZR4 BRGHT=DIGITAL 5 6 1 63 1 2"},
    };
    for (const auto& c : brightness) {
        m.BrightnessControl(1, c.contrast);
        m.BrightnessDefaultUsed(1, c.defaultUsed);
        EXPECT_EQ(BuildBRGHTCommand(m, 1), c.line);
    }
    // The VLST line carries all six fields, so the unset flags, delay, red and blue appear as
    // zeros. Six fields with both flags 0 is the form the parser accepts.
    m.FieldGreen(1, "128");
    EXPECT_EQ(BuildVLSTCommand(m, 1), "ZR4 VLST=0 0 0 0 128 0");
}
