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
        const double vTotal = f[0], lineUs = f[3], hSyncUs = f[4], rate = f[6], clock = f[7];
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
}

// The board samples each line at the horizontal total it holds: a wrong total scales the pixel
// clock, the horizontal active and its start, and is itself what field 13 reports; the line time,
// the sync width in microseconds and everything vertical stay the source's. Programming the right
// total (what a Fix finds) brings back the source's own values.
TEST(SimSignal, MeasurementsFollowTheProgrammedHorizontalTotal) {
    const std::string ica = "ZR4 ICA=1280 %T 361 112 15.63 1024 1066 42 3 1 1 ADC";
    const auto program = [&](Board& b, const std::string& total) {
        std::string line = ica;
        line.replace(line.find("%T"), 2, total);
        ASSERT_FALSE(b.Handle(line).error) << line;
    };
    struct Case {
        const char* total;
        const char* meas2;
        const char* meas;
    };
    Board b;
    for (const Case& c : std::vector<Case>{
             {"1688", "1066 3 1 15.6296 1.037 1 60.02 108 1024 42 1280 361 1688 0",
              "1280 15.6296 1024 1066 1 1 108"},
             {"1350", "1066 3 1 15.6296 1.037 1 60.02 86.3744 1024 42 1024 289 1350 0",
              "1024 15.6296 1024 1066 1 1 86.3744"},
             {"2200", "1066 3 1 15.6296 1.037 1 60.02 140.7583 1024 42 1668 470 2200 0",
              "1668 15.6296 1024 1066 1 1 140.7583"},
             {"1688", "1066 3 1 15.6296 1.037 1 60.02 108 1024 42 1280 361 1688 0",
              "1280 15.6296 1024 1066 1 1 108"},
         }) {
        program(b, c.total);
        EXPECT_EQ(b.Handle("ZR4 MEAS2?").lines, std::vector<std::string>{c.meas2}) << c.total;
        EXPECT_EQ(b.Handle("ZR4 MEAS?").lines, std::vector<std::string>{c.meas}) << c.total;
    }
    EXPECT_EQ(Meas2Reply(Sxga60(), 1688), Meas2Reply(Sxga60()));

    // A new board measures with the total its first table holds (an XGA capture, 1344).
    EXPECT_EQ(Board().Handle("ZR4 MEAS2?").lines, std::vector<std::string>{Meas2Reply(Sxga60(), 1344)});
    // A fixed answer stands in for the measurement when a test sets one.
    Board fixed;
    fixed.meas2 = "525 2 0 31.78 3.81 0 59.94 25.175 480 35 640 144 800 0";
    EXPECT_EQ(fixed.Handle("ZR4 MEAS2?").lines, std::vector<std::string>{fixed.meas2});
}

TEST(SimSignal, PhaseCurveHasOneClearBestPhaseAndRepeatableNoise) {
    const auto sums = PhaseSweep(kDefaultBestPhase, kDefaultSweepSeed);
    const auto best = std::max_element(sums.begin(), sums.end()) - sums.begin();
    EXPECT_LE(std::abs(best - kDefaultBestPhase), 8);
    // Every other pixel period's peak stays well below the best one.
    for (int k = 0; k < 512; ++k)
        if (std::abs(k - kDefaultBestPhase) > 32) {
            EXPECT_LT(sums[static_cast<std::size_t>(k)], sums[static_cast<std::size_t>(best)] * 0.95) << k;
        }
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
