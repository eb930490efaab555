#pragma once

// The video that reaches the simulated board's input and what the board measures of it: the
// "MEAS2?" and "MEAS?" answers of a standard timing, and the sum of differences of adjacent
// pixels that the converter sees at each of its sampling-clock phases.

#include <array>
#include <cstdint>
#include <string>

namespace zr4sim {

// One standard timing. Vertical values count the lines of a frame, or of one field when the
// signal is interlaced (the board measures field by field).
struct VideoSignal {
    int hActive = 0, hFrontPorch = 0, hSync = 0, hBackPorch = 0; // pixels
    int vActive = 0, vFrontPorch = 0, vSync = 0, vBackPorch = 0; // lines
    double pixelClockMHz = 0;
    bool hPositive = true;
    bool vPositive = true;
    bool interlaced = false;

    int HTotal() const { return hActive + hFrontPorch + hSync + hBackPorch; }
    int VTotal() const { return vActive + vFrontPorch + vSync + vBackPorch; }
    double LineTimeUs() const { return HTotal() / pixelClockMHz; }
    // Frames per second, or fields per second for an interlaced signal.
    double RateHz() const { return 1e6 / (LineTimeUs() * VTotal()); }
};

// 1280 x 1024 at 60 Hz (108 MHz), the usual analog RGB source on the bench.
VideoSignal Sxga60();
// 1920 x 1080 interlaced at 30 frames (74.25 MHz), measured per field: 562 lines, 540 active.
VideoSignal Hd1080i();

// The board's answer to "MEAS2?": vertical total, vertical sync width, vertical polarity, line
// time (us), horizontal sync width (us), horizontal polarity, rate, pixel clock (MHz), vertical
// active, vertical active start, horizontal active, horizontal active start, horizontal total and
// scan type. A start is sync width + back porch + 1, as in the input capture command.
// The board samples each line with a clock of programmedTotal pixels a line: the line time, the
// sync width in us and everything vertical are the signal's own, while the pixel clock, the
// horizontal active and its start scale with programmedTotal / the signal's total, and the
// horizontal total reported is programmedTotal. 0 (or less) samples at the signal's own total.
std::string Meas2Reply(const VideoSignal& signal, int programmedTotal = 0);
// The answer to the older "MEAS?": horizontal active, line time, vertical active, vertical total,
// the two polarities and the pixel clock, sampled in the same way.
std::string MeasReply(const VideoSignal& signal, int programmedTotal = 0);

// The sum of differences of horizontally adjacent pixels at each sampling phase 0 to 511: it
// peaks where the converter samples in the middle of the pixels and falls where it samples on
// their edges, once per pixel period (128 phases); the jitter of the delay line lowers the later
// and earlier cycles, so one phase stands out. The noise is the same for the same seed.
std::array<std::int32_t, 512> PhaseSweep(int bestPhase, std::uint32_t seed);

// The phase the default curve is best at, and its seed.
constexpr int kDefaultBestPhase = 187;
constexpr std::uint32_t kDefaultSweepSeed = 0x5EED;

} // namespace zr4sim
