/*
 * Checks the helpers that build the board's contrast-table lines. A line is a prefix naming the
 * table, the row and the row's input-code range, followed by the encoded gain as two hex bytes.
 * The tests also check that each table's steps tile input codes 0 to 4095 with no gap or overlap,
 * and that the default curves come out as the expected bar positions.
 */
#include "pages/contrast/ContrastTableCommands.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zr4;

TEST(ContrastTableCommands, PrefixesNameTheBoardStepAndItsInputCodes) {
    const struct {
        int table, row;
        const char* prefix;
    } cases[] = {
        {1, 0, "ZR4 WGT 01 1F 0E BF 0F FF "},  {1, 15, "ZR4 WGT 01 10 08 00 08 72 "},
        {1, 31, "ZR4 WGT 01 00 00 00 01 3F "}, {2, 0, "ZR4 WGT 02 0F 0B BF 0F FF "},
        {2, 15, "ZR4 WGT 02 00 00 00 08 3E "}, {3, 0, "ZR4 WGT 03 1F 0E F9 0F FF "},
        {3, 31, "ZR4 WGT 03 00 00 00 08 38 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GainTableCommandPrefix(c.table, c.row), c.prefix) << c.table << "/" << c.row;
    EXPECT_EQ(InputCode(0), 2048); // 2047.5 rounds up
    // The gain follows as a high and a low hex byte: 1023 gives "03 FF" and 512 gives "02 00".
    EXPECT_EQ(GainTableCommand("ZR4 WGT 01 1F 0E BF 0F FF ", 1023), "ZR4 WGT 01 1F 0E BF 0F FF 03 FF");
    EXPECT_EQ(GainTableCommand("P ", 512), "P 02 00");
}

TEST(ContrastTableCommands, StepsCoverEveryInputCodeOnce) {
    for (int t = 1; t <= 3; ++t) {
        const int n = ContrastTable(t).steps;
        int expectedFirst = 0;
        // Row n-1 is board step 0, the one with the lowest input codes, so walking rows downward
        // walks the codes upward.
        for (int row = n - 1; row >= 0; --row) { // board step 0 upwards
            const std::string p = GainTableCommandPrefix(t, row);
            // The hex pairs at offsets 14 and 17 form the first input code, and those at 20 and 23
            // the last. For table 1, row 0 they give 0x0EBF..0x0FFF, which is 3775..4095.
            const int first = std::stoi(p.substr(14, 2) + p.substr(17, 2), nullptr, 16);
            const int last = std::stoi(p.substr(20, 2) + p.substr(23, 2), nullptr, 16);
            EXPECT_EQ(first, expectedFirst) << t << "/" << row;
            EXPECT_GE(last, first);
            expectedFirst = last + 1;
        }
        EXPECT_EQ(expectedFirst, 4096);
    }
}

TEST(ContrastTableCommands, DefaultCurvesFallToTheLowestStep) {
    const int table2[16] = {1023, 989, 955, 921, 887, 853, 819, 785, 750, 716, 682, 648, 614, 580, 546, 512};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(std::nearbyint(DefaultGain(2, k) * 5.12), table2[k]) << k;
    // 193.1510417 × 5.12 = 988.93, which rounds to the 989 in table2[1].
    EXPECT_DOUBLE_EQ(DefaultGain(2, 1), 193.1510417);
    for (int t : {1, 3}) {
        EXPECT_EQ(std::nearbyint(DefaultGain(t, 0) * 5.12), 1023);
        for (int k = 1; k < 32; ++k)
            EXPECT_EQ(std::nearbyint(DefaultGain(t, k) * 5.12), 1024 - 32 * k) << t << "/" << k;
    }
}
