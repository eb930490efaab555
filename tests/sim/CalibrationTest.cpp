// The simulated board's converter calibration commands, without a line.

#include "Calibration.h"
#include "Board.h"

#include <gtest/gtest.h>

using zr4sim::Board;

namespace {

// Sends one line and expects no error and exactly one answer line. It returns "" when there is
// none, so a failed expectation does not go on to read a missing element.
std::string One(Board& b, const std::string& line) {
    auto r = b.Handle(line);
    EXPECT_FALSE(r.error) << line;
    EXPECT_EQ(r.lines.size(), 1u) << line;
    return r.lines.empty() ? "" : r.lines[0];
}

// For writes, which on success answer with no line at all.
void Ok(Board& b, const std::string& line) {
    auto r = b.Handle(line);
    EXPECT_FALSE(r.error) << line;
    EXPECT_TRUE(r.lines.empty()) << line;
}

} // namespace

TEST(SimCalibration, RegistersOfAChannelAreReachedThroughBothOfItsLetters) {
    Board b;
    EXPECT_EQ(One(b, "ZR4 RGA 00 5B"), "00");
    Ok(b, "ZR4 WGA 00 5B 1c");
    Ok(b, "ZR4 WGJ 00 5D 01 FF"); // two bytes to consecutive addresses, channel B
    EXPECT_EQ(One(b, "ZR4 RGA 00 5B"), "1C");
    EXPECT_EQ(One(b, "ZR4 RGB 00 5B"), "00");
    EXPECT_EQ(One(b, "ZR4 RGB 00 5E"), "FF");
    EXPECT_EQ(One(b, "zr4 rgi 00 5b"), "1C");
    // Refused: the letter C, no device byte, no value, a value over one byte, two store values
    // where three are taken, one search bound where two are, and three configuration bytes where
    // four are.
    for (const char* bad : {"ZR4 WGC 00 5B 01", "ZR4 RGA 5B", "ZR4 WGA 00 5B", "ZR4 WGA 00 5B 100",
                            "ZR4 O1A 1 2", "ZR4 AO2A 300", "ZR4 CFG 1 2 3"})
        EXPECT_TRUE(b.Handle(bad).error) << bad;
}

TEST(SimCalibration, LevelSwingAndPixelFollowTheModelledConverter) {
    Board b;
    const auto swing = [&](int offset) {
        // Writes the offset as two hex digits: 27 gives "1" and 'B', so "1B".
        b.Handle("ZR4 WGA 00 5B " + std::to_string(offset / 16) + "0123456789ABCDEF"[offset % 16]);
        // Register 57 is read with 5D and 5E first at 00 00, then at 01 FF. The swing is the size
        // of the difference between the two readings.
        b.Handle("ZR4 WGI 00 5D 00 00");
        const long low = std::strtol(One(b, "ZR4 RGA 00 57").c_str(), nullptr, 16);
        b.Handle("ZR4 WGI 00 5D 01 FF");
        const long high = std::strtol(One(b, "ZR4 RGA 00 57").c_str(), nullptr, 16);
        return std::labs(high - low);
    };
    EXPECT_EQ(swing(zr4sim::CalibrationTruth::offset1[0]), 0);
    EXPECT_GT(swing(zr4sim::CalibrationTruth::offset1[0] + 1), 0);

    Ok(b, "ZR4 WGA 00 5C 58"); // 88: the ideal second offset of red
    EXPECT_EQ(One(b, "ZR4 RGA 00 C5"), "00");
    Ok(b, "ZR4 WGA 00 5C 59");
    EXPECT_NE(One(b, "ZR4 RGA 00 C5"), "00");
}

TEST(SimCalibration, FirmwareSearchesStoresAndConfigurationBytes) {
    Board b;
    // Register 5F of channel B then reads 21, which is 33, the middle of the three values the
    // search reported.
    EXPECT_EQ(One(b, "ZR4 AO1B"), "30 33 36");
    EXPECT_EQ(One(b, "ZR4 RGB 00 5F"), "21");
    EXPECT_EQ(One(b, "ZR4 AO2A 300 400"), "88 90 92");
    EXPECT_EQ(One(b, "ZR4 AGNA 300 400"), "250 260 270");
    // Together, 00 FA is 250, the first of the three gains reported.
    EXPECT_EQ(One(b, "ZR4 RGA 00 5D"), "00");
    EXPECT_EQ(One(b, "ZR4 RGA 00 5E"), "FA");

    Ok(b, "ZR4 GNA 01 00 01 02 00 FF");
    EXPECT_EQ(zr4sim::StoredCalibration(b, "GN", 'A'), "01 00 01 02 00 FF");
    EXPECT_EQ(One(b, "ZR4 RGA 00 62"), "02");
    EXPECT_EQ(zr4sim::StoredCalibration(b, "O1", 'A'), "");

    // The board keeps and reports the bytes in its own two-digit form, however they were written.
    for (const auto& [written, reported] : std::vector<std::pair<std::string, std::string>>{
             {"22 1 01 F4", "22 01 01 F4"}, {"2 0 1 F", "02 00 01 0F"}, {"a5 3c ff 0", "A5 3C FF 00"}}) {
        // The last 11 characters of the status are the four configuration bytes: 4 × 2 digits plus
        // 3 spaces.
        Ok(b, "ZR4 CFG " + written);
        const std::string status = One(b, "ZR4 Status?");
        EXPECT_EQ(status.substr(status.size() - 11), reported) << written;
    }
}

TEST(SimCalibration, AStoredChannelACalibrationSetsBitZeroOfTheFlagsByte) {
    struct Case {
        const char* store;
        const char* flagsBefore;
        const char* flagsAfter;
    };
    for (const Case& c : std::vector<Case>{{"ZR4 O1A 10 20 30", "00", "01"},
                                           {"ZR4 O2A 10 20 30", "1A", "1B"},
                                           {"ZR4 GNA 01 00 01 02 00 FF", "1B", "1B"},
                                           {"ZR4 O1B 10 20 30", "00", "00"}, // channel B: no flag
                                           {"ZR4 RGA 00 5D", "00", "00"}}) {
        Board b;
        // Each case starts from a fresh board with configBytes[1] preset. An O1A or O2A store sets
        // bit 0 (1A becomes 1B). A bit already set, a channel B store or a read leaves the byte as
        // it was.
        b.identity().configBytes[1] = c.flagsBefore;
        b.Handle(c.store);
        EXPECT_EQ(b.identity().configBytes[1], c.flagsAfter) << c.store;
    }
}
