#include "pages/contrast/ctlContrastTableAdjust.h"

#include "base/VbCompat.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace zr4;

namespace {

std::int64_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ZrError& e) {
        return e.number();
    }
    return 0;
}

struct Column {
    explicit Column(int steps = 32) {
        QVariantMap bag;
        bag["Steps"] = steps;
        c.ReadProperties(bag);
    }
    ctlContrastTableAdjust c;
};

} // namespace

TEST(GainColumn, GainsBecomePositionsRoundedHalfToEven) {
    const struct {
        double gain;
        int position;
        double readBack;
        const char* shown;
    } cases[] = {
        {100, 512, 100, "100"},        {199.8046875, 1023, 199.8, "199.8"},
        {199.9, 1023, 199.8, "199.8"}, {-0.09, 0, 0, "0"},
        {6.25, 32, 6.2, "6.2"},        {18.75, 96, 18.8, "18.8"},
        {0.09765625, 0, 0, "0"}, // exactly half a position: to the even one
        {0.29296875, 2, 0.4, "0.4"},
    };
    Column col;
    for (const auto& k : cases) {
        col.c.Gain(3, k.gain);
        EXPECT_EQ(col.c.EncodedGain(3), k.position) << k.gain;
        EXPECT_DOUBLE_EQ(col.c.Gain(3), k.readBack) << k.gain;
        EXPECT_EQ(col.c.lblGain[3]->text(), k.shown) << k.gain;
        // Reading a gain and setting it again keeps the position.
        col.c.Gain(3, col.c.Gain(3));
        EXPECT_EQ(col.c.EncodedGain(3), k.position) << k.gain;
    }
}

TEST(GainColumn, RefusesGainsOutsideTheBarAndUnknownSteps) {
    Column col;
    col.c.Gain(0, 50);
    EXPECT_EQ(ErrorOf([&] { col.c.Gain(0, 200); }), 380);
    EXPECT_EQ(ErrorOf([&] { col.c.Gain(0, -0.1); }), 380);
    EXPECT_EQ(ErrorOf([&] { col.c.Gain(0, 1e6); }), ErrOverflow);
    EXPECT_EQ(col.c.EncodedGain(0), 256);
    EXPECT_EQ(ErrorOf([&] { col.c.Gain(32, 1); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { col.c.Gain(-1, 1); }), ErrSubscript);
    Column half(16);
    EXPECT_EQ(ErrorOf([&] { half.c.Gain(16, 1); }), ErrSubscript);
}

TEST(GainColumn, SixteenStepsUseTheEvenRows) {
    Column col(16);
    QSignalSpy changed(&col.c, &ctlContrastTableAdjust::GainChanged);
    col.c.Gain(15, 100);
    EXPECT_EQ(col.c.hscGain[30]->value(), 512);
    EXPECT_EQ(col.c.EncodedGain(15), 512);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 15);
    // The user's move of the bottom bar reports step 15 as well.
    col.c.hscGain[30]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 15);
    EXPECT_EQ(col.c.lblStep[0]->text(), "16");
    EXPECT_EQ(col.c.lblStep[30]->text(), "1");
    EXPECT_TRUE(col.c.hscGain[1]->isHidden());
    EXPECT_FALSE(col.c.hscGain[1]->isEnabled());
    // Setting the same position again raises nothing.
    col.c.Gain(15, col.c.Gain(15));
    EXPECT_EQ(changed.count(), 2);
}

TEST(GainColumn, LayoutPropertiesAreFixedOnceLoaded) {
    ctlContrastTableAdjust fresh;
    fresh.Steps(16);
    fresh.UpperVoltage("5 Volt");
    QVariantMap bag;
    fresh.WriteProperties(bag);
    EXPECT_EQ(bag, (QVariantMap{{"Steps", 16}, {"UpperVoltage", "5 Volt"}}));

    Column col(20); // anything but 16 lays out 32 steps
    EXPECT_FALSE(col.c.hscGain[31]->isHidden());
    EXPECT_EQ(col.c.lblStep[31]->text(), "1");
    EXPECT_EQ(col.c.lblVHigh->text(), "+9 Volt");
    EXPECT_EQ(col.c.lblVLow->text(), "-9 Volt");
    EXPECT_EQ(ErrorOf([&] { col.c.Steps(16); }), 382);
    EXPECT_EQ(ErrorOf([&] { col.c.LowerVoltage("0 Volt"); }), 382);
    EXPECT_EQ(col.c.Steps(), 20);
    EXPECT_EQ(col.c.LowerVoltage(), "-9 Volt");
}

namespace {

// After Tab or a click the user sees which bar the arrow keys move: its row is framed in the
// highlight colour, from the step number to the gain, and the frame follows the focus.
TEST(GainColumn, TheFocusedBarsRowIsFramed) {
    Column column;
    ctlContrastTableAdjust& c = column.c;
    c.show();
    c.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    const QColor highlight = c.palette().color(QPalette::Highlight);
    // Whether the gap above and below the row's bar, and beside its step number, show the frame.
    const auto framed = [&](int row) {
        const QImage image = c.grab().toImage();
        const QRect bar = c.hscGain[row]->geometry();
        const int x = bar.center().x();
        return image.pixelColor(x, bar.top() - 2) == highlight &&
               image.pixelColor(x, bar.bottom() + 2) == highlight &&
               image.pixelColor(c.lblStep[row]->x() - 2, bar.center().y()) == highlight;
    };
    c.hscGain[5]->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(framed(5));
    EXPECT_FALSE(framed(4));
    EXPECT_FALSE(framed(6));
    QTest::keyClick(c.hscGain[5], Qt::Key_Tab);
    ASSERT_TRUE(c.hscGain[6]->hasFocus());
    EXPECT_FALSE(framed(5));
    EXPECT_TRUE(framed(6));
    c.hscGain[6]->clearFocus();
    EXPECT_FALSE(framed(6));
}

} // namespace
