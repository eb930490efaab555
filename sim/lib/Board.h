#pragma once

// The simulated ZR4 board's side of the command protocol, without any I/O: it takes one
// received line and says what the board answers. Written from the protocol's description
// alone, independently of the configuration program.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Signal.h"

namespace zr4sim {

// Firmware version as the board's documentation writes it: major.minor in decimal (6.13).
struct Firmware {
    int major = 6;
    int minor = 13;

    // "6.13", "3.5"; false for anything else.
    static bool Parse(const std::string& text, Firmware& out);
    // The version compared the way the board's tools compare it: as a decimal fraction, so
    // that 3.12 is below 3.6.
    double Value() const;
    std::string Text() const;
};

// What the board reports about itself besides the firmware, in the forms it sends.
struct Identity {
    std::string fpgaRevision = "3"; // hexadecimal
    std::string fpgaMinor = "1A";   // hexadecimal
    std::string boardState = "0";
    std::array<std::string, 4> configBytes{"11", "00", "00", "F0"}; // hexadecimal
    bool reportConfigBytes = true;
};

class Board {
  public:
    struct Reply {
        std::vector<std::string> lines; // without line ends
        bool error = false;
    };

    explicit Board(Firmware firmware = {});

    // One line as received, without its line end.
    Reply Handle(const std::string& line);

    // What a query of `word` would answer now (word in any case, without "?").
    Reply Query(const std::string& word) const;

    // The power comes back: the board takes up its power-on table (its current table unless
    // powerOnTable says otherwise) as stored and forgets what was sent and not saved; its
    // tables, EEPROM and identity are kept.
    void PowerUp();
    // The table a board comes back on after a power cycle, 0..7 (a board whose start-up table is
    // set, or whose input picks another); -1: the table it was on.
    int powerOnTable = -1;

    const Firmware& firmware() const { return firmware_; }
    Identity& identity() { return identity_; }

    int Table() const { return table_; }
    bool Auto() const { return auto_; }
    bool Applied() const { return applied_; }

    // The video at the board's input: 1280 x 1024 at 60 Hz unless a test says otherwise. The
    // board measures it ("MEAS2?", "MEAS?") sampling at the horizontal total of its input
    // capture ("ICA"), so a wrong total shows in the values that depend on it.
    VideoSignal source = Sxga60();
    // Fixed answers in place of a measurement of `source`, when not empty: "MEAS2?" (13 or 14
    // values) and "MEAS?" (7 values).
    std::string meas2;
    std::string meas;

    // The live capture adjustment: what "IBDA" / "IBDB" detects on each input (horizontal
    // shift, vertical shift, vertical size), and the sum of differences that "SumDiffA" /
    // "SumDiffB" reports at each converter phase (the phase last set by that input's ADJ line).
    std::array<std::string, 2> boundary{"0 0 1", "0 0 1"};
    std::array<std::int32_t, 512> sumDiff = PhaseSweep(kDefaultBestPhase, kDefaultSweepSeed);

    // Room for the maintenance commands: the EDID memory the board reaches on its I2C bus
    // and the converter calibration registers.
    std::array<std::uint8_t, 256> edid{};
    std::map<std::string, std::string> registers;

    // The contrast gain tables written with "ZR4 WGT": table 1..3 (index 0..2), board step,
    // gain code; -1 where nothing was written.
    std::array<std::array<int, 32>, 3> gainTables = [] {
        std::array<std::array<int, 32>, 3> t{};
        for (auto& row : t)
            row.fill(-1);
        return t;
    }();

  private:
    struct Step {
        std::string action; // "" = never set; "CLEAR" ends the sequence
        std::string param;
        std::string text; // the step's values as written, which a query returns
    };
    struct Settings {
        std::map<std::string, std::string> words; // single-line words: values joined by one blank
        std::array<std::array<Step, 12>, 4> sequences{};
        std::array<std::array<std::string, 3>, 3> osdText{};
        // An input has one scan type, whichever converter line carried it last.
        std::array<std::string, 2> inputType{"PROG", "PROG"};
        bool adjusted = false;
    };

    static Settings Defaults();
    // What table t (0..7) holds when the board comes from the factory (Tables.cpp): only
    // steps that the firmware's style of sequences offers.
    static Settings StartingTable(int t, bool newerStyle);
    Reply Set(const std::string& word, const std::string& values);
    Reply Command(const std::string& word);
    Reply WriteGain(const std::vector<std::string>& words);
    bool WordKnown(const std::string& word) const;
    // The horizontal total of the input capture as the board holds it; 0 when it holds none.
    int ProgrammedTotal() const;
    // Firmware 6.0 and later: the sequences and messages of the newer style.
    bool NewerStyle() const { return firmware_.major >= 6; }
    std::string Status() const;

    Firmware firmware_;
    Identity identity_;
    std::array<Settings, 8> stored_;
    Settings working_;
    int table_ = 0;
    bool auto_ = false;
    bool applied_ = false;
};

// The EDID in a new board's EEPROM: a real monitor's (EdidData.cpp).
std::array<std::uint8_t, 256> StartingEdid();

// Blank- and tab-separated words of a text.
std::vector<std::string> Words(const std::string& text);
std::string Upper(std::string text);
// A byte field of one or two hexadecimal digits ("5", "0F", "ff"); -1 for anything else.
int HexByte(const std::string& text);

} // namespace zr4sim
