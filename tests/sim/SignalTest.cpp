#include "Signal.h"
#include "Board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace zr4sim;

namespace {

std::vector<double> Numbers(const std::string& reply) {
    std::vector<double> out;
    for (const std::string& w : Words(reply))
        out.push_back(std::atof(w.c_str()));
    return out;
}

TEST(SimSignal, MeasurementFieldsDescribeOneConsistentTiming) {
    for (const VideoSignal& s : {Sxga60(), Hd1080i()}) {
        const auto f = Numbers(Meas2Reply(s));
        ASSERT_EQ(f.size(), 14u);
        const double vTotal = f[0], vSync = f[1], lineUs = f[3], hSyncUs = f[4], rate = f[6], clock = f[7];
        const double vActive = f[8], vStart = f[9], hActive = f[10], hStart = f[11], hTotal = f[12];
        // The line holds the total at the pixel clock; field 5 is a time, its pixels the sync width.
        EXPECT_NEAR(clock * lineUs, hTotal, 0.01);
        EXPECT_NEAR(clock * hSyncUs, s.hSync, 0.01);
        EXPECT_LT(hSyncUs, lineUs / 4);
        EXPECT_NEAR(1e6 / (lineUs * vTotal), rate, 0.01);
        // Sync, back porch, active and front porch fill the line and the frame (or field).
        EXPECT_EQ(vStart - 1 + vActive + s.vFrontPorch, vTotal);
        EXPECT_EQ(hStart - 1 + hActive + s.hFrontPorch, hTotal);
        EXPECT_EQ(vStart, s.vSync + s.vBackPorch + 1);
        EXPECT_EQ(f[13], s.interlaced ? 1 : 0);
    }
    EXPECT_EQ(Meas2Reply(Sxga60()), "1066 3 1 15.6296 1.037 1 60.02 108 1024 42 1280 361 1688 0");
    EXPECT_EQ(Meas2Reply(Hd1080i()), "562 5 1 29.6296 0.5926 1 60.05 74.25 540 21 1920 193 2200 1");
    EXPECT_EQ(Board().meas2, Meas2Reply(Sxga60()));
}

TEST(SimSignal, PhaseCurveHasOneClearBestPhaseAndRepeatableNoise) {
    const auto sums = PhaseSweep(kDefaultBestPhase, kDefaultSweepSeed);
    const auto best = std::max_element(sums.begin(), sums.end()) - sums.begin();
    EXPECT_LE(std::abs(best - kDefaultBestPhase), 8);
    // Every other pixel period's peak stays well below the best one.
    for (int k = 0; k < 512; ++k)
        if (std::abs(k - kDefaultBestPhase) > 32)
            EXPECT_LT(sums[static_cast<std::size_t>(k)], sums[static_cast<std::size_t>(best)] * 0.95) << k;
    // Noise: neighbours differ, the same seed gives the same curve, another seed another one.
    int changes = 0;
    for (int k = 1; k < 512; ++k)
        changes += sums[static_cast<std::size_t>(k)] != sums[static_cast<std::size_t>(k - 1)];
    EXPECT_GT(changes, 500);
    EXPECT_EQ(PhaseSweep(kDefaultBestPhase, kDefaultSweepSeed), sums);
    EXPECT_NE(PhaseSweep(kDefaultBestPhase, kDefaultSweepSeed + 1), sums);
    EXPECT_EQ(Board().sumDiff, sums);
}

} // namespace
