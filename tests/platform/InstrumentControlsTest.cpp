#include "platform/InstrumentControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace zr4;

TEST(InstrumentControls, FormatsLikeTheDisplayFormats) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {800, "", "800"},
        {0.5, "", "0.5"},
        {31.77777, "0.000", "31.778"},
        {31.7, "0.000", "31.700"},
        {1.5, ".###", "1.5"},
        {0.998, ".###", "0.998"},
        {1, ".###", "1"},
        {59.94, ".#\" Hz\"", "59.9 Hz"},
        {60, ".#\" Hz\"", "60 Hz"},
        {-0.0001, ".###", "0"},
        {25.175, "0.0000", "25.1750"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format).toStdString(), c.text) << c.value << " " << c.format;
}

TEST(InstrumentControls, NumEditRaisesOnProgramChangesOnlyWhenTheValueChanges) {
    CWNumEdit edit;
    edit.SetMinMax(0, 9999);
    QSignalSpy spy(&edit, &CWNumEdit::ValueChanged);
    edit.SetValue(800);
    edit.SetValue(800);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toDouble(), 800);
    EXPECT_EQ(spy[0][1].toDouble(), 0);
    edit.SetValue(12000); // a value the program sets is kept whole, outside the limits too
    EXPECT_EQ(edit.Value(), 12000);
    edit.SetIncrement(0.5, 1);
    edit.stepBy(2); // the user's step never goes on away from the limits
    EXPECT_EQ(edit.Value(), 12000);
    edit.stepBy(-2); // and goes by its step towards them
    EXPECT_EQ(edit.Value(), 11999);
    EXPECT_EQ(spy.count(), 3);
}

namespace {

enum How { Key, Wheel, Button };

// An edit from -100 to 100 holding `value`, shown and focused as the user finds it.
void ShowFocused(CWNumEdit& edit, double value) {
    edit.SetSpec({.minimum = -100, .maximum = 100});
    edit.SetValue(value);
    edit.resize(120, edit.sizeHint().height());
    edit.show();
    edit.setFocus();
}

// One step of the user on the edit: a key, the wheel or the edit's own arrow button, where the
// style draws it (`key`: a key, or the wheel's or button's direction, +1 up, -1 down).
void StepEdit(CWNumEdit& edit, How how, int key) {
    if (how == Key) {
        QTest::keyClick(&edit, static_cast<Qt::Key>(key));
    } else if (how == Wheel) {
        const QPointF at(5, 5);
        QWheelEvent wheel(at, edit.mapToGlobal(at), QPoint(), QPoint(0, 120 * key), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &wheel);
    } else {
        QStyleOptionSpinBox option;
        option.initFrom(&edit);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.buttonSymbols = edit.buttonSymbols();
        option.frame = true;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect button = edit.style()->subControlRect(
            QStyle::CC_SpinBox, &option, key > 0 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, &edit);
        ASSERT_FALSE(button.isEmpty());
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, button.center());
    }
}

} // namespace

// Every step of the user goes in its direction by its step, stops at the limit that direction
// reaches, and leaves a value at or beyond that limit as it is: the arrow keys, the page keys, the
// wheel and the edit's arrow buttons alike.
TEST(InstrumentControls, NumEditStepsGoTheirWayOrNotAtAll) {
    struct Case {
        double value;
        How how;
        int key; // a key, or the wheel's or button's direction (+1 up, -1 down)
        double expected;
    } cases[] = {
        {129, Key, Qt::Key_PageUp, 129},
        {129, Key, Qt::Key_PageDown, 124},
        {129, Key, Qt::Key_Up, 129},
        {129, Key, Qt::Key_Down, 128},
        {-129, Key, Qt::Key_PageDown, -129},
        {-129, Key, Qt::Key_PageUp, -124},
        {-129, Key, Qt::Key_Down, -129},
        {98, Key, Qt::Key_PageUp, 100},
        {-98, Key, Qt::Key_PageDown, -100},
        {100, Key, Qt::Key_PageUp, 100},
        {0, Key, Qt::Key_PageUp, 5},
        {129, Wheel, 1, 129},
        {129, Wheel, -1, 128},
        {-129, Wheel, -1, -129},
        {129, Button, 1, 129},
        {129, Button, -1, 128},
        {-129, Button, 1, -128},
        {99, Button, 1, 100},
    };
    for (const Case& c : cases) {
        CWNumEdit edit;
        ShowFocused(edit, c.value);
        StepEdit(edit, c.how, c.key);
        EXPECT_EQ(edit.Value(), c.expected) << c.value << " " << c.how << " " << c.key;
        EXPECT_EQ(edit.Editor()->text(), QString::number(c.expected))
            << c.value << " " << c.how << " " << c.key;
    }
}

// A step starts from the number the edit shows: one typed and not yet entered (Return or leaving
// the edit enters it) is entered with the step, within the limits as entering brings it.
TEST(InstrumentControls, NumEditStepsFromTheNumberTyped) {
    struct Case {
        double value;
        const char* typed;
        How how;
        int key; // a key, or the wheel's or button's direction (+1 up, -1 down)
        double expected;
    } cases[] = {
        {10, "50", Key, Qt::Key_Up, 51},     {10, "50", Key, Qt::Key_Down, 49},
        {10, "50", Key, Qt::Key_PageUp, 55}, {10, "50", Key, Qt::Key_PageDown, 45},
        {10, "50", Wheel, -1, 49},           {10, "50", Button, 1, 51},
        {129, "50", Key, Qt::Key_Up, 51}, // the loaded value beyond the limit is replaced
        {10, "150", Key, Qt::Key_Up, 100},   {10, "150", Key, Qt::Key_Down, 99},
        {10, "x", Key, Qt::Key_Up, 11}, // no number: the step goes from the value
    };
    for (const Case& c : cases) {
        CWNumEdit edit;
        ShowFocused(edit, c.value);
        edit.Editor()->selectAll();
        QTest::keyClicks(&edit, c.typed);
        QSignalSpy spy(&edit, &CWNumEdit::ValueChanged);
        StepEdit(edit, c.how, c.key);
        EXPECT_EQ(edit.Value(), c.expected) << c.value << " " << c.typed << " " << c.how << " " << c.key;
        EXPECT_EQ(edit.Editor()->text(), QString::number(c.expected)) << c.typed << " " << c.key;
        EXPECT_EQ(spy.count(), 1) << c.typed << " " << c.key; // one change, not two
    }
}

// A choice that moves a limit takes the value along, and the edit shows it; limits the program
// sets leave a value nobody edited whole.
TEST(InstrumentControls, NumEditValueGoesAlongWithLimitsAChoiceMoves) {
    CWNumEdit edit;
    edit.SetSpec({.minimum = 1, .maximum = 32});
    edit.SetValue(32);
    QSignalSpy spy(&edit, &CWNumEdit::ValueChanged);
    edit.MoveLimits(1, 16);
    EXPECT_EQ(edit.Value(), 16);
    EXPECT_EQ(edit.Editor()->text(), "16");
    ASSERT_EQ(spy.count(), 1);
    edit.MoveLimits(1, 32); // a wider range leaves it
    EXPECT_EQ(edit.Value(), 16);
    edit.SetValue(40);
    edit.SetMinMax(1, 16);
    EXPECT_EQ(edit.Value(), 40);
}

TEST(InstrumentControls, NumEditTakesTypedTextWithThePoint) {
    CWNumEdit edit;
    edit.SetFormat(".#\" Hz\"");
    edit.show();
    edit.Editor()->setText("59.94 Hz");
    emit edit.editingFinished();
    EXPECT_DOUBLE_EQ(edit.Value(), 59.94);
    EXPECT_EQ(edit.Editor()->text(), "59.9 Hz");
    edit.Editor()->setText("abc");
    emit edit.editingFinished();
    EXPECT_DOUBLE_EQ(edit.Value(), 59.94);
    EXPECT_EQ(edit.Editor()->text(), "59.9 Hz");
}

TEST(InstrumentControls, NumEditLeftUntypedKeepsItsValueWhole) {
    CWNumEdit edit;
    edit.SetFormat("0.0000");
    edit.SetValue(27.027027);
    edit.show();
    QSignalSpy spy(&edit, &CWNumEdit::ValueChanged);
    emit edit.editingFinished(); // Return or leaving the edit
    EXPECT_DOUBLE_EQ(edit.Value(), 27.027027);
    EXPECT_EQ(spy.count(), 0);
    edit.Editor()->setText("27.027"); // typed
    emit edit.editingFinished();
    EXPECT_DOUBLE_EQ(edit.Value(), 27.027);
}

TEST(InstrumentControls, NumEditIsWideEnoughForItsFormattedText) {
    struct Case {
        double minimum, maximum, value;
        const char* format;
    } cases[] = {
        {1, 999999, 250000, "0\" units/sec\""},
        {0, 99.9999, 29.6296, "0.0000"},
        {0, 999, 64.9998, "0.0000"},
        {-100, 100, -99, ""},
        {0, 9999, 1080, ""},
        {0, 200, 59.94, ".##\" Hz\""},
    };
    for (const auto& c : cases) {
        CWNumEdit edit;
        edit.SetMinMax(c.minimum, c.maximum);
        edit.SetFormat(c.format);
        edit.SetValue(c.value);
        edit.resize(edit.minimumSizeHint());
        edit.show();
        const QLineEdit* text = edit.Editor();
        EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()) + 4)
            << text->text().toStdString();
    }
}

TEST(InstrumentControls, SlideKeepsProgramValuesAndStepsForTheUser) {
    CWSlide slide;
    slide.SetMinMax(-10, 10);
    slide.SetIncrement(0.5);
    QSignalSpy spy(&slide, &CWSlide::ValueChanged);
    slide.SetValue(2.3); // a stored value is not changed by showing it
    EXPECT_DOUBLE_EQ(slide.Value(), 2.3);
    EXPECT_EQ(slide.Slider()->value(), 25); // the handle at the nearest step
    slide.Slider()->setValue(0);            // the user drags to the left end
    EXPECT_DOUBLE_EQ(slide.Value(), -10);
    slide.Slider()->setValue(3);
    EXPECT_DOUBLE_EQ(slide.Value(), -8.5);
    slide.SetValue(99); // kept whole, the handle at its end
    EXPECT_DOUBLE_EQ(slide.Value(), 99);
    EXPECT_EQ(slide.Slider()->value(), slide.Slider()->maximum());
    EXPECT_EQ(spy.count(), 4);
    slide.Slider()->setValue(39); // the user's move lands within the limits
    EXPECT_DOUBLE_EQ(slide.Value(), 9.5);
}

TEST(InstrumentControls, GraphKeepsPlotsAndCursors) {
    CWGraph graph;
    QSignalSpy spy(&graph, &CWGraph::CursorChange);
    graph.PlotY("Phase", {1, 2, 3}, 0, 1);
    EXPECT_EQ(graph.PlotValues("Phase").size(), 3);
    graph.ClearData("Phase");
    EXPECT_TRUE(graph.PlotValues("Phase").isEmpty());
    graph.SetCursorX("Cursor", 7);
    EXPECT_EQ(graph.CursorX("Cursor"), 7);
    EXPECT_EQ(spy.count(), 0) << "only the user's moves raise the event";
    graph.SetXRange(0, 10);
    graph.resize(220, 120);
    graph.show();
    const QRect r = graph.rect().adjusted(6, 6, -6, -6);
    const int px = r.left() + r.width() * 7 / 10;
    QTest::mousePress(&graph, Qt::LeftButton, {}, QPoint(px, 50));
    QTest::mouseMove(&graph, QPoint(r.left() + r.width() / 2, 50));
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, QPoint(r.left() + r.width() / 2, 50));
    ASSERT_GE(spy.count(), 1);
    EXPECT_NEAR(graph.CursorX("Cursor"), 5, 0.2);
}
