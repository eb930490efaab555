#include "platform/InstrumentControls.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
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
    edit.stepBy(-2); // the user's step lands within them
    EXPECT_EQ(edit.Value(), 9999);
    edit.stepBy(-2);
    EXPECT_EQ(edit.Value(), 9998);
    EXPECT_EQ(spy.count(), 4);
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
