// What the eight tables of a simulated board hold when it comes from the factory: each a
// different, complete configuration of standard timings, so that a program connecting to a
// new board sees real values on every page.

#include "Board.h"

#include <string>

namespace zr4sim {

namespace {

struct Timing {
    const char* name;
    int hActive, hTotal, hSync, hBack;
    int vActive, vTotal, vSync, vBack;
    const char* hPol;
    const char* vPol;
    const char* lineTimeUs;
    const char* clockMHz;
};

// Standard timings (VESA DMT and CEA-861), with their sync widths and back porches.
constexpr Timing kVga{"640x480", 640, 800, 96, 48, 480, 525, 2, 33, "0", "0", "31.778", "25.175"};
constexpr Timing kSvga{"800x600", 800, 1056, 128, 88, 600, 628, 4, 23, "1", "1", "26.4", "40"};
constexpr Timing kXga{"1024x768", 1024, 1344, 136, 160, 768, 806, 6, 29, "0", "0", "20.677", "65"};
constexpr Timing kSxga{"1280x1024", 1280, 1688, 112, 248, 1024, 1066, 3, 38, "1", "1", "15.63", "108"};
constexpr Timing kHd720{"1280x720", 1280, 1650, 40, 220, 720, 750, 5, 20, "1", "1", "22.222", "74.25"};
constexpr Timing kHd1080{"1920x1080", 1920, 2200, 44, 148, 1080, 1125, 5, 36, "1", "1", "14.815", "148.5"};
constexpr Timing kWxga{"1280x800", 1280, 1440, 32, 80, 800, 823, 6, 14, "1", "0", "20.202", "71"};

std::string N(int v) {
    return std::to_string(v);
}

// "ZR4 ICA=" values: active, total, start (sync + back porch + 1), sync width, line time, ...
std::string Capture(const Timing& t, const char* source) {
    return N(t.hActive) + " " + N(t.hTotal) + " " + N(t.hSync + t.hBack + 1) + " " + N(t.hSync) + " " +
           t.lineTimeUs + " " + N(t.vActive) + " " + N(t.vTotal) + " " + N(t.vSync + t.vBack + 1) + " " +
           N(t.vSync) + " " + t.hPol + " " + t.vPol + " " + source;
}

std::string OutputTiming(const Timing& t) {
    return N(t.hActive) + " " + N(t.hTotal) + " " + N(t.hSync + t.hBack + 1) + " " + N(t.hSync) + " " +
           N(t.vActive) + " " + N(t.vTotal) + " " + N(t.vSync + t.vBack + 1) + " " + N(t.vSync) + " " +
           t.hPol + " " + t.vPol + " 0 PROG";
}

struct TableSpec {
    Timing in;
    const char* source; // "ADC", "DVI" or "VIDEO"
    const char* video;  // the decoder line for a video input
    Timing out;
    const char* format; // "ZR4 OFORM=" values
    const char* title;  // the first line of the start-up message
};

// An NTSC and a PAL decoder input capture 720 pixels of the interlaced frame.
constexpr Timing kNtsc{"NTSC", 720, 858, 62, 60, 480, 525, 3, 15, "0", "0", "63.556", "13.5"};
constexpr Timing kPal{"PAL", 720, 864, 63, 69, 576, 625, 3, 19, "0", "0", "64", "13.5"};

const TableSpec kTables[8] = {
    {kXga, "ADC", nullptr, kSxga, "LVDS 1 1 0 0 0 0", "XGA to SXGA"},
    {kVga, "ADC", nullptr, kXga, "LVDS 0 1 0 0 0 0", "VGA to XGA"},
    {kSvga, "ADC", nullptr, kXga, "LVDS 0 0 1 0 0 0", "SVGA to XGA"},
    {kHd720, "DVI", nullptr, kWxga, "LVDS 0 1 2 0 0 0", "720p to WXGA"},
    {kHd1080, "DVI", nullptr, kHd1080, "LVDS 1 1 0 0 0 0", "1080p through"},
    {kNtsc, "VIDEO", "INT 1 COMPOSITE1 NTSC 128 1.063 1.0 0 0", kVga, "PARALLEL 0 1 0 1 0 0", "NTSC to VGA"},
    {kPal, "VIDEO", "INT 1 SVIDEO PAL 128 1.063 1.0 0 0", kSvga, "PARALLEL 0 1 0 1 0 0", "PAL to SVGA"},
    {kSxga, "ADC", nullptr, kSxga, "LVDS 1 0 3 0 0 1", "SXGA through"},
};

} // namespace

Board::Settings Board::StartingTable(int table, bool newerStyle) {
    const TableSpec& t = kTables[table & 7];
    Settings s = Defaults();
    const bool interlaced = t.video != nullptr;
    const std::string type = interlaced ? "INT" : "PROG";
    s.words["ICA"] = Capture(t.in, t.source);
    s.words["ADCA"] = type + " DSS 1 4 128 128 128 100 100 100 0";
    s.words["DVIA"] = "1 1 1 " + type;
    if (t.video)
        s.words["VIDA"] = t.video;
    s.inputType[0] = type;
    s.words["RGBA"] = "0 0 0 1 1 1 0 0 0";
    s.words["ADJA"] = "0 0 0 " + std::to_string(table * 16);
    s.words["OTIME"] = OutputTiming(t.out);
    s.words["OSYNC"] = std::string("CLOCK ") + t.out.clockMHz;
    s.words["OFORM"] = t.format;
    s.words["SCPA"] = "0 0 " + N(t.in.hActive) + " " + N(t.in.vActive) + " 0 0 " + N(t.out.hActive) + " " +
                      N(t.out.vActive) + " 0 0 0 0 0";
    s.words["VLST"] = "1 1 " + std::to_string(10 + table * 5) + " 0 0 " + (table % 2 ? "255" : "0");
    s.words["CTRST"] = table % 2 ? "ANALOG 1" : "DIGITAL 1 10 20 1 16 0";
    s.words["BRGHT"] = table % 2 ? "NONE" : "DIGITAL 10 20 1 50 0 1";
    s.words["OSDOPT1"] = "0 0 16 16 2 255 255 255 0 0 0 1";
    s.words["OSDOPT2"] = "0 0 16 48 1 255 255 0 0 0 0 1";
    s.words["OSDOPT3"] = "0 0 16 80 1 255 0 0 0 0 0 1";
    s.osdText = {{{t.title, "Table " + std::to_string(table), "Starting"},
                  {"No video signal", "Check the input", ""},
                  {"Backlight fault", "", ""}}};

    const auto step = [](std::string text) {
        const auto w = Words(text);
        return Step{w[1], w.size() > 2 ? w[2] : "", std::move(text)};
    };
    const int delay = 50 + table * 25;
    s.sequences[0] = {step("1 UUTPOWER ON"), step("2 DELAY " + std::to_string(delay)), step("3 PSS ON"),
                      step("4 VIDEO ON"), step("5 CLEAR")};
    s.sequences[1] = {step("1 VIDEO OFF"), step("2 DELAY " + std::to_string(delay)), step("3 UUTPOWER OFF"),
                      step("4 CLEAR")};
    s.sequences[2] = {step("1 BLPOWER ON"), step("2 BLONOFF HIGH"), step("3 CLEAR")};
    // A board before 6.0 has no message steps: its Backlight Power Down only switches.
    if (newerStyle)
        s.sequences[3] = {step("1 OSD2 5"), step("2 BLONOFF GROUND"), step("3 BLPOWER OFF"), step("4 CLEAR")};
    else
        s.sequences[3] = {step("1 BLONOFF GROUND"), step("2 DELAY " + std::to_string(delay)),
                          step("3 BLPOWER OFF"), step("4 CLEAR")};
    return s;
}

} // namespace zr4sim
