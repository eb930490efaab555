/*
 * Simulates the converter calibration commands, which Board::Handle offers here before its own
 * grammar: raw register writes and reads, manual offset and gain settings, and automatic searches
 * that load known true values. Register bytes live in the board's registers map as two hexadecimal
 * digits, under keys built from channel and address. The records of manual settings live in the
 * same map. Reads of the level and pixel registers are not stored bytes but are computed from the
 * offset and gain registers against CalibrationTruth, so a calibration shows as right once the
 * offsets match the truth.
 */
#include "Calibration.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zr4sim {

namespace {

// Each array holds one register per component c = 0..2, in the same order. A gain takes two bytes:
// the high byte at the listed address and the low byte at the next.
constexpr std::array<int, 3> kOffset1Reg{0x5B, 0x5F, 0x63};
constexpr std::array<int, 3> kOffset2Reg{0x5C, 0x60, 0x64};
constexpr std::array<int, 3> kGainReg{0x5D, 0x61, 0x65};
constexpr std::array<int, 3> kLevelReg{0x57, 0x58, 0x59};
constexpr std::array<int, 3> kPixelReg{0xC5, 0xC6, 0xC7};

Board::Reply Fail(const std::string& why) {
    return {{"ERROR " + why}, true};
}

// Only the low eight bits are shown: Hex2(0x15B) is "5B".
std::string Hex2(int value) {
    static const char* const digits = "0123456789ABCDEF";
    return {digits[(value >> 4) & 15], digits[value & 15]};
}

// A channel from a target letter: 'A'/'I' is channel A, 'B'/'J' channel B; 0 for anything else.
char ChannelOf(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'A':
    case 'I':
        return 'A';
    case 'B':
    case 'J':
        return 'B';
    default:
        return 0;
    }
}

// Five digits at most keeps atoi within int; the value itself is not range-checked.
bool Decimal(const std::string& text, int& out) {
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return false;
    out = std::atoi(text.c_str());
    return true;
}

// Example: Key('A', 0x5B) is "cal A 005B", with the address as four hexadecimal digits.
std::string Key(char channel, int address) {
    return std::string("cal ") + channel + " " + Hex2(address >> 8) + Hex2(address & 0xFF);
}

// A register never written reads as 0.
int Byte(const Board& board, char channel, int address) {
    const auto it = board.registers.find(Key(channel, address));
    return it == board.registers.end() ? 0 : static_cast<int>(std::strtol(it->second.c_str(), nullptr, 16));
}

void SetByte(Board& board, char channel, int address, int value) {
    board.registers[Key(channel, address)] = Hex2(value & 0xFF);
}

// What the converter puts out: a level (0x57..0x59) or the grabbed pixel (0xC5..0xC7).
int Measured(const Board& board, char channel, int address) {
    for (std::size_t c = 0; c < 3; ++c) {
        if (address == kLevelReg[c]) {
            const int offset = Byte(board, channel, kOffset1Reg[c]);
            const int gain = Byte(board, channel, kGainReg[c]) * 256 + Byte(board, channel, kGainReg[c] + 1);
            // Example: with the offset at its true value the level is 0x40 whatever the gain. One
            // above it with gain 0x0100 (256) gives 0x40 + 2 = 0x42. The pixel reads 0 at or below
            // the true second offset and rises by 3 per step above it.
            return std::clamp(0x40 + (offset - CalibrationTruth::offset1[c]) * gain / 128, 0, 255);
        }
        if (address == kPixelReg[c]) {
            const int offset = Byte(board, channel, kOffset2Reg[c]);
            return std::clamp((offset - CalibrationTruth::offset2[c]) * 3, 0, 255);
        }
    }
    // Any other address reads back what was written.
    return Byte(board, channel, address);
}

// Unlike Board.cpp's Join, this one starts at word `from` and upper-cases each word.
std::string Join(const std::vector<std::string>& words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i)
        out += (out.empty() ? "" : " ") + Upper(words[i]);
    return out;
}

} // namespace

std::string CalibrationRegister(const Board& board, char channel, int address) {
    return Hex2(Measured(board, ChannelOf(channel), address));
}

std::string StoredCalibration(const Board& board, const std::string& kind, char channel) {
    // kind is the two-letter word of a manual setting ("O1", "O2" or "GN"); an empty result means
    // that setting was never sent for the channel.
    const auto it = board.registers.find("stored " + kind + " " + std::string(1, ChannelOf(channel)));
    return it == board.registers.end() ? std::string() : it->second;
}

bool HandleCalibration(Board& board, const std::string& rest, Board::Reply& reply) {
    const std::vector<std::string> w = Words(rest);
    // Returning false hands the line back to Board::Handle's own grammar; returning true means
    // reply is the answer, whether or not it is an error.
    if (w.empty())
        return false;
    const std::string word = Upper(w[0]);

    if (word == "CFG") {
        // CFG needs exactly four byte fields of one or two hexadecimal digits each. They are
        // stored as two upper-case digits, so "f" becomes "0F", and on success reply is left as
        // passed in.
        if (w.size() != 5)
            reply = Fail("Missing values");
        else if (std::any_of(w.begin() + 1, w.end(), [](const std::string& b) { return HexByte(b) < 0; }))
            reply = Fail("Invalid value");
        else
            for (std::size_t i = 0; i < 4; ++i) // kept and reported in the board's own form
                board.identity().configBytes[i] = Hex2(HexByte(w[i + 1]));
        return true;
    }

    const auto starts = [&](const char* prefix) {
        const std::string p = prefix;
        // A word matches only as the prefix plus exactly one more letter: "WG" matches "WGA" and
        // "WGT" but not "WG" or "WGAB".
        return word.size() == p.size() + 1 && word.compare(0, p.size(), p) == 0;
    };
    const bool known = starts("WG") || starts("RG") || starts("O1") || starts("O2") || starts("GN") ||
                       starts("AO1") || starts("AO2") || starts("AGN");
    if (!known)
        return false;
    // Only the converter letters make a calibration word ("WGT" is the contrast gain table).
    const char channel = ChannelOf(word.back());
    // Example: "WGT" matches "WG", but T maps to no channel, so the line falls through to the
    // board's gain table command.
    if (!channel)
        return false;

    if (starts("WG") || starts("RG")) {
        if (w.size() < 3 || HexByte(w[1]) < 0 || HexByte(w[2]) < 0) {
            reply = Fail("Invalid register");
            return true;
        }
        // Two address bytes make a 16-bit address: "00 5B" is 0x005B.
        const int address = HexByte(w[1]) * 256 + HexByte(w[2]);
        if (starts("RG")) {
            reply = {{CalibrationRegister(board, channel, address)}};
            return true;
        }
        if (w.size() < 4) {
            reply = Fail("Missing values");
            return true;
        }
        // All values are checked before any is written, so a bad value leaves the registers
        // unchanged. The values then go to consecutive addresses: "WGA 00 5B 80 10" writes 0x5B
        // and 0x5C.
        for (std::size_t i = 3; i < w.size(); ++i) {
            if (HexByte(w[i]) < 0) {
                reply = Fail("Invalid value");
                return true;
            }
        }
        for (std::size_t i = 3; i < w.size(); ++i)
            SetByte(board, channel, address + static_cast<int>(i - 3), HexByte(w[i]));
        reply = {};
        return true;
    }

    const bool gain = starts("GN") || starts("AGN");
    const auto& regs = starts("O1") || starts("AO1")   ? kOffset1Reg
                       : starts("O2") || starts("AO2") ? kOffset2Reg
                                                       : kGainReg;

    if (starts("O1") || starts("O2") || starts("GN")) {
        const std::size_t count = gain ? 6 : 3;
        // O1 and O2 take exactly three bytes, GN exactly three high/low pairs.
        if (w.size() != count + 1 ||
            std::any_of(w.begin() + 1, w.end(), [](const std::string& b) { return HexByte(b) < 0; })) {
            reply = Fail("Invalid values");
            return true;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            if (gain) {
                SetByte(board, channel, regs[c], HexByte(w[1 + 2 * c]));
                SetByte(board, channel, regs[c] + 1, HexByte(w[2 + 2 * c]));
            } else {
                SetByte(board, channel, regs[c], HexByte(w[1 + c]));
            }
        }
        // The record is kept upper-cased under its two-letter word for StoredCalibration; only
        // manual settings make a record.
        board.registers["stored " + word.substr(0, 2) + " " + std::string(1, channel)] = Join(w, 1);
        if (channel == 'A') {
            // The board remembers in bit 0 of its flags byte that channel A holds a calibration.
            std::string& flags = board.identity().configBytes[1];
            // An unreadable flags byte counts as 0 before bit 0 is set, so "F0" becomes "F1" and
            // an invalid byte becomes "01".
            const int value = std::max(HexByte(flags), 0) | 1;
            char buf[8];
            std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(value & 0xFF));
            flags = buf;
        }
        reply = {};
        return true;
    }

    // The firmware searches: AO1 takes nothing more, AO2 and AGN the pixel's line and column.
    if (!starts("AO1")) {
        int line = 0, column = 0;
        // The line and column must be decimal but are otherwise unused; AO1 ignores any words
        // after it.
        if (w.size() != 3 || !Decimal(w[1], line) || !Decimal(w[2], column)) {
            reply = Fail("Invalid pixel");
            return true;
        }
    }
    const auto& truth = starts("AO1")   ? CalibrationTruth::offset1
                        : starts("AO2") ? CalibrationTruth::offset2
                                        : CalibrationTruth::gain;
    // The search writes the true values into the registers, with gains split into high and low
    // bytes, so level reads return 0x40, and it replies with those values in decimal. It makes no
    // StoredCalibration record and leaves the flags byte alone.
    std::string values;
    for (std::size_t c = 0; c < 3; ++c) {
        if (gain) {
            SetByte(board, channel, regs[c], truth[c] >> 8);
            SetByte(board, channel, regs[c] + 1, truth[c]);
        } else {
            SetByte(board, channel, regs[c], truth[c]);
        }
        values += (c ? " " : "") + std::to_string(truth[c]);
    }
    reply = {{values}};
    return true;
}

} // namespace zr4sim
