/*
 * Tests the analog and digital input-timing measurement dialogs, and the Fix dialog that rescales
 * analog measurements, against a simulated board. Most tests open a connection window through the
 * fixture, script the board's MEAS2 reply with Measures, click dialog buttons, then check the
 * displays, the module properties of the current input, the lines the board received and the
 * message boxes raised. Measured returns an analog dialog that has already measured once and has a
 * cleared transcript, so the caller's next cmdApply press is a second press: it stores and applies
 * the timing, then measures again. FixDialogTest instead fills the displays by hand on an
 * unconnected window and drives frmFix's rescaling on them.
 */
#include "InputPagesFixture.h"

#include "pages/input/MeasurementDialogs.h"
#include "pages/input/frmDVIVideoMeasurements.h"
#include "pages/input/frmFix.h"
#include "pages/input/frmMeasurements.h"
#include "platform/BusyPointer.h"
#include "platform/InstrumentControls.h"
#include "support/QueuedInput.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleHints>
#include <QTest>
#include <algorithm>

using namespace zr4;
using namespace zr4::test;

namespace {

// Interlaced 1080-line video measured field by field.
const std::string kInterlaced = "562 5 1 29.63 2.2 1 59.94 74.25 540 20 1920 192 2200 1";
// VGA, progressive.
const std::string kVga = "525 2 0 31.78 3.81 0 59.94 25.175 480 35 640 144 800 0";

// Adds scripting of the board's measurement reply to the board-window fixture.
class MeasureDialogTest : public AdjustAndMeasureTest {
  protected:
    void Measures(const std::string& reply) {
        // The reply stays on the board until changed, so later presses in the same test measure
        // the same line.
        SetBoard([&](zr4sim::Board& b) { b.meas2 = reply; });
    }
    // The analog dialog after one measurement of `reply`.
    std::unique_ptr<frmMeasurements> Measured(const std::string& reply) {
        // Script the reply before building the dialog, because its first press asks the board at
        // once.
        Measures(reply);
        auto d = std::make_unique<frmMeasurements>();
        // A first press only sends "ZR4 MEAS2?" and fills the displays; nothing is applied.
        d->cmdApply->click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        // Cleared so that Wire() in the caller shows only what later presses send.
        sim->ClearTranscript();
        return d;
    }
};

TEST_F(MeasureDialogTest, FactoryOpensTheDialogOfTheSource) {
    // No connection is needed: the factory only builds a dialog, and the title tells which one it
    // chose.
    OpenBoardWindow(false);
    EXPECT_EQ(CreateMeasurementDialog(true)->windowTitle(), "Input Timing Sanity Check (Analog RGB)");
    EXPECT_EQ(CreateMeasurementDialog(false)->windowTitle(), "Input Timing Sanity Check  (TMDS & Video)");
}

TEST_F(MeasureDialogTest, AnalogFirstMeasureOnlyAsksAndShowsFramesOfAnInterlacedInput) {
    OpenBoardWindow();
    M().InputADCSync(0, "DSS");
    // Set beforehand so the next lines can show that building the dialog clears it.
    M().UseMeasuredValues(true);
    Measures(kInterlaced);
    frmMeasurements d;
    EXPECT_FALSE(M().UseMeasuredValues());
    // Before any measurement, the programmed total shows the stored timing's value.
    EXPECT_EQ(d.cwnProgrammedHorizontalTotal->Value(), 800); // the input timing's, from the file
    // Fix and Use stay disabled until a measurement has filled the displays.
    EXPECT_FALSE(d.cmdFixH->isEnabled());
    EXPECT_FALSE(d.cmdUse->isEnabled());

    d.cmdApply->click();
    EXPECT_EQ(Wire(), std::vector<std::string>{"ZR4 MEAS2?"});
    EXPECT_EQ(d.lblScanType->text(), "Interlaced");
    // Frames, not fields: 2 x 562 = 1124 lines, and the frame rate is 59.94 / 2 = 29.97.
    EXPECT_EQ(d.cwnVerticalTotal->Value(), 1124);
    EXPECT_EQ(d.cwnVerticalActive->Value(), 1080);
    EXPECT_EQ(d.cwnVerticalActiveStart->Value(), 20);
    EXPECT_DOUBLE_EQ(d.cwnFrameRate->Value(), 29.97);
    // With separate sync (DSS) the width cannot be edited and shows the measured 5.
    EXPECT_FALSE(d.cwnVerticalSyncPulseWidthAdj->isEnabled());
    EXPECT_EQ(d.cwnVerticalSyncPulseWidthAdj->Value(), 5);
    EXPECT_EQ(d.cwnVerticalTotalAdj->Value(), 1124);
    // The adjusted rate follows the line time and the adjusted total: 1e6 / (29.63 x 1124) is
    // about 30.03.
    EXPECT_DOUBLE_EQ(d.cwnFrameRateAdj->Value(), 1000000.0 / (29.63 * 1124));
    EXPECT_EQ(d.lblVerticalSyncPolarity->text(), "Positive");
    EXPECT_EQ(d.lblHorizontalSyncPolarity->text(), "Positive");
    EXPECT_EQ(d.cwnProgrammedHorizontalTotal->Value(), 2200);
    EXPECT_EQ(d.cwnHorizontalSyncPulseWidthPixels->Value(), 163); // 74.25 MHz x 2.2 us
    // The horizontal active display is marked with the measured colour.
    EXPECT_EQ(measure::BackColour(d.cwnHorizontalActive), measure::MeasuredColour());
    EXPECT_TRUE(d.cmdFixH->isEnabled());
    EXPECT_TRUE(d.cmdUse->isEnabled());

    // Use accepts the dialog and writes the measurement into input 0's properties.
    d.cmdUse->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(M().UseMeasuredValues());
    EXPECT_EQ(M().InputVTotal(0), "1124");
    EXPECT_EQ(M().InputVActive(0), "1080");
    EXPECT_EQ(M().InputVPulseWidth(0), "5");
    // The field's back porch, 20 - 5 - 1 = 14, goes to both fields, with no odd offset.
    EXPECT_EQ(M().InputVBackPorchOdd(0), "14");
    EXPECT_EQ(M().InputVBackPorchEven(0), "14");
    EXPECT_EQ(M().InputOddOffset(0), "0");
    // An interlaced measurement stores the INT_STATIC type.
    EXPECT_EQ(M().InputType(0), "INT_STATIC");
    EXPECT_EQ(M().InputHTotal(0), "2200");
    EXPECT_EQ(M().InputHPulseWidth(0), "163");
    // 28 matches the horizontal rule 192 - 163 - 1, the same as the vertical one.
    EXPECT_EQ(M().InputHBackPorch(0), "28");
    EXPECT_EQ(M().InputLineTime(0), "29.63");
    EXPECT_EQ(M().InputPixelClock(0), "74.25");
    EXPECT_EQ(M().InputVPolarity(0), "1");
    // The adjustments go back to their starting values.
    EXPECT_EQ(
        (std::vector<std::string>{M().AdjHAlign(0), M().AdjVAlign(0), M().AdjVSize(0), M().AdjADCPhase(0)}),
        (std::vector<std::string>{"0", "0", "1", "0"}));
}

TEST_F(MeasureDialogTest, SecondApplyAndMeasureStoresAppliesThenMeasures) {
    OpenBoardWindow();
    // Marked as synced so the test can see the Apply clear it.
    w->SyncedWithBox(0, true);
    auto d = Measured(kVga);
    d->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    const auto wire = Wire();
    ASSERT_GE(wire.size(), 4u);
    // The board's table is read before anything goes into it.
    EXPECT_EQ(wire.front(), "ZR4 Status?");
    EXPECT_EQ(wire.size() > 1 ? wire[1] : std::string(), "ZR4 EXT");
    // The timing line carries the measured VGA values.
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 ICA=640 800 144 96 31.78 480 525 35 2 0 0 ADC"),
              wire.end());
    // The sequence ends with the Apply, a status read and a fresh measurement.
    EXPECT_EQ((std::vector<std::string>(wire.end() - 3, wire.end())),
              (std::vector<std::string>{"ZR4 Apply", "ZR4 Status?", "ZR4 MEAS2?"}));
    // Storing a new timing leaves the window no longer synced with the board.
    EXPECT_FALSE(w->SyncedWithBox(0));
    // 35 - 2 - 1 = 32, the same back-porch rule as for interlaced input.
    EXPECT_EQ(M().InputVBackPorchOdd(0), "32");
    EXPECT_EQ(M().InputType(0), "PROG");
}

// The second press of a double click on a measure button, and every repeat of the space bar held
// on it, belong to the first press: the board is asked once, and the analog dialog's first
// measurement is not applied to the board by the gesture that made it. A click after the
// platform's double-click interval is a click of its own: the analog dialog then applies what it
// measured and measures again.
TEST_F(MeasureDialogTest, ADoubleClickOrAHeldKeyOnAMeasureButtonMeasuresOnce) {
    OpenBoardWindow();
    w->SyncedWithBox(0, true);
    Measures(kVga);
    using Repeats = PendingClick::Repeats;
    // Used at the end to space two clicks just beyond a double click.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // The two held-space variants cover auto-repeat sent as flagged repeats and as separate
    // release and press pairs.
    const std::vector<std::pair<const char*, std::function<void(const PendingClick&, ulong)>>> gestures = {
        {"double click, 150 ms",
         [](const PendingClick& b, ulong t) {
             b.Click(t);
             b.Click(t + 150);
         }},
        {"double click, 250 ms",
         [](const PendingClick& b, ulong t) {
             b.Click(t);
             b.Click(t + 250);
         }},
        {"triple click",
         [](const PendingClick& b, ulong t) {
             b.Click(t);
             b.Click(t + 200);
             b.Click(t + 400);
         }},
        {"held space, flagged repeats",
         [](const PendingClick& b, ulong t) { b.HoldSpace(t, 5, Repeats::Flagged); }},
        {"held space, unflagged release and press pairs",
         [](const PendingClick& b, ulong t) { b.HoldSpace(t, 5, Repeats::UnflaggedPairs); }},
    };
    // Event times start high and jump by 10000 ms per gesture, so no gesture lies within the
    // double-click interval of the one before.
    ulong time = 900000;
    for (const bool analog : {true, false}) {
        for (const auto& [name, give] : gestures) {
            SCOPED_TRACE(std::string(analog ? "analog: " : "digital: ") + name);
            time += 10000;
            std::unique_ptr<QDialog> d = CreateMeasurementDialog(analog);
            d->show();
            // Input events only reach the button once the dialog is shown on screen.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
            QPushButton* measure = analog ? static_cast<frmMeasurements*>(d.get())->cmdApply
                                          : static_cast<frmDVIVideoMeasurements*>(d.get())->cmdApply;
            // Focus is needed for the space-bar gestures to reach the button.
            measure->setFocus();
            sim->ClearTranscript();
            give(PendingClick(measure), time);
            // Delivers the queued press and release events.
            RunTheEventLoop();
            // Exactly one query: the repeated presses neither measured again nor applied.
            EXPECT_EQ(Wire(), std::vector<std::string>{"ZR4 MEAS2?"});
            EXPECT_EQ(h.dialogs.Messages(), QStringList{});
            // Still synced, which shows that no Apply ran.
            EXPECT_TRUE(w->SyncedWithBox(0));
        }
    }

    auto d = std::make_unique<frmMeasurements>();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    sim->ClearTranscript();
    const PendingClick measure(d->cmdApply);
    measure.Click(time + 10000);
    // Interval + 100 ms after the first, so this press is a second click of its own.
    measure.Click(time + 10000 + ulong(interval) + 100);
    RunTheEventLoop();
    const auto wire = Wire();
    // One measurement, then the status read and EXT of the Apply, then the closing three lines.
    ASSERT_GE(wire.size(), 6u);
    EXPECT_EQ(wire[0], "ZR4 MEAS2?");
    // One Apply: the board's table read, then the lines.
    EXPECT_EQ(wire[1], "ZR4 Status?");
    EXPECT_EQ(wire[2], "ZR4 EXT");
    EXPECT_EQ((std::vector<std::string>(wire.end() - 3, wire.end())),
              (std::vector<std::string>{"ZR4 Apply", "ZR4 Status?", "ZR4 MEAS2?"}));
}

TEST_F(MeasureDialogTest, InvalidMeasuredTimingIsShownAndNothingIsSent) {
    OpenBoardWindow();
    // Same as VGA but with 600 where the VGA reply has 480.
    auto d = Measured("525 2 0 31.78 3.81 0 59.94 25.175 600 35 640 144 800 0");
    // Queues the answer to the error box the press raises.
    h.dialogs.Answer(MsgAnswer::OK);
    d->cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("The following errors were found:\r\n"));
    // Nothing reaches the board, not even a fresh measurement.
    EXPECT_EQ(Wire(), std::vector<std::string>{});
    EXPECT_EQ(M().InputVActive(0), "600");
}

TEST_F(MeasureDialogTest, CompositeSyncLetsTheUserEnterTheVerticalSyncWidth) {
    OpenBoardWindow();
    // With composite sync (DCS) the user may type the vertical sync width.
    M().InputADCSync(0, "DCS");
    auto d = Measured("525 1 0 31.78 3.81 0 59.94 25.175 480 35 640 144 800 0");
    EXPECT_TRUE(d->cwnVerticalSyncPulseWidthAdj->isEnabled());
    EXPECT_EQ(d->cwnVerticalTotalAdj->Value(), 525);
    // Typing 5 raises the adjusted total from 525 to 530.
    d->cwnVerticalSyncPulseWidthAdj->SetValue(5);
    EXPECT_EQ(d->cwnVerticalTotalAdj->Value(), 530);
    EXPECT_DOUBLE_EQ(d->cwnFrameRateAdj->Value(), 1000000.0 / (31.78 * 530));

    M().InputADCSync(0, "DSS");
    // With DSS the edit is disabled and shows the width the reply gave, here 0.
    auto dss = Measured("525 0 0 31.78 3.81 0 59.94 25.175 480 35 640 144 800 0");
    EXPECT_FALSE(dss->cwnVerticalSyncPulseWidthAdj->isEnabled());
    EXPECT_EQ(dss->cwnVerticalSyncPulseWidthAdj->Value(), 0);
    EXPECT_EQ(dss->cwnVerticalTotalAdj->Value(), 525);
}

TEST_F(MeasureDialogTest, UseStoresTheBackPorchFromTheAdjustedSyncWidth) {
    OpenBoardWindow();
    M().InputADCSync(0, "ACS");
    // A reply one field shorter than kVga measures no scan type, so the label stays empty.
    auto d = Measured("525 1 0 31.78 3.81 0 59.94 25.175 480 35 640 144 800");
    EXPECT_EQ(d->lblScanType->text(), "");
    // The stored total is 525 + 2 = 527 and the back porch 35 - 2 - 1 = 32.
    d->cwnVerticalSyncPulseWidthAdj->SetValue(2);
    // Set after measuring, to show that Use keeps it when no scan type was measured.
    M().InputType(0, "INT");
    d->cmdUse->click();
    EXPECT_EQ(M().InputVBackPorchOdd(0), "32");
    EXPECT_EQ(M().InputVBackPorchEven(0), "32");
    EXPECT_EQ(M().InputOddOffset(0), "0");
    EXPECT_EQ(M().InputVTotal(0), "527");
    EXPECT_EQ(M().InputType(0), "INT"); // no scan type measured
}

TEST_F(MeasureDialogTest, SyncWidthInPixelsRoundsHalvesToEven) {
    OpenBoardWindow();
    struct Case {
        std::string reply;
        double pixels;
    };
    // 3.81 us x 25.175 MHz = 95.9 gives 96; 2.5 x 1 = 2.5 gives 2 and 3.5 x 1 gives 4, each half
    // going to the even neighbour.
    for (const Case& c : {Case{kVga, 96}, Case{"525 2 0 31.78 2.5 0 59.94 1 480 35 640 144 800 0", 2},
                          Case{"525 2 0 31.78 3.5 0 59.94 1 480 35 640 144 800 0", 4}}) {
        auto d = Measured(c.reply);
        EXPECT_EQ(d->cwnHorizontalSyncPulseWidthPixels->Value(), c.pixels) << c.reply;
    }
}

TEST_F(MeasureDialogTest, FailedRepliesShowTheErrorAndKeepTheDisplays) {
    OpenBoardWindow();
    // With "+I" in the frame-rate place the measurement raises no box and the frame rate shows 0.
    auto d = Measured("525 2 0 31.78 3.81 0 +I 25.175 480 35 640 144 800 0");
    EXPECT_EQ(d->cwnFrameRate->Value(), 0);
    struct Case {
        std::string reply;
        QString message;
    };
    const Case cases[] = {
        {"525 2 0 31.78 3.81 0 59.94 25.175 480 35 640 144",
         "Invalide Line:  ZR4 MEAS2=525 2 0 31.78 3.81 0 59.94 25.175 480 35 640 144\r\n\r\nError Number:  0x80040004"},
        {"600 2 0 31.78 3.81 0 +i 25.175 480 35 640 144 800 0", "Type mismatch\r\n\r\nError Number:  0xD"},
    };
    // For each case: script the reply, drop earlier boxes, queue an OK answer, press.
    for (const Case& c : cases) {
        Measures(c.reply);
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        d->cmdApply->click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{c.message});
    }
    EXPECT_EQ(d->cwnVerticalTotal->Value(), 600); // written before the field that failed
    EXPECT_EQ(d->cwnHorizontalActive->Value(), 640);
    // The busy pointer is not left on after the failures.
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(MeasureDialogTest, CloseLeavesTheInputTimingAlone) {
    OpenBoardWindow();
    auto d = Measured(kVga);
    const std::string total = M().InputVTotal(0);
    // Close rejects the dialog, leaves Use cleared and keeps the stored timing.
    d->cmdClose->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_FALSE(M().UseMeasuredValues());
    EXPECT_EQ(M().InputVTotal(0), total);
}

// The board samples its 1280 x 1024 source at the total it was programmed with: measured with
// an XGA total the horizontal values are off; a Fix with the known total and "Apply and Measure"
// program the right total, and the next measurement shows the source as it is.
TEST_F(MeasureDialogTest, MeasureAndFixConvergeOnTheSourcesTotal) {
    OpenBoardWindow();
    w->SyncedWithBox(0, true);
    SetBoard([](zr4sim::Board& b) {
        // Programs the board directly with the XGA timing line, as if an earlier Apply had sent
        // it.
        EXPECT_FALSE(b.Handle("ZR4 ICA=1024 1344 297 136 20.677 768 806 36 6 0 0 ADC").error);
    });
    frmMeasurements d;
    // A first press, which only measures.
    d.cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages(), QStringList{});
    EXPECT_EQ(d.cwnProgrammedHorizontalTotal->Value(), 1344);
    // Sampled at total 1344, the 1280-pixel source reads as 1019 active pixels.
    EXPECT_EQ(d.cwnHorizontalActive->Value(), 1019);
    EXPECT_EQ(d.cwnHorizontalActiveStart->Value(), 287);
    EXPECT_NEAR(d.cwnPixelClockFrequency->Value(), 85.9905, 0.0001);

    {
        // Scoped so that the Fix dialog is gone before the next Apply.
        frmFix fix(&d);
        fix.Option1[0]->click();
        fix.cwnHorizontalTotal->SetValue(1688);
        fix.cmdOk->click();
    }
    // 1019 x 1688 / 1344 = 1279.8 gives 1280.
    EXPECT_EQ(d.cwnHorizontalActive->Value(), 1280);
    // The second press stores the fixed values, applies them and measures again.
    d.cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages(), QStringList{});
    const auto wire = Wire();
    EXPECT_TRUE(std::any_of(wire.begin(), wire.end(),
                            [](const std::string& l) { return l.rfind("ZR4 ICA=1280 1688 ", 0) == 0; }));
    EXPECT_EQ(d.cwnProgrammedHorizontalTotal->Value(), 1688);
    EXPECT_EQ(d.cwnHorizontalActive->Value(), 1280);
    // Measured at the right total, the source shows its true start and a 108 MHz clock.
    EXPECT_EQ(d.cwnHorizontalActiveStart->Value(), 361);
    EXPECT_DOUBLE_EQ(d.cwnPixelClockFrequency->Value(), 108);
}

// ---------------------------------------------------------------------------------------------

class FixDialogTest : public MeasureDialogTest {
  protected:
    // Held here so TearDown can destroy it before the fixture.
    std::unique_ptr<frmMeasurements> d;
    void SetUp() override {
        MeasureDialogTest::SetUp();
        // No connection is needed: the Fix dialog only rescales displays.
        OpenBoardWindow(false);
        d = std::make_unique<frmMeasurements>();
        // Chosen so that a known total of 2200 scales everything by 2200 / 1760 = 1.25.
        d->cwnProgrammedHorizontalTotal->SetValue(1760);
        d->cwnHorizontalPeriod->SetValue(14.81);
        d->cwnHorizontalSyncPulseWidth->SetValue(0.59);
        d->cwnHorizontalActive->SetValue(1536);
        d->cwnHorizontalActiveStart->SetValue(154);
        d->cwnPixelClockFrequency->SetValue(118.84);
    }
    void TearDown() override {
        d.reset(); // before the main window, its parent, goes
        MeasureDialogTest::TearDown();
    }
};

TEST_F(FixDialogTest, OpensOnTheKnownHorizontalActive) {
    frmFix fix(d.get());
    EXPECT_EQ(fix.windowTitle(), "Fix Measurements");
    // The dialog opens on the known horizontal active option, with its edit visible.
    EXPECT_TRUE(fix.Option1[2]->isChecked());
    EXPECT_TRUE(fix.cwnHorizontalActive->isVisibleTo(&fix));
    EXPECT_FALSE(fix.cwnHorizontalTotal->isVisibleTo(&fix));
    EXPECT_EQ(fix.cwnHorizontalActive->Value(), 1536);
    EXPECT_EQ(fix.cwnHorizontalTotal->Value(), 1760);
    EXPECT_EQ(
        fix.Label1->text(),
        "If you know the correct value for one of these parameters then you may enter it here.\r\n\r\nThe Horizontal Total and the measurements that depend on it will be adjusted according to the adjustment made to this parameter.\r\n\r\nPress OK to adjust the measurements based on this known value.");
    // Choosing another option swaps which edit is visible.
    fix.Option1[1]->click();
    EXPECT_TRUE(fix.cwnPixelClockFrequency->isVisibleTo(&fix));
    EXPECT_FALSE(fix.cwnHorizontalActive->isVisibleTo(&fix));
    // Closing without OK changes no display and marks none as fixed.
    fix.close();
    EXPECT_EQ(d->cwnProgrammedHorizontalTotal->Value(), 1760);
    EXPECT_NE(measure::BackColour(d->cwnHorizontalActive), measure::FixedColour());
}

// The dialog has no default button: Return in the known-value edit takes the typed value, and only
// OK rescales.
TEST_F(FixDialogTest, ReturnInTheKnownValueTakesItAndPressesNoButton) {
    frmFix fix(d.get());
    fix.show();
    // With no default button, Return cannot press OK.
    EXPECT_FALSE(fix.cmdOk->isDefault());
    EXPECT_FALSE(fix.cmdOk->autoDefault());
    fix.cwnHorizontalActive->setFocus();
    fix.cwnHorizontalActive->Editor()->setText("1920");
    QTest::keyClick(fix.cwnHorizontalActive, Qt::Key_Return);
    // Return commits the typed text as the edit's value.
    EXPECT_EQ(fix.cwnHorizontalActive->Value(), 1920);
    EXPECT_TRUE(fix.isVisible());
    // A result of 0 means the dialog has not been finished.
    EXPECT_EQ(fix.result(), 0);
    EXPECT_EQ(d->cwnHorizontalActive->Value(), 1536) << "nothing rescaled";
    EXPECT_EQ(d->cwnProgrammedHorizontalTotal->Value(), 1760);
    fix.cmdOk->click();
    EXPECT_EQ(d->cwnHorizontalActive->Value(), 1920);
    // 1760 x 1920 / 1536 = 2200.
    EXPECT_EQ(d->cwnProgrammedHorizontalTotal->Value(), 2200);
}

TEST_F(FixDialogTest, KnownHorizontalTotal) {
    frmFix fix(d.get());
    // Option 0 is the known horizontal total.
    fix.Option1[0]->click();
    fix.cwnHorizontalTotal->SetValue(2200);
    fix.cmdOk->click();
    EXPECT_EQ(fix.result(), QDialog::Accepted);
    EXPECT_EQ(d->cwnProgrammedHorizontalTotal->Value(), 2200);
    // The clock becomes the new total divided by the period, 2200 / 14.81.
    EXPECT_DOUBLE_EQ(d->cwnPixelClockFrequency->Value(), 2200 / 14.81);
    // 0.59 us x 148.55 MHz = 87.6 gives 88.
    EXPECT_EQ(d->cwnHorizontalSyncPulseWidthPixels->Value(), 88);
    // 1536 x 1.25 = 1920.
    EXPECT_EQ(d->cwnHorizontalActive->Value(), 1920);
    EXPECT_EQ(d->cwnHorizontalActiveStart->Value(), 192); // 192.5 goes to the even neighbour
    // Every rescaled display is marked with the fixed colour.
    for (CWNumEdit* e :
         {d->cwnProgrammedHorizontalTotal, d->cwnPixelClockFrequency, d->cwnHorizontalSyncPulseWidthPixels,
          d->cwnHorizontalActive, d->cwnHorizontalActiveStart})
        EXPECT_EQ(measure::BackColour(e), measure::FixedColour());
}

TEST_F(FixDialogTest, KnownPixelClock) {
    frmFix fix(d.get());
    // Option 1 is the known pixel clock.
    fix.Option1[1]->click();
    fix.cwnPixelClockFrequency->SetValue(148.5);
    fix.cmdOk->click();
    EXPECT_EQ(d->cwnPixelClockFrequency->Value(), 148.5);
    // 148.5 x 14.81 = 2199.3 gives a total of 2199.
    EXPECT_EQ(d->cwnProgrammedHorizontalTotal->Value(), 2199);
    EXPECT_EQ(d->cwnHorizontalSyncPulseWidthPixels->Value(), 88); // 87.615
    EXPECT_EQ(d->cwnHorizontalActive->Value(), 1919);             // 1536 x 2199 / 1760
    EXPECT_EQ(d->cwnHorizontalActiveStart->Value(), 192);
}

TEST_F(FixDialogTest, KnownHorizontalActiveEqualToTheShownOneRecomputesTheClock) {
    frmFix fix(d.get());
    // OK on the unchanged active width 1536 keeps the total and start and recomputes the clock,
    // 1760 / 14.81.
    fix.cmdOk->click();
    EXPECT_EQ(d->cwnProgrammedHorizontalTotal->Value(), 1760);
    EXPECT_EQ(d->cwnHorizontalActiveStart->Value(), 154);
    EXPECT_DOUBLE_EQ(d->cwnPixelClockFrequency->Value(), 1760 / 14.81);
}

TEST_F(FixDialogTest, ZeroDivisorShowsTheErrorAndKeepsTheDialogOpen) {
    // A zero total makes the rescale divide by zero.
    d->cwnProgrammedHorizontalTotal->SetValue(0);
    frmFix fix(d.get());
    fix.Option1[0]->click();
    fix.cwnHorizontalTotal->SetValue(2200);
    h.dialogs.Answer(MsgAnswer::OK);
    fix.cmdOk->click();
    // The error box appears, the dialog is not accepted and the total stays 0.
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Division by zero\r\n\r\nError Number:  0xB"});
    EXPECT_NE(fix.result(), QDialog::Accepted);
    EXPECT_EQ(d->cwnProgrammedHorizontalTotal->Value(), 0);
}

// ---------------------------------------------------------------------------------------------

TEST_F(MeasureDialogTest, DigitalMeasureShowsFramesAndUseCarriesTheFieldStart) {
    OpenBoardWindow();
    // A DVI source is measured through the digital dialog.
    M().InputSource(0, "DVI");
    Measures(kInterlaced);
    frmDVIVideoMeasurements d;
    EXPECT_FALSE(d.cmdUse->isEnabled());
    d.cmdApply->click();
    EXPECT_EQ(Wire(), std::vector<std::string>{"ZR4 MEAS2?"});
    EXPECT_EQ(d.cwnVerticalTotal->Value(), 1124);
    EXPECT_EQ(d.cwnVerticalActive->Value(), 1080);
    // The digital dialog shows the frame start, twice the field start of 20.
    EXPECT_EQ(d.cwnVerticalActiveStart->Value(), 40);
    EXPECT_DOUBLE_EQ(d.cwnFrameRate->Value(), 29.97);
    EXPECT_TRUE(d.cmdUse->isEnabled());
    d.cmdUse->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(M().UseMeasuredValues());
    EXPECT_EQ(M().InputVTotal(0), "1124");
    // The capture line carries the measured field start, 20, not the frame start shown: the back
    // porch is the field's, 20 - 5 - 1, as the analog dialog stores it.
    EXPECT_EQ(M().InputVBackPorchOdd(0), "14");
    EXPECT_EQ(M().InputType(0), "INT_STATIC");
    EXPECT_EQ(M().InputHBackPorch(0), "28");
    EXPECT_EQ(M().InputHPulseWidth(0), "163");
    // Use leaves the source as it was.
    EXPECT_EQ(M().InputSource(0), "DVI");
}

TEST_F(MeasureDialogTest, DigitalUseWithoutAScanTypeKeepsTheInputType) {
    OpenBoardWindow();
    M().InputType(0, "INT");
    M().InputPixelClock(0, "65");
    // This reply has no scan-type field.
    Measures("525 2 0 31.78 3.81 0 59.94 25.175 480 35 640 144 800");
    frmDVIVideoMeasurements d;
    d.cmdApply->click();
    EXPECT_EQ(d.lblScanType->text(), "");
    d.cmdUse->click();
    EXPECT_EQ(M().InputType(0), "INT");
    EXPECT_EQ(M().InputVTotal(0), "525");
    // The measured clock goes with the measured line time; an earlier timing's clock would not.
    EXPECT_EQ(M().InputPixelClock(0), "25.175");
}

TEST_F(MeasureDialogTest, InputBMeasurementsBelongToInputB) {
    OpenBoardWindow();
    // Makes input B, index 1, the current input.
    ProgramState().CurrentInput = 1;
    M().InputSource(1, "DVI");
    const std::string totalA = M().InputVTotal(0);
    const std::string clockA = M().InputPixelClock(0);
    Measures(kInterlaced);
    frmDVIVideoMeasurements d;
    d.cmdApply->click();
    // The raw field total is kept per input.
    EXPECT_EQ(M().MeasVTotal(1), "562");
    d.cmdUse->click();
    EXPECT_EQ(M().InputVTotal(1), "1124");
    EXPECT_EQ(M().InputType(1), "INT_STATIC");
    EXPECT_EQ(M().InputPixelClock(1), "74.25");
    // Input A's timing is untouched.
    EXPECT_EQ(M().InputVTotal(0), totalA);
    EXPECT_EQ(M().InputPixelClock(0), clockA);
}

} // namespace

namespace {

TEST_F(MeasureDialogTest, MeasurementFollowsAFailedApply) {
    OpenBoardWindow();
    auto d = Measured(kVga);
    // An invalid output makes the Apply fail with a problem box.
    M().OutputContentValid(0, false);
    h.dialogs.Answer(MsgAnswer::OK);
    d->cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("There is a problem with the "));
    // The failed Apply sends nothing to the board, but the measurement still follows it.
    EXPECT_EQ(Wire(), std::vector<std::string>{"ZR4 MEAS2?"});
    EXPECT_FALSE(w->SyncedWithBox(0));
}

TEST_F(MeasureDialogTest, ALineLostDuringTheApplyEndsWithOneBoxAndMeasuresNothing) {
    OpenBoardWindow();
    auto d = Measured(kVga);
    // The simulated link closes partway through its reply to the Apply.
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 Apply"));
    h.dialogs.Answer(MsgAnswer::OK);
    d->cmdApply->click();
    // A single box, about the lost connection.
    ASSERT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join(" | ").toStdString();
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("The connection to port "))
        << h.dialogs.Messages()[0].toStdString();
    const auto wire = Wire();
    // No measurement is tried once the link is gone.
    EXPECT_EQ(std::find(wire.begin(), wire.end(), "ZR4 MEAS2?"), wire.end());
    // The connect button is released and the port closed.
    EXPECT_FALSE(w->cwbComm->isChecked());
    EXPECT_FALSE(PortOpen(w));
    EXPECT_FALSE(w->SyncedWithBox(0));
}

TEST_F(MeasureDialogTest, EitherDialogClearsAnEarlierUseWhenItOpens) {
    OpenBoardWindow();
    M().InputSource(0, "DVI");
    Measures(kVga);
    {
        frmDVIVideoMeasurements d;
        d.cmdApply->click();
        d.cmdUse->click();
    }
    EXPECT_TRUE(M().UseMeasuredValues());
    // Building a dialog clears the earlier Use.
    frmDVIVideoMeasurements again;
    EXPECT_FALSE(M().UseMeasuredValues());
    // Closing does not set it again.
    again.cmdClose->click();
    EXPECT_FALSE(M().UseMeasuredValues());
    // Set again to show that the analog dialog clears it too.
    M().UseMeasuredValues(true);
    frmMeasurements analog;
    analog.cmdClose->click();
    EXPECT_FALSE(M().UseMeasuredValues());
}

} // namespace

namespace {

TEST_F(MeasureDialogTest, DisplaysShowTheirUnits) {
    OpenBoardWindow();
    // The analog dialog measured through the fixture, and a digital one measured on the same VGA
    // reply.
    auto d = Measured(kVga);
    frmDVIVideoMeasurements digital;
    digital.cmdApply->click();
    struct Case {
        CWNumEdit* display;
        QString shown;
    };
    const Case cases[] = {
        {d->cwnVerticalActiveStart, "35+/-"},
        {d->cwnHorizontalActiveStart, "144+/-"},
        {d->cwnFrameRate, "59.94 Hz"},
        {d->cwnPixelClockFrequency, "25.175 MHz"},
        {d->cwnProgrammedHorizontalTotal, "800 ppl"},
        {d->cwnHorizontalPeriod, "31.78"},
        {digital.cwnProgrammedHorizontalTotal, "800+/-"},
        {digital.cwnVerticalActiveStart, "35+/-"},
        {digital.cwnHorizontalActiveStart, "144+/-"},
        {digital.cwnFrameRate, "59.9 Hz"},
    };
    // ShownText is the text the edit shows, unit included.
    for (const Case& c : cases)
        EXPECT_EQ(c.display->ShownText(), c.shown);
}

} // namespace
