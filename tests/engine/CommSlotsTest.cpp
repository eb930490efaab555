#include "engine/CommSlots.h"
#include "support/CoreTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zr4;
using zr4::test::ErrorOf;

TEST(CommSlots, HandsOutSixtySlots) {
    CommSlotPool pool;
    std::vector<int> closed;
    pool.closePort = [&](int i) { closed.push_back(i); };
    EXPECT_EQ(pool.FindFreeComm(), 0);
    EXPECT_EQ(pool.FindFreeComm(), 1);
    pool.ReleaseComm(0);
    EXPECT_EQ(closed, std::vector<int>{0});
    EXPECT_EQ(pool.FindFreeComm(), 0);
    for (int i = 2; i < 60; ++i)
        EXPECT_EQ(pool.FindFreeComm(), i);
    EXPECT_EQ(pool.FindFreeComm(), -1);
    EXPECT_EQ(pool.Tag(60), "");
    EXPECT_EQ(ErrorOf([&] { pool.ReleaseComm(61); }), ErrNoControlElement);
}
