/*
 * Checks the timing tables that BuildVesaStandards fills. These are the 44-row full table and the
 * 42-row output table, which repeats it without its first two video-input rows; a second build
 * must keep the same row objects. Single rows are checked field by field. Every row must then keep
 * shared rules: scan type, sync fields, a line time that agrees with the pixel clock, and front
 * porches that CalcFrontPorch does not make negative. Name lookups ignore case but not spaces, and
 * an index past either table raises ErrSubscript.
 */
#include "engine/VesaStandards.h"
#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "support/CoreTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace zr4;
using zr4::test::ErrorOf;

TEST(VesaStandards, TablesHaveTheirRowsInOrder) {
    BuildVesaStandards();
    const auto& all = VesaStandards();
    const auto& out = OutputVesaStandards();
    ASSERT_EQ(all.size(), 44);
    ASSERT_EQ(out.size(), 42);
    EXPECT_EQ(all[0].Name, "NTSC (for Video input)");
    EXPECT_EQ(all[1].Name, "PAL/SECAM (for Video input)");
    EXPECT_EQ(all[43].Name, "1600 x 1200 @ 60Hz");
    EXPECT_EQ(out[0].Name, "480p60");
    EXPECT_EQ(out[41].Name, "1600 x 1200 @ 60Hz");
    // Output row k is full row k+2, so an index taken from one table must be shifted by two for
    // the other.
    for (int k = 0; k < out.size(); ++k)
        EXPECT_EQ(out[k].Name, all[k + 2].Name) << k;

    // A second build is harmless: same rows, same objects.
    const VesaStandard* first = &all[5];
    BuildVesaStandards();
    EXPECT_EQ(&VesaStandards()[5], first);
    EXPECT_EQ(VesaStandards().size(), 44);
}

TEST(VesaStandards, RowsThatDifferFromThePublishedStandardsKeepTheBoardsValues) {
    const auto& all = VesaStandards();

    const VesaStandard& pal = all[1];
    EXPECT_EQ(pal.VActive, 580);
    EXPECT_EQ(pal.VTotal, 625);
    EXPECT_FLOAT_EQ(pal.LineTime, 64.0f);

    const VesaStandard& classB = all[7];
    EXPECT_EQ(classB.VSyncWidth, 2);
    EXPECT_EQ(classB.SyncFormat, "2S2E");
    EXPECT_FLOAT_EQ(classB.EQPulsesBefore, 2.5f);
    EXPECT_FLOAT_EQ(classB.EQPulsesAfter, 2.5f);
    EXPECT_EQ(classB.EQPulseWidth, 71);
    EXPECT_EQ(classB.FSPulseWidth, 819);

    const VesaStandard& classC = all[8];
    EXPECT_EQ(classC.EQPulseWidth, 655);
    EXPECT_EQ(classC.FSPulseWidth, 655);

    const VesaStandard& classA = all[6];
    EXPECT_FLOAT_EQ(classA.PixelClock, 30.87291f);
    EXPECT_EQ(classA.EQPulseWidth, 55);
    EXPECT_EQ(classA.FSPulseWidth, 682);
}

TEST(VesaStandards, InterlacedRows) {
    const auto& all = VesaStandards();

    const VesaStandard& hd = all[4];
    EXPECT_EQ(hd.Name, "1080i30");
    EXPECT_EQ(hd.ScanType, "INT");
    EXPECT_EQ(hd.VBackPorchOdd, 38);
    EXPECT_EQ(hd.VBackPorchEven, 38);
    EXPECT_EQ(hd.SyncFormat, "");
    EXPECT_FLOAT_EQ(hd.EQPulsesBefore, 0);

    const VesaStandard& xga = all[22];
    EXPECT_EQ(xga.Name, "1024 x 768 @ 43Hz Interlaced");
    EXPECT_EQ(xga.ScanType, "INT");
    EXPECT_EQ(xga.SyncFormat, "XOR");
    EXPECT_FLOAT_EQ(xga.EQPulsesBefore, 0);
    EXPECT_FLOAT_EQ(xga.EQPulsesAfter, 0);
    EXPECT_EQ(xga.EQPulseWidth, 0);
    EXPECT_EQ(xga.FSPulseWidth, 0);

    const VesaStandard& ntsc = all[0];
    EXPECT_EQ(ntsc.SyncFormat, "1S1E");
    EXPECT_EQ(ntsc.EQPulseWidth, 1);
    EXPECT_FLOAT_EQ(ntsc.LineTime, 63.556f);
}

// Rules every row keeps; a slip in a row's numbers breaks one of them.
TEST(VesaStandards, EveryRowIsConsistent) {
    // Row indexes by kind: the interlaced rows; those of them with composite-sync fields (all but
    // 4, 1080i30, whose SyncFormat is empty); and the rows whose Reserved is 2 rather than 1.
    const std::set<int> interlaced = {0, 1, 4, 6, 7, 8, 22};
    const std::set<int> compositeSync = {0, 1, 6, 7, 8, 22};
    const std::set<int> reservedTwo = {26, 27, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
    std::set<std::string> names;
    const auto& all = VesaStandards();
    for (int k = 0; k < all.size(); ++k) {
        const VesaStandard& row = all[k];
        SCOPED_TRACE(row.Name);
        // Names are compared upper-cased, so they must be unique regardless of case, as the
        // case-insensitive lookups need.
        EXPECT_TRUE(names.insert(ToUpper(row.Name)).second) << "name not unique";
        EXPECT_EQ(row.ScanType, interlaced.count(k) ? "INT" : "PROG");
        EXPECT_EQ(row.VBackPorchEven, interlaced.count(k) ? row.VBackPorchOdd : 0);
        EXPECT_TRUE(row.HPolarity == 0 || row.HPolarity == 1);
        EXPECT_TRUE(row.VPolarity == 0 || row.VPolarity == 1);
        EXPECT_GT(row.PixelClock, 0);
        EXPECT_GT(row.LineTime, 0);
        // At most four decimals in the line time.
        EXPECT_NEAR(row.LineTime * 10000.0, std::round(row.LineTime * 10000.0), 0.01);
        // The line time and the pixel clock describe the same line.
        EXPECT_NEAR(row.HTotal / row.LineTime, row.PixelClock, row.PixelClock * 0.001);
        EXPECT_EQ(row.Reserved, reservedTwo.count(k) ? 2 : 1);
        if (!compositeSync.count(k)) {
            EXPECT_EQ(row.SyncFormat, "");
            EXPECT_FLOAT_EQ(row.EQPulsesBefore, 0);
            EXPECT_FLOAT_EQ(row.EQPulsesAfter, 0);
            EXPECT_EQ(row.EQPulseWidth, 0);
            EXPECT_EQ(row.FSPulseWidth, 0);
        }
        // The timing pages compute the front porches from these; none may come out negative.
        std::int16_t hFront = -1, vFront = -1;
        CalcFrontPorch(row.HTotal, row.HActive, row.HSyncWidth, row.HBackPorch, hFront);
        CalcFrontPorch(row.VTotal, row.VActive, row.VSyncWidth, row.VBackPorchOdd, vFront);
        EXPECT_GE(hFront, 0);
        EXPECT_GE(vFront, 0);
    }
}

// Lookups ignore case but must match the whole name: a leading or trailing space, or a shortened
// name, fails. The two video-input names are found only in the full table.
TEST(VesaStandards, NameLookups) {
    struct Case {
        const char* name;
        bool any;
        bool output;
    } cases[] = {
        {"720p60", true, true},
        {"720P60", true, true},
        {"ntsc (for video input)", true, false},
        {"NTSC (for Video input)", true, false},
        {"PAL/SECAM (FOR VIDEO INPUT)", true, false},
        {"1600 x 1200 @ 60Hz", true, true},
        {"1600 X 1200 @ 60HZ", true, true},
        {"480p60", true, true},
        {"1024 x 768 @ 43hz interlaced", true, true},
        {"Custom", false, false},
        {"720p60 ", false, false},
        {" 720p60", false, false},
        {"720p", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsVesaStandardName(c.name), c.any) << '"' << c.name << '"';
        EXPECT_EQ(IsOutputVesaStandardName(c.name), c.output) << '"' << c.name << '"';
    }
}

TEST(VesaStandards, IndexOutsideTheTableIsSubscriptError) {
    // Both operator[] and at() on the returned table raise ErrSubscript, and ErrorOf gives 0 for
    // the last valid output row.
    EXPECT_EQ(ErrorOf([] { (void)VesaStandards()[44]; }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { (void)VesaStandards().at(-1); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { (void)OutputVesaStandards()[42]; }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { (void)OutputVesaStandards()[41]; }), 0);
}
