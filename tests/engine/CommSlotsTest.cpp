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

// A handle gives its slot back exactly once: when released, when it ends, or when another
// handle is moved onto it; a moved-from handle gives nothing back.
TEST(CommSlots, AHandleGivesItsSlotBackOnce) {
    CommSlotPool pool;
    std::vector<int> closed;
    pool.closePort = [&](int i) { closed.push_back(i); };
    {
        CommSlot a = CommSlot::Take(pool);
        CommSlot b = CommSlot::Take(pool);
        ASSERT_EQ(a.Index(), 0);
        ASSERT_EQ(b.Index(), 1);
        EXPECT_TRUE(a);
        EXPECT_EQ(pool.Tag(0), "used");

        a.Release();
        EXPECT_FALSE(a);
        EXPECT_EQ(a.Index(), -1);
        EXPECT_EQ(pool.Tag(0), "");
        EXPECT_EQ(closed, std::vector<int>{0});
        a.Release(); // holds none: nothing more goes back
        EXPECT_EQ(closed, std::vector<int>{0});

        CommSlot moved(std::move(b));
        EXPECT_FALSE(b); // the moved-from holds none
        EXPECT_EQ(moved.Index(), 1);
        EXPECT_EQ(pool.Tag(1), "used");

        CommSlot c = CommSlot::Take(pool);
        ASSERT_EQ(c.Index(), 0);
        c = std::move(moved); // c gives its own slot back and holds the moved one
        EXPECT_EQ(c.Index(), 1);
        EXPECT_EQ(pool.Tag(0), "");
        EXPECT_EQ(pool.Tag(1), "used");
        EXPECT_EQ(closed, (std::vector<int>{0, 0}));
    }
    // Only c still held a slot at the end of the block; a, b and moved gave nothing back.
    EXPECT_EQ(closed, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(pool.Tag(1), "");
}

TEST(CommSlots, AllTakenGivesAHandleHoldingNone) {
    CommSlotPool pool;
    std::vector<int> closed;
    pool.closePort = [&](int i) { closed.push_back(i); };
    std::vector<CommSlot> held;
    for (CommSlot s = CommSlot::Take(pool); s; s = CommSlot::Take(pool))
        held.push_back(std::move(s));
    ASSERT_EQ(held.size(), 60u);
    {
        CommSlot none = CommSlot::Take(pool);
        EXPECT_FALSE(none);
        EXPECT_EQ(none.Index(), -1);
        none.Release();
    }
    EXPECT_TRUE(closed.empty()) << "a handle holding none gives nothing back";
    held.clear();
    EXPECT_EQ(closed.size(), 60u);
    EXPECT_EQ(CommSlot::Take(pool).Index(), 0);
}
