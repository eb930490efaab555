/*
 * Tests clsToolTip on a form of a push button, a check box and a label. They check that nothing
 * takes effect before Create, and how tools are registered and how their texts are set, prefixed
 * with a header and removed. They also check how width, margins and delays read back, and that
 * hovering a tool puts Qt's tooltip up with its line breaks and wrapping width. Form builds the
 * widgets, SetUp gives the tip a page's settings, Hover sends the enter event that brings the tip
 * up, and TipLabel finds the window that shows it.
 */
#include "shell/clsToolTip.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zr4;

namespace {

// A form as the pages set it up: tooltip window created, 240 pixels, no delay, blank header off.
struct Form {
    // The layout makes the three controls children of widget, so they are destroyed with it; the
    // widget is shown so that enter events on the controls can bring a tip up.
    Form() {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(button);
        layout->addWidget(check);
        layout->addWidget(label);
        widget.show();
    }
    // ASSERT_TRUE in a void helper only leaves SetUp on failure; the calling test goes on with an
    // uncreated tip.
    void SetUp(clsToolTip& tip) {
        ASSERT_TRUE(tip.Create(&widget));
        tip.MaxTipWidth(240);
        tip.DelayTime(clsToolTip::DelayAutomatic, 0);
        tip.ToolTipHeader(" ");
        // Comes after the header, since setting a header turns showing it on, as
        // ToolTextSetsReplacesAndRemoves checks.
        tip.ToolTipHeaderShow(false);
    }
    QWidget widget;
    QPushButton* button = new QPushButton("Apply");
    QCheckBox* check = new QCheckBox("Invert");
    QLabel* label = new QLabel("Polarity:");
};

void Hover(QWidget* w) {
    // The same point, 2 pixels in from the control's corner, in control, window and screen
    // coordinates; sendEvent delivers it at once, so with no delay the tip is up when Hover
    // returns.
    QEnterEvent enter(QPointF(2, 2), w->mapTo(w->window(), QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

// Returns the visible top-level named qtooltip_label, the window the tests take for Qt's tooltip,
// or null when none shows.
QWidget* TipLabel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "qtooltip_label" && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

TEST(ToolTip, EveryMemberWaitsForCreate) {
    Form f;
    clsToolTip tip;
    EXPECT_FALSE(tip.AddTool(f.button, "text"));
    EXPECT_EQ(tip.ToolCount(), 0);
    tip.ToolText(f.button, "text");
    EXPECT_EQ(tip.ToolText(f.button), "");
    tip.MaxTipWidth(240);
    EXPECT_EQ(tip.MaxTipWidth(), 0);
    tip.DelayTime(3, 500);
    EXPECT_EQ(tip.DelayTime(3), 0);
    EXPECT_FALSE(tip.HasToolTip(f.button));
    EXPECT_FALSE(tip.RemoveTool(f.button));
    EXPECT_EQ(tip.hWnd(), 0u);
    EXPECT_TRUE(tip.Create(&f.widget));
    EXPECT_TRUE(tip.Create(&f.widget)) << "a second Create keeps the window";
    EXPECT_NE(tip.ToolTipHandle(), 0u);
}

TEST(ToolTip, ToolsAreRegisteredOnceAndLabelsAreRefused) {
    Form f;
    clsToolTip tip;
    f.SetUp(tip);
    EXPECT_TRUE(tip.AddTool(f.button));
    EXPECT_FALSE(tip.AddTool(f.button, "again"));
    EXPECT_FALSE(tip.AddTool(f.label));
    EXPECT_FALSE(clsToolTip::fIsWindow(f.label));
    EXPECT_FALSE(clsToolTip::fIsWindow(nullptr));
    EXPECT_TRUE(tip.AddTool(f.check, "Inverts the sync."));
    EXPECT_EQ(tip.ToolCount(), 2);
    // A tool added without text is registered with an empty one.
    EXPECT_EQ(tip.ToolText(f.button), "");
    EXPECT_EQ(tip.ToolText(f.check), "Inverts the sync.");
    EXPECT_TRUE(tip.HasToolTip(f.check));
    delete f.check;
    EXPECT_EQ(tip.ToolCount(), 1) << "a control that has gone is no tool";
}

TEST(ToolTip, ToolTextSetsReplacesAndRemoves) {
    Form f;
    clsToolTip tip;
    f.SetUp(tip);
    tip.AddTool(f.button);
    tip.ToolText(f.button, "Sends the settings.\r\nSave keeps them.");
    EXPECT_EQ(tip.ToolText(f.button), "Sends the settings.\r\nSave keeps them.");
    tip.ToolText(f.check, "never registered");
    EXPECT_EQ(tip.ToolText(f.check), "");
    EXPECT_FALSE(tip.HasToolTip(f.check));

    tip.ToolTipHeader("Apply");
    EXPECT_TRUE(tip.ToolTipHeaderShow());
    tip.ToolText(f.button, "Sends the settings.");
    // A shown header goes before the text, joined by CRLF.
    EXPECT_EQ(tip.ToolText(f.button), "Apply\r\nSends the settings.");

    // Empty text removes the tool altogether, dropping the count from 1 to 0.
    tip.ToolText(f.button, "");
    EXPECT_FALSE(tip.HasToolTip(f.button));
    EXPECT_EQ(tip.ToolCount(), 0);
}

TEST(ToolTip, WidthMarginsAndDelays) {
    Form f;
    clsToolTip tip;
    f.SetUp(tip);
    EXPECT_EQ(tip.MaxTipWidth(), 240);
    tip.MaxTipWidth(0);
    // Zero or a negative width reads back as 65535, which DisplayText treats as no wrapping limit.
    EXPECT_EQ(tip.MaxTipWidth(), 65535);
    tip.MaxTipWidth(-5);
    EXPECT_EQ(tip.MaxTipWidth(), 65535);
    tip.Margin(1, 4);
    EXPECT_EQ(tip.Margin(1), 4);
    tip.Margin(7, 9);
    EXPECT_EQ(tip.Margin(7), 0);
    tip.DelayTime(7, 300); // kinds are masked with 3
    // 7 & 3 = 3, so the value lands on DelayInitial.
    EXPECT_EQ(tip.DelayTime(clsToolTip::DelayInitial), 300);
}

TEST(ToolTip, TheTipShowsAtOnceWithItsLineBreaksAndWrapsAtTheMaximumWidth) {
    Form f;
    clsToolTip tip;
    f.SetUp(tip);
    tip.AddTool(f.button);
    tip.ToolText(f.button, "First line\r\nSecond line");
    Hover(f.button);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), tip.DisplayText("First line\r\nSecond line"));
    EXPECT_TRUE(QToolTip::text().contains("First line<br>Second line"));

    // Sixty copies make 300 characters, far wider than 240 pixels, so the label has to wrap.
    const QString longText = QString("word ").repeated(60);
    tip.ToolText(f.button, longText);
    Hover(f.button);
    QWidget* label = TipLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->width(), 240 + 2 * 12) << "frame and margins around 240 pixels of text";

    tip.MaxTipWidth(0);
    EXPECT_FALSE(tip.DisplayText(longText).contains("width=")) << "no limit: no wrapping width";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.button, &leave);
    // qWaitFor keeps the event loop running for up to 5000 ms until the tip has gone.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

TEST(ToolTip, PageSetUpRegistersTheListedControlsOnly) {
    Form f;
    clsToolTip tip;
    const QList<QWidget*> controls{f.button, f.check};
    // SetUpForPage creates the window, applies the same settings as Form::SetUp and registers the
    // listed controls; the label is not listed.
    tip.SetUpForPage(&f.widget, controls);
    EXPECT_NE(tip.hWnd(), 0u);
    EXPECT_EQ(tip.MaxTipWidth(), 240);
    EXPECT_EQ(tip.DelayTime(clsToolTip::DelayAutomatic), 0);
    EXPECT_EQ(tip.ToolTipHeader(), " ");
    EXPECT_FALSE(tip.ToolTipHeaderShow());
    EXPECT_EQ(tip.ToolCount(), 2);
    EXPECT_TRUE(tip.HasToolTip(f.check));
    EXPECT_FALSE(tip.HasToolTip(f.label));
}
