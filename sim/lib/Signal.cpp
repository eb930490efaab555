/*
 * Provides two fixed video timings, the board's two measurement replies for a signal, and a
 * reproducible phase-sweep curve. The replies pass the horizontal timing through SampledAt, which
 * rescales it to the line total the board's sampling clock was programmed with. Numbers are
 * printed by Num, and the sweep's noise comes from Mix, so a given seed always gives the same 512
 * sums.
 */
#include "Signal.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace zr4sim {

namespace {

// A number as the board prints it: at most `decimals` decimals, no trailing zeros.
std::string Num(double value, int decimals) {
    char text[64];
    // "%.*f" rounds to the given number of decimals before the trailing zeros are trimmed. With 4
    // decimals, 15.625 prints "15.6250" and becomes "15.625", while 60 with 2 decimals becomes
    // "60".
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Trimming only when a point is present keeps "100" from losing its zeros.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}

// A well-mixed 32-bit value of (seed, k): the same on every machine.
std::uint32_t Mix(std::uint32_t seed, std::uint32_t k) {
    // Unsigned 32-bit arithmetic wraps by definition, so the products here give the same bits on
    // any compiler.
    std::uint32_t x = seed * 0x9E3779B9u + k * 0x85EBCA6Bu + 0x6A09E667u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

} // namespace

VideoSignal Sxga60() {
    VideoSignal s;
    // The horizontal parts sum to 1688 pixels and the vertical ones to 1066 lines.
    s.hActive = 1280;
    s.hFrontPorch = 48;
    s.hSync = 112;
    s.hBackPorch = 248;
    s.vActive = 1024;
    s.vFrontPorch = 1;
    s.vSync = 3;
    s.vBackPorch = 38;
    s.pixelClockMHz = 108;
    return s;
}

VideoSignal Hd1080i() {
    VideoSignal s;
    // The horizontal parts sum to 2200 pixels. The vertical values describe one 540-line field,
    // 562 lines in all.
    s.hActive = 1920;
    s.hFrontPorch = 88;
    s.hSync = 44;
    s.hBackPorch = 148;
    s.vActive = 540;
    s.vFrontPorch = 2;
    s.vSync = 5;
    s.vBackPorch = 15;
    s.pixelClockMHz = 74.25;
    s.interlaced = true;
    return s;
}

namespace {

// The horizontal values as the board's sampling clock sees them.
struct Sampled {
    int total;
    double clockMHz;
    int active;
    int start;
};

Sampled SampledAt(const VideoSignal& s, int programmedTotal) {
    // A programmed total of 0 or less means the signal's own HTotal, which makes k equal to 1.
    const int total = programmedTotal > 0 ? programmedTotal : s.HTotal();
    const double k = static_cast<double>(total) / s.HTotal();
    // The pixel clock scales with the total over the same line time. The active width and the
    // start are scaled by k: for Sxga60 with k 1, the start is 112+248+1 = 361.
    return {total, total / s.LineTimeUs(), static_cast<int>(std::lround(s.hActive * k)),
            static_cast<int>(std::lround((s.hSync + s.hBackPorch + 1) * k))};
}

} // namespace

std::string Meas2Reply(const VideoSignal& s, int programmedTotal) {
    const Sampled h = SampledAt(s, programmedTotal);
    // The vertical start is not rescaled: 3+38+1 = 42 lines for Sxga60.
    const int vStart = s.vSync + s.vBackPorch + 1;
    return std::to_string(s.VTotal()) + " " + std::to_string(s.vSync) + " " + (s.vPositive ? "1" : "0") +
           " " + Num(s.LineTimeUs(), 4) + " " + Num(s.hSync / s.pixelClockMHz, 4) + " " +
           (s.hPositive ? "1" : "0") + " " + Num(s.RateHz(), 2) + " " + Num(h.clockMHz, 4) + " " +
           std::to_string(s.vActive) + " " + std::to_string(vStart) + " " + std::to_string(h.active) + " " +
           std::to_string(h.start) + " " + std::to_string(h.total) + " " + (s.interlaced ? "1" : "0");
}

std::string MeasReply(const VideoSignal& s, int programmedTotal) {
    const Sampled h = SampledAt(s, programmedTotal);
    return std::to_string(h.active) + " " + Num(s.LineTimeUs(), 4) + " " + std::to_string(s.vActive) + " " +
           std::to_string(s.VTotal()) + " " + (s.hPositive ? "1" : "0") + " " + (s.vPositive ? "1" : "0") +
           " " + Num(h.clockMHz, 4);
}

std::array<std::int32_t, 512> PhaseSweep(int bestPhase, std::uint32_t seed) {
    constexpr double kBase = 18000, kSwing = 12000, kPeriod = 128, kSpread = 260, kNoise = 150;
    std::array<std::int32_t, 512> sums{};
    for (int k = 0; k < 512; ++k) {
        const double offset = k - bestPhase;
        // The cycle repeats every 128 steps and is 1 at bestPhase. The Gaussian envelope lowers
        // the peaks further away, so only bestPhase has the highest one.
        const double cycle = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * offset / kPeriod);
        const double envelope = std::exp(-(offset / kSpread) * (offset / kSpread));
        // Mix over 4294967295 lies in 0..1, so the noise lies in -150..150. At bestPhase the sum
        // is 30000 give or take 150, and at 128 steps away the peak is about 18000 + 12000*0.785,
        // roughly 27420.
        const double noise = (Mix(seed, static_cast<std::uint32_t>(k)) / 4294967295.0 * 2 - 1) * kNoise;
        sums[static_cast<std::size_t>(k)] =
            static_cast<std::int32_t>(std::lround(kBase + kSwing * cycle * envelope + noise));
    }
    return sums;
}

} // namespace zr4sim
