// The output words: accepted forms, refusals and partial stores of OTIME, OCSYNC, OSYNC, OFORM
// and SCPA, and the start positions and interlace conversion of the OTIME line.

#include "engine/OutputCommands.h"
#include "engine/EngineTestSupport.h"
#include "engine/ParseReply.h"

#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

TEST(OutputCommands, OTIME) {
    Changes ten = {{"OutputHActive(0)", "640"},    {"OutputHTotal(0)", "800"},
                   {"OutputHPulseWidth(0)", "96"}, {"OutputHBackPorch(0)", "48"},
                   {"OutputVActive(0)", "480"},    {"OutputVTotal(0)", "525"},
                   {"OutputVPulseWidth(0)", "3"},  {"OutputVBackPorch(0)", "10"},
                   {"OutputHPolarity(0)", "0"},    {"OutputVPolarity(0)", "0"}};
    Changes progressive = ten;
    progressive["OutputDCSEnabled(0)"] = "1";
    // Interlaced: the field back porch 10 becomes the frame value 33, and the scan type is kept
    // in upper case whatever case the line used.
    Changes interlaced = progressive;
    interlaced["OutputVBackPorch(0)"] = "33";
    interlaced["OutputScanType(0)"] = "INT";
    RunParseCases({
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0 0", false, ten},
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0 0 1 prog", false, progressive},
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0 0 1 INT", false, interlaced},
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0 0 1 int x", false, interlaced},
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0 0 1", true, ten},
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0 0 2 INT", true, ten},
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0 0 1 INT_STATIC", true, ten},
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0", true, {}},
        {"ZR4 OTIME=640 800 145 96 480 525 14 x 0 0", true, {}},
        {"ZR4 OTIME=640 800 145 96 480 525 14 3 0 -1", true, {}},
    });
}

TEST(OutputCommands, OTIMEGeneratedStartPositions) {
    clsQYModuleProperties m;
    m.OutputHPulseWidth(1, "96");
    m.OutputHBackPorch(1, "48");
    m.OutputVTotal(1, "525");
    m.OutputVActive(1, "480");
    m.OutputVBackPorch(1, "33");
    m.OutputVPulseWidth(1, "3");
    EXPECT_EQ(BuildOTIMECommand(m, 1), "ZR4 OTIME=0 0 145 96 480 525 37 3 1 1 0 PROG");
    m.OutputScanType(1, "INT");
    EXPECT_EQ(BuildOTIMECommand(m, 1), "ZR4 OTIME=0 0 145 96 480 525 14 3 1 1 0 INT");
    m.OutputScanType(1, "int"); // the generator's interlace test is case-sensitive
    EXPECT_EQ(BuildOTIMECommand(m, 1), "ZR4 OTIME=0 0 145 96 480 525 37 3 1 1 0 int");
    m.OutputHBackPorch(1, "x"); // a text that is no number counts 0 in the sums
    m.OutputVBackPorch(1, "");
    EXPECT_EQ(BuildOTIMECommand(m, 1), "ZR4 OTIME=0 0 97 96 480 525 4 3 1 1 0 int");
    m.OutputScanType(1, "INT");
    EXPECT_EQ(ErrorOf([&] { BuildOTIMECommand(m, 1); }), ErrTypeMismatch); // strict inside the conversion
}

TEST(OutputCommands, OCSYNC) {
    RunParseCases({
        {"ZR4 OCSYNC=xor 2.5 3 32 64",
         false,
         {{"OutputSyncFormat(0)", "XOR"}, // stored upper case, as the page and the generator match it
          {"OutputEQPulsesBefore(0)", "2.5"},
          {"OutputEQPulsesAfter(0)", "3"},
          {"OutputEQPulseWidth(0)", "32"},
          {"OutputFSPulseWidth(0)", "64"}}},
        {"ZR4 OCSYNC=2S2E 2.5 3 32", true, {}},
        {"ZR4 OCSYNC=3S3E 2.5 3 32 64", true, {}},
        {"ZR4 OCSYNC=2S2E 2.5 3 32 wide", true, {}},
    });
}

TEST(OutputCommands, OSYNC) {
    RunParseCases({
        {"ZR4 OSYNC=clock 65", false, {{"OutputPixelClock(0)", "65"}}},
        {"ZR4 OSYNC=ext 65", false, {{"SyncSource(0)", "EXT"}}}, // the clock is derived again under EXT
        {"ZR4 OSYNC=RATIO 1", true, {}},
        {"ZR4 OSYNC=RATIO 1 x", true, {}},
        {"ZR4 OSYNC=ratio 3 2",
         false,
         {{"SyncSource(0)", "RATIO"}, {"OutputInFrames(0)", "3"}, {"OutputOutFrames(0)", "2"}}},
        {"ZR4 OSYNC=LOCK 65", true, {}},
        {"ZR4 OSYNC=CLOCK fast", true, {}},
        {"ZR4 OSYNC=CLOCK", true, {}},
    });
    // FSYNC and EXT store the number as the channel's own clock; it shows again under CLOCK.
    clsQYModuleProperties m;
    ParseReply("ZR4 OSYNC=FSYNC 27.0816", m);
    EXPECT_EQ(m.SyncSource(0), "FSYNC");
    m.SyncSource(0, "CLOCK");
    EXPECT_EQ(m.OutputPixelClock(0), "27.0816");
    EXPECT_EQ(m.OutputInFrames(0), "1");
}

TEST(OutputCommands, OSYNCGeneratedFromTheDerivedClock) {
    clsQYModuleProperties m;
    m.OutputPixelClock(0, "65");
    EXPECT_EQ(BuildOSYNCCommand(m, 0), "ZR4 OSYNC=CLOCK 65");
    m.SyncSource(0, "RATIO");
    m.OutputOutFrames(0, "2");
    EXPECT_EQ(BuildOSYNCCommand(m, 0), "ZR4 OSYNC=RATIO 1 2");
    m.SyncSource(0, "EXT");
    m.OutputHTotal(0, "1344");
    m.OutputVTotal(0, "806");
    m.InputVTotal(0, "525");
    m.InputLineTime(0, "31.778");
    EXPECT_EQ(BuildOSYNCCommand(m, 0), "ZR4 OSYNC=EXT 129.860910063566");
}

TEST(OutputCommands, OFORM) {
    Changes three = {{"OutputDualPixel(0)", "1"}, {"OutputClockEdge(0)", "1"}};
    Changes lvds = three;
    lvds["OutputVideoType(0)"] = "LVDS";
    RunParseCases({
        {"ZR4 OFORM=parallel 1 1", false, three},
        {"ZR4 OFORM=LVDS 1 1", true, lvds}, // the mapping is required for LVDS, after three stores
        {"ZR4 OFORM=lvds 1 1 -1", false,
         [&] {
             Changes c = lvds;
             c["OutputLVDSMapping(0)"] = "-1";
             return c;
         }()},
        {"ZR4 OFORM=LVDS 1 1 8", true, lvds},
        {"ZR4 OFORM=LVDS 1 1 x", true, lvds},
        {"ZR4 OFORM=LVDS 1 1 7 1 5 1", false,
         [&] {
             Changes c = lvds;
             c.insert({{"OutputLVDSMapping(0)", "7"},
                       {"OutputDacUsed(0)", "1"},
                       {"OutputClockSkew(0)", "5"},
                       {"Output6BitDither(0)", "1"}});
             return c;
         }()},
        {"ZR4 OFORM=PARALLEL 2 1", true, {}},
        {"ZR4 OFORM=PARALLEL 1 x", true, {}},
        {"ZR4 OFORM=DVI 1 1", true, {}},
        {"ZR4 OFORM=PARALLEL 1", true, {}},
    });
    // A short line resets the dithering but keeps the DAC and skew settings and the mapping.
    clsQYModuleProperties m;
    ParseReply("ZR4 OFORM=LVDS 1 1 6 1 5 1", m);
    ParseReply("ZR4 OFORM=PARALLEL 0 0", m);
    EXPECT_EQ(m.Output6BitDither(0), "0");
    EXPECT_EQ(m.OutputDacUsed(0), "1");
    EXPECT_EQ(m.OutputClockSkew(0), "5");
    EXPECT_EQ(m.OutputLVDSMapping(0), "6");
}

TEST(OutputCommands, SCPA) {
    RunParseCases({
        {"ZR4 SCPA=1 2 3 4 5 6 7 8 9 10 11 1 1",
         false,
         {{"AOIHOffset(0)", "1"},
          {"AOIVOffset(0)", "2"},
          {"AOIHSize(0)", "3"},
          {"AOIVSize(0)", "4"},
          {"ScaledAOIHOffset(0)", "5"},
          {"ScaledAOIVOffset(0)", "6"},
          {"ScaledAOIHSize(0)", "7"},
          {"ScaledAOIVSize(0)", "8"},
          {"FillRed(0)", "9"},
          {"FillGreen(0)", "10"},
          {"FillBlue(0)", "11"},
          {"FlipHorizontal(0)", "1"},
          {"FlipVertical(0)", "1"}}},
        {"ZR4 SCPA=0 0 400 400 0 0 400 400 0 0 0 7 0", false, {{"FlipHorizontal(0)", "7"}}}, // no range check
        {"ZR4 SCPA=0 0 400 400 0 0 400 400 0 0 0 0", true, {}},
        {"ZR4 SCPA=0 0 400 400 0 0 400 400 0 0 0 0 y", true, {}},
        {"ZR4 SCPB=0 0 400 400 0 0 400 400 0 0 0 0 0", true, {}},
    });
}
