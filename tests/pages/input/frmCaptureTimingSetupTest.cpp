/*
 * Google Test cases that drive the input setup page (frmCaptureTimingSetup) through its loading
 * and layout, the timing editor's derived values, storing into the window's module data, the
 * wizard's life cycle and a simulated board. Each test first makes a window with IdleWindow or
 * ConnectedWindow, fills the module through ValidTiming and the clsQYModuleProperties setters, and
 * only then calls Page(), which loads the page from that module for ProgramState().CurrentInput.
 * Message boxes go through the fixture's h.dialogs: answers are queued with Answer before the
 * click that raises a box, and the shown texts are read back with Messages. A board is a
 * zr4sim::Simulator whose received lines are read through Wire or ReceivedLines and emptied with
 * ClearTranscript. The measurement dialogs come from one process-wide runner set with
 * SetMeasurementDialogRunner, which MeasurementRunner resets when it goes out of scope.
 */
#include "InputPageFixture.h"

#include "engine/VesaStandards.h"
#include "pages/input/MeasurementDialogs.h"
#include "shell/WizardPages.h"
#include "shell/clsToolTip.h"
#include "support/DesktopKeys.h"
#include "support/StandInPage.h"

#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <cmath>

using namespace zr4;
using namespace zr4::test;

namespace {

// The exact text of the box for an empty alias; tests compare it whole against the recorded
// messages, so the page's wording and this string must change together.
const QString kAliasMissing = "An alias must be entered for the input.";

// An empty subclass, so these cases get their own suite name while using every helper of
// InputPageTest.
class InputSetupPageTest : public InputPageTest {};

// ---------------------------------------------------------------------------------------------
// Loading and layout

TEST_F(InputSetupPageTest, LoadingAnInterlacedInputArrangesTheFieldRowsAndDerivesTheTiming) {
    // A window without a board connection; it must exist before Page(), which reads its module
    // data.
    frmZR4ModuleWizard* w = IdleWindow();
    clsQYModuleProperties& m = w->Moduleinfo;
    ValidTiming(m, 0);
    m.InputType(0, "INT_STATIC");
    m.InputVTotal(0, "1125");
    m.InputVActive(0, "1080");
    m.InputVPulseWidth(0, "5");
    m.InputVBackPorchOdd(0, "38");
    m.InputOddOffset(0, "1");
    m.InputHTotal(0, "2200");
    m.InputLineTimeOrPixelClock(0, "PCLK");
    m.InputPixelClock(0, "74.25");
    m.InputLineTime(0, "99"); // not read: the pixel clock is the primary value
    m.InputSource(0, "adc");  // keywords are exact: the design choice stays
    m.VideoInput(0, "TUNER");
    m.VideoStandard(0, "pal");
    m.DVIUseDE(0, "1");
    m.DVIClockEdge(0, "1");

    // The module is filled completely before this call, because the page reads it only while
    // loading.
    auto page = Page();
    EXPECT_EQ(page->windowTitle(), "Step #1:  Input Setup");
    EXPECT_FALSE(page->cmdPrevious->isEnabled());
    // Right after loading the window counts as canceled; only an accepted Next or Previous clears
    // this, as the later tests show.
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(page->txtAlias->text(), "Camera");
    EXPECT_TRUE(page->optType[2]->isChecked());
    EXPECT_EQ(page->cwnVBackPorchOdd->Value(), 38);
    // With odd offset 1 the even frame back porch loads as 38 - 1 = 37, and the front porches are
    // the remainders: 1125 - 1080 - 5 - 38 = 2 and 1125 - 1080 - 5 - 37 = 3.
    EXPECT_EQ(page->cwnVBackPorchEven->Value(), 37);
    EXPECT_EQ(page->cwnVFrontPorchOdd->Value(), 2);
    EXPECT_EQ(page->cwnVFrontPorchEven->Value(), 3);
    // The per-field values 15 and 14 are derived from the frame values above; nothing in the
    // module holds them directly.
    EXPECT_EQ(page->cwnVBackPorchOddInt->Value(), 15);
    EXPECT_EQ(page->cwnVBackPorchEvenInt->Value(), 14);
    EXPECT_TRUE(page->optLineTimeOrPixelClock[1]->isChecked());
    // The pixel clock is primary, so the line time is the total over the clock, 2200 / 74.25 =
    // 29.6296... µs, and the stored 99 is ignored.
    EXPECT_NEAR(page->cwnLineTime->Value(), 2200 / 74.25, 1e-12);
    EXPECT_EQ(page->cwnLineTime->ShownText(), "29.6296");
    // 1125 lines of 29.6296 µs take about 33333 µs, so the frame rate is 1e6 / 33333 = 30.0 Hz,
    // shown with one decimal.
    EXPECT_NEAR(page->cwnFrameRate->Value(), 30.0, 1e-9);
    EXPECT_EQ(page->cwnFrameRate->ShownText(), "30.0 Hz");
    // Static mesh de-interlacing is in no row of the table.
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "Custom");

    // FrontSourceFrame reports which source frame is on top; the ADC frame goes with the first
    // source option.
    EXPECT_TRUE(page->optSource[0]->isChecked());
    EXPECT_EQ(page->FrontSourceFrame(), page->fraADC);
    EXPECT_TRUE(page->optVidInput[0]->isChecked());
    EXPECT_TRUE(page->optVidStandard[0]->isChecked());
    // DE usage is loaded as checked even though the check box and the DE polarity frame are
    // hidden.
    EXPECT_TRUE(page->chkDVIUseDE->isChecked());
    EXPECT_TRUE(page->chkDVIUseDE->isHidden());
    EXPECT_TRUE(page->fraDEPolarity->isHidden());
    EXPECT_TRUE(page->optDVIClockEdge[1]->isChecked());

    // The interlaced arrangement of the vertical group.
    EXPECT_TRUE(page->cwnVBackPorchOdd->isHidden());
    EXPECT_TRUE(page->cwnVBackPorchEven->isHidden());
    EXPECT_FALSE(page->cwnVBackPorchOddInt->isHidden());
    EXPECT_FALSE(page->cwnVBackPorchEvenInt->isHidden());
    EXPECT_FALSE(page->cwnVFrontPorchEven->isHidden());
    // Places count from the "Total" row, which sits below the group's title.
    const int top = page->cwnVTotal->y() - 240 / 15;
    // All positions below are measured from this derived top; the expected offsets are design
    // values divided by 15 with integer division, e.g. 1560 / 15 = 104 pixels.
    EXPECT_GE(top, 0);
    EXPECT_EQ(page->cwnVBackPorchOddInt->y() - top, 1560 / 15);
    EXPECT_EQ(page->cwnVFrontPorchOdd->y() - top, 2520 / 15);
    // The polarity choices one below the other, neither over the other, inside the group.
    EXPECT_EQ(page->optVPolarity[1]->y() - top, 3360 / 15);
    // QRect::bottom is the last pixel row, so bottom + 1 puts the negative option directly under
    // the positive one with no overlap.
    EXPECT_EQ(page->optVPolarity[0]->y(), page->optVPolarity[1]->geometry().bottom() + 1);
    // The group must be tall enough to hold the last polarity row: 3975 / 15 = 265 pixels below
    // the top.
    EXPECT_GE(page->fraVertical->height() - top, 3975 / 15);
    EXPECT_TRUE(page->fraVertical->contentsRect().contains(page->optVPolarity[0]->geometry()));
    EXPECT_FALSE(page->lblVFrontPorch->isEnabled());

    // Back to progressive: the frame back porch row again.
    page->optType[0]->setChecked(true);
    EXPECT_FALSE(page->cwnVBackPorchOdd->isHidden());
    EXPECT_TRUE(page->cwnVBackPorchOddInt->isHidden());
    EXPECT_TRUE(page->cwnVFrontPorchEven->isHidden());
    // In the progressive arrangement the back porch row sits at 1320 / 15 = 88 and the polarity at
    // 2160 / 15 = 144, which is 80 pixels higher than interlaced (3360 - 2160 = 1200, / 15).
    EXPECT_EQ(page->cwnVBackPorchOdd->y() - top, 1320 / 15);
    EXPECT_EQ(page->optVPolarity[1]->y() - top, 2160 / 15);
    EXPECT_EQ(page->optVPolarity[0]->y(), page->optVPolarity[1]->geometry().bottom() + 1);
    EXPECT_GE(page->fraVertical->height() - top, 2775 / 15);
    EXPECT_TRUE(page->fraVertical->contentsRect().contains(page->optVPolarity[0]->geometry()));
    // Neither loading nor rearranging may raise a box.
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

// Input B uses index 1 of every per-input property, and its alias is held apart from input A's.
TEST_F(InputSetupPageTest, InputBShowsItsOwnValuesAndCanGoBack) {
    frmZR4ModuleWizard* w = IdleWindow();
    w->Moduleinfo.InBName(0, "Sensor");
    ValidTiming(w->Moduleinfo, 1);
    w->Moduleinfo.InputHActive(1, "640");
    // Chooses the input the page loads; it has to be set before Page().
    ProgramState().CurrentInput = 1;
    auto page = Page();
    // On input 0 Previous was disabled (first test); on input 1 it goes back to input A.
    EXPECT_TRUE(page->cmdPrevious->isEnabled());
    EXPECT_EQ(page->txtAlias->text(), "Sensor");
    EXPECT_EQ(page->cwnHActive->Value(), 640);

    page->txtAlias->setText("Radar");
    page->cwnVActive->SetValue(480);
    // Previous stores the page like Next does, accepts the dialog and sets GoBack instead of
    // clearing it only.
    page->cmdPrevious->click();
    EXPECT_EQ(page->result(), QDialog::Accepted);
    EXPECT_FALSE(w->Canceled);
    EXPECT_TRUE(w->GoBack);
    EXPECT_EQ(w->Moduleinfo.InBName(0), "Radar");
    EXPECT_EQ(w->Moduleinfo.InAName(0), "Camera");
    // Only index 1 is written: input A's vertical active and alias keep their earlier values.
    EXPECT_EQ(w->Moduleinfo.InputVActive(1), "480");
    EXPECT_EQ(w->Moduleinfo.InputVActive(0), "0");
}

TEST_F(InputSetupPageTest, ChoosingVideoBringsItsGroupToTheFront) {
    IdleWindow();
    auto page = Page();
    // Only the frame of the chosen source is enabled; the others stay behind it disabled.
    EXPECT_TRUE(page->fraADC->isEnabled());
    EXPECT_FALSE(page->fraDVI->isEnabled());
    page->optSource[2]->setChecked(true);
    EXPECT_EQ(page->FrontSourceFrame(), page->fraVideo);
    EXPECT_TRUE(page->fraVideo->isEnabled());
    EXPECT_FALSE(page->fraADC->isEnabled());
    // The video source never offers the timing measurement.
    EXPECT_FALSE(page->cmdInputMeasurement->isEnabled());
    page->optSource[1]->setChecked(true);
    EXPECT_EQ(page->FrontSourceFrame(), page->fraDVI);
    EXPECT_TRUE(page->fraDVI->isEnabled());
    EXPECT_FALSE(page->fraVideo->isEnabled());
    // Switching source counts as a page change.
    EXPECT_TRUE(page->DataChangedState());
}

// ---------------------------------------------------------------------------------------------
// The timing editor

TEST_F(InputSetupPageTest, AStandardRowFillsTheTimingAndTheClockFollows) {
    IdleWindow();
    auto page = Page();
    // Pick chooses the combo entry by its text, which fills every timing edit from the table row.
    Pick(page->cmbVesaStandard, "1080i30");
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "1080i30");
    // The interlaced row switches the scan type to option 1, the spatial de-interlacing choice.
    EXPECT_TRUE(page->optType[1]->isChecked());
    EXPECT_EQ(page->cwnVTotal->Value(), 1125);
    EXPECT_EQ(page->cwnVActive->Value(), 1080);
    EXPECT_EQ(page->cwnVPulseWidth->Value(), 5);
    EXPECT_EQ(page->cwnVBackPorchOdd->Value(), 38);
    EXPECT_EQ(page->cwnVBackPorchEven->Value(), 38);
    EXPECT_EQ(page->cwnVBackPorchOddInt->Value(), 15);
    EXPECT_EQ(page->cwnVBackPorchEvenInt->Value(), 15);
    // A row keeps the line time primary, so the pixel clock is derived from it; the tolerance
    // covers the line time held at its shown precision.
    EXPECT_TRUE(page->optLineTimeOrPixelClock[0]->isChecked());
    EXPECT_EQ(page->cwnLineTime->ShownText(), "29.6296");
    EXPECT_NEAR(page->cwnPixelClock->Value(), 74.25, 0.001);
    EXPECT_EQ(page->cwnFrameRate->ShownText(), "30.0 Hz");
    // The horizontal front porch is always the remainder of the total after active, pulse and back
    // porch.
    EXPECT_EQ(page->cwnHFrontPorch->Value(), page->cwnHTotal->Value() - page->cwnHActive->Value() -
                                                 page->cwnHPulseWidth->Value() -
                                                 page->cwnHBackPorch->Value());

    // Static mesh de-interlacing matches no row; spatial again finds it.
    page->optType[2]->setChecked(true);
    // Matching is redone on every change, so toggling back to option 1 finds the same row again.
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "Custom");
    page->optType[1]->setChecked(true);
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "1080i30");

    // A changed per-field back porch moves the frame value, and the row no longer matches.
    page->cwnVBackPorchOddInt->SetValue(16);
    // One more line per field moves the frame back porch by one here: 15 goes with 38, 16 with 39.
    EXPECT_EQ(page->cwnVBackPorchOdd->Value(), 39);
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "Custom");

    // Choosing "Custom" changes no edit.
    page->cwnVBackPorchOddInt->SetValue(15);
    // Setting the field value back makes the row match again; no earlier match is remembered.
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "1080i30");
    page->cmbVesaStandard->setCurrentIndex(0);
    // Index 0 is "Custom", which leaves the totals and porches as they were.
    EXPECT_EQ(page->cwnVTotal->Value(), 1125);
    EXPECT_EQ(page->cwnVBackPorchOdd->Value(), 38);

    // A new total moves the front porches only; the per-field values wait for a back porch.
    page->cwnVTotal->SetValue(1127);
    // Only the front porch takes up the change: 1127 - 1080 - 5 - 38 = 4.
    EXPECT_EQ(page->cwnVFrontPorchOdd->Value(), 4);
    EXPECT_EQ(page->cwnVBackPorchOddInt->Value(), 15);
    EXPECT_EQ(page->cwnVBackPorchEvenInt->Value(), 15);

    // A progressive row does not look at the even back porch.
    Pick(page->cmbVesaStandard, "800 x 600 @ 60Hz");
    EXPECT_TRUE(page->optType[0]->isChecked());
    // A progressive row compares no even back porch, so changing it keeps the match.
    page->cwnVBackPorchEven->SetValue(7);
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "800 x 600 @ 60Hz");
}

TEST_F(InputSetupPageTest, TheTotalKeepsTheChosenClockValueAndTheLoadFindsTheRow) {
    frmZR4ModuleWizard* w = IdleWindow();
    clsQYModuleProperties& m = w->Moduleinfo;
    // "480p60" as a file would hold it, the line time as its decimal text.
    const VesaStandard& row = VesaStandards()[2];
    ASSERT_EQ(row.Name, "480p60");
    m.InputType(0, "PROG");
    m.InputVTotal(0, std::to_string(row.VTotal));
    m.InputVActive(0, std::to_string(row.VActive));
    m.InputVPulseWidth(0, std::to_string(row.VSyncWidth));
    m.InputVBackPorchOdd(0, std::to_string(row.VBackPorchOdd));
    m.InputVPolarity(0, std::to_string(row.VPolarity));
    m.InputHTotal(0, std::to_string(row.HTotal));
    m.InputHActive(0, std::to_string(row.HActive));
    // The split between sync and back porch is not compared, only the sum.
    m.InputHPulseWidth(0, std::to_string(row.HSyncWidth + 1));
    m.InputHBackPorch(0, std::to_string(row.HBackPorch - 1));
    m.InputHPolarity(0, std::to_string(row.HPolarity));
    m.InputLineTimeOrPixelClock(0, "LINE");
    // The line time goes in as decimal text, so matching the row has to survive that text round
    // trip.
    m.InputLineTime(0, NumTextSingle(row.LineTime));
    auto page = Page();
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "480p60");
    // Loading alone does not mark the page changed.
    EXPECT_FALSE(page->DataChangedState());

    // Line time primary: a new total keeps the line time.
    const double lineTime = page->cwnLineTime->Value();
    page->cwnHTotal->SetValue(1000);
    // Exact equality: with the line time primary a new total recomputes only the clock, 1000 /
    // lineTime.
    EXPECT_EQ(page->cwnLineTime->Value(), lineTime);
    EXPECT_NEAR(page->cwnPixelClock->Value(), 1000 / lineTime, 1e-9);
    EXPECT_EQ(page->cmbVesaStandard->currentText(), "Custom");
    // Pixel clock primary: the pixel clock stays.
    page->optLineTimeOrPixelClock[1]->setChecked(true);
    page->cwnPixelClock->SetValue(50);
    // 1000 pixels at 50 MHz take 20 µs.
    EXPECT_EQ(page->cwnLineTime->Value(), 20);
    page->cwnHTotal->SetValue(1200);
    EXPECT_EQ(page->cwnPixelClock->Value(), 50);
    // With the clock primary a new total moves the line time: 1200 / 50 = 24 µs.
    EXPECT_EQ(page->cwnLineTime->Value(), 24);
    // A line time of 0 gives a pixel clock of 0; the frame rate keeps its last value.
    const double rate = page->cwnFrameRate->Value();
    // A zero line time gives a clock of 0 rather than a division by zero, and the frame rate is
    // not recomputed.
    page->cwnLineTime->SetValue(0);
    EXPECT_EQ(page->cwnPixelClock->Value(), 0);
    EXPECT_EQ(page->cwnFrameRate->Value(), rate);
}

TEST_F(InputSetupPageTest, AFrameBackPorchSettlesOnWholeLinesThroughItsFieldValue) {
    // The per-field edit answers with the frame value that its whole field value stands for; a
    // field value outside its limits (below 0) is held and leaves the frame value alone.
    struct Case {
        const char* vTotal;
        const char* vPulse;
        const char* backPorch;
        double frame;
        double field;
    };
    // Each row is total, pulse, stored frame back porch, expected frame edit value and expected
    // field edit value.
    const Case cases[] = {
        {"628", "4", "23.5", 24, 10}, // rounded half to even: 24
        {"628", "4", "22.5", 22, 8},  // and 22
        {"628", "4", "23", 23, 9},
        {"666", "6", "23", 23, -10}, // field value -10: held, frame kept
    };
    frmZR4ModuleWizard* w = IdleWindow();
    clsQYModuleProperties& m = w->Moduleinfo;
    // A fresh page per case, loaded from a module reset by ValidTiming, so no case inherits
    // another's edits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backPorch);
        ValidTiming(m, 0);
        m.InputVTotal(0, c.vTotal);
        m.InputVPulseWidth(0, c.vPulse);
        m.InputVBackPorchOdd(0, c.backPorch);
        auto page = Page();
        EXPECT_EQ(page->cwnVBackPorchOdd->Value(), c.frame);
        EXPECT_EQ(page->cwnVBackPorchOddInt->Value(), c.field);
        // In every case the even frame back porch loads the same value as the odd one.
        EXPECT_EQ(page->cwnVBackPorchEven->Value(), c.frame);
    }
}

// Values beyond the edits' limits, as a board's tables may hold them (the simulated board's hold
// converter offsets of 128), are shown whole: the page opens as synchronised as its window, and
// what it stores and applies is what it loaded.
TEST_F(InputSetupPageTest, ValuesBeyondTheEditsLimitsAreLoadedStoredAndSentWhole) {
    zr4sim::Simulator* sim = nullptr;
    // ConnectedWindow fills sim with the simulated board behind the window.
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    clsQYModuleProperties& m = w->Moduleinfo;
    ValidTiming(m, 0);
    m.InputADCROffset(0, "128");
    m.InputADCGOffset(0, "-130");
    m.InputADCBOffset(0, "5");
    m.InputADCRGain(0, "600");
    m.InputClampWidth(0, "70");
    m.VideoSharpness(0, "9");
    // Marks input 0 synchronised, so the page should open synchronised as well.
    w->SyncedWithBox(0, true);
    // Emptied so that any line sent during the load would show up below.
    sim->ClearTranscript();

    auto page = Page();
    const std::pair<CWNumEdit*, double> shown[] = {
        {page->cwnADCROffset, 128}, {page->cwnADCGOffset, -130}, {page->cwnADCBOffset, 5},
        {page->cwnADCRGain, 600},   {page->cwnClampWidth, 70},   {page->cwnSharpness, 9},
    };
    for (const auto& [edit, value] : shown) {
        EXPECT_EQ(edit->Value(), value);
        // The editor text shows the value unclamped, e.g. "-130" and "600", not the edit's limits.
        EXPECT_EQ(edit->Editor()->text(), QString::number(value));
    }
    EXPECT_EQ(page->cwsSharpness->Value(), 9) << "the slide passes the value on unchanged";
    // Out-of-limit values do not make the load count as a change, so Apply stays off.
    EXPECT_TRUE(page->SyncedWithBoxState());
    EXPECT_FALSE(page->cmdApply->isEnabled());
    EXPECT_TRUE(sim->ReceivedLines().empty()) << "the load sends nothing";

    // Typing keeps the limits.
    page->cwnADCBOffset->Editor()->setText("200");
    // setText alone does not commit; editingFinished is what makes the edit clamp 200 to its upper
    // limit, 127.
    emit page->cwnADCBOffset->editingFinished();
    EXPECT_EQ(page->cwnADCBOffset->Value(), 127);

    ASSERT_TRUE(page->cmdApply->isEnabled());
    page->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    // Values the user did not touch are stored exactly as loaded.
    EXPECT_EQ(m.InputADCROffset(0), "128");
    EXPECT_EQ(m.InputADCGOffset(0), "-130");
    EXPECT_EQ(m.InputADCRGain(0), "600");
    EXPECT_EQ(m.InputClampWidth(0), "70");
    EXPECT_EQ(m.VideoSharpness(0), "9");
    const std::vector<std::string> wire = Wire(*sim);
    const auto adc = std::find_if(wire.begin(), wire.end(),
                                  [](const std::string& line) { return line.rfind("ZR4 ADCA=", 0) == 0; });
    ASSERT_NE(adc, wire.end());
    // The converter line carries clamp width 70, offsets 128, -130, 127 and gain 600 in this
    // order, as loaded except for the typed offset.
    EXPECT_NE(adc->find(" 70 128 -130 127 600 "), std::string::npos) << *adc;
}

// ---------------------------------------------------------------------------------------------
// Storing

TEST_F(InputSetupPageTest, OnlyTimingChangesResetTheCaptureAdjustments) {
    // edit changes one control; alignReset and phaseReset say which stored capture adjustments
    // must go back to their reset values.
    struct Case {
        const char* what;
        std::function<void(frmCaptureTimingSetup&)> edit;
        bool alignReset;
        bool phaseReset;
    };
    // Only the horizontal total and the pixel clock reset the ADC phase; every timing change
    // resets the alignment and vertical size.
    const std::vector<Case> cases = {
        {"vertical polarity", [](auto& p) { p.optVPolarity[0]->setChecked(true); }, true, false},
        {"scan type", [](auto& p) { p.optType[1]->setChecked(true); }, true, false},
        {"source", [](auto& p) { p.optSource[1]->setChecked(true); }, true, false},
        {"vertical total", [](auto& p) { p.cwnVTotal->SetValue(630); }, true, false},
        {"horizontal total", [](auto& p) { p.cwnHTotal->SetValue(1100); }, true, true},
        {"pixel clock", [](auto& p) { p.cwnPixelClock->SetValue(41); }, true, true},
        {"even back porch, progressive", [](auto& p) { p.cwnVBackPorchEven->SetValue(5); }, false, false},
        {"converter gain", [](auto& p) { p.cwnADCRGain->SetValue(12); }, false, false},
        {"clamp width", [](auto& p) { p.cwnClampWidth->SetValue(9); }, false, false},
        {"alias", [](auto& p) { p.txtAlias->setText("Other"); }, false, false},
        {"clock option", [](auto& p) { p.optLineTimeOrPixelClock[1]->setChecked(true); }, false, false},
        {"video decoder", [](auto& p) { p.optVidStandard[2]->setChecked(true); }, false, false},
    };
    frmZR4ModuleWizard* w = IdleWindow();
    clsQYModuleProperties& m = w->Moduleinfo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from ValidTiming with non-reset adjustments, so a reset shows as 0 (or
        // 1 for the vertical size).
        ValidTiming(m, 0);
        m.AdjHAlign(0, "5");
        m.AdjVAlign(0, "6");
        m.AdjVSize(0, "2");
        m.AdjADCPhase(0, "7");
        auto page = Page();
        c.edit(*page);
        page->cmdNext->click();
        // On failure the joined box texts tell why Next was not accepted.
        ASSERT_EQ(page->result(), QDialog::Accepted) << h.dialogs.Messages().join("|").toStdString();
        EXPECT_EQ(m.AdjHAlign(0), c.alignReset ? "0" : "5");
        EXPECT_EQ(m.AdjVAlign(0), c.alignReset ? "0" : "6");
        EXPECT_EQ(m.AdjVSize(0), c.alignReset ? "1" : "2");
        EXPECT_EQ(m.AdjADCPhase(0), c.phaseReset ? "0" : "7");
    }

    // With an interlaced scan type the even back porch counts.
    ValidTiming(m, 0);
    m.InputType(0, "INT");
    m.AdjHAlign(0, "5");
    auto page = Page();
    page->cwnVBackPorchEven->SetValue(20);
    page->cmdNext->click();
    EXPECT_EQ(m.AdjHAlign(0), "0");
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

TEST_F(InputSetupPageTest, StoringWritesTheControlsBackAndNarrowsAnAreaThatNoLongerFits) {
    frmZR4ModuleWizard* w = IdleWindow();
    clsQYModuleProperties& m = w->Moduleinfo;
    ValidTiming(m, 0);
    // The stored vertical area of interest, 100 + 400 = 500 lines, no longer fits the 480 active
    // lines set below.
    m.AOIVOffset(0, "100");
    m.AOIVSize(0, "400");
    m.AOIHOffset(0, "80");
    m.AOIHSize(0, "720");
    m.OutputContentValid(0, true);
    auto page = Page();
    // Vertical active 480 is below 100 + 400, so storing narrows the area to offset 0, size 480,
    // and clears the output content flag.
    page->cwnVActive->SetValue(480);
    page->cwnVBackPorchOdd->SetValue(23);
    page->cwnVBackPorchEven->SetValue(22);
    page->cwnHActive->SetValue(800);
    // Picking "Custom" is stored by that name, not by a row.
    Pick(page->cmbVesaStandard, "Custom");
    page->optSource[1]->setChecked(true);
    page->optADCSync[2]->setChecked(true);
    // A fractional offset is stored as its decimal text, "-12.5".
    page->cwnADCBOffset->SetValue(-12.5);
    page->optVidInput[1]->setChecked(true);
    page->cwnVidChrominanceHue->SetValue(0);
    page->cmdNext->click();
    ASSERT_EQ(page->result(), QDialog::Accepted);

    EXPECT_EQ(m.AOIVOffset(0), "0");
    EXPECT_EQ(m.AOIVSize(0), "480");
    EXPECT_FALSE(m.OutputContentValid(0));
    // 80 + 720 is exactly the active width: the area stays.
    EXPECT_EQ(m.AOIHOffset(0), "80");
    EXPECT_EQ(m.AOIHSize(0), "720");
    EXPECT_EQ(m.InputVBackPorchOdd(0), "23");
    // Odd offset 1 goes with the 23 and 22 entered, the same relation as 38, offset 1 and 37 in
    // the first test.
    EXPECT_EQ(m.InputOddOffset(0), "1");
    EXPECT_EQ(m.InputVBackPorchEven(0), "22");
    EXPECT_EQ(m.InputSource(0), "DVI");
    EXPECT_EQ(m.InputADCSync(0), "ACS");
    EXPECT_EQ(m.InputADCBOffset(0), "-12.5");
    // 26.4 µs and 40 MHz describe 1056 pixels a line; with the line time primary the option is
    // stored as "LINE".
    EXPECT_EQ(m.InputLineTime(0), "26.4");
    EXPECT_EQ(m.InputPixelClock(0), "40");
    EXPECT_EQ(m.InputLineTimeOrPixelClock(0), "LINE");
    EXPECT_EQ(m.InputVesaStandard(0), "Custom");
    EXPECT_EQ(m.VideoInput(0), "COMPOSITE2");
    EXPECT_EQ(m.VideoStandard(0), "NTSC");
    EXPECT_EQ(m.VideoOddSignalPol(0), "1");
    EXPECT_EQ(m.DVIUseDE(0), "0");
    // An accepted Next marks the input valid.
    EXPECT_TRUE(m.InputValid(0));

    // A chosen row is stored by its name.
    auto again = Page();
    Pick(again->cmbVesaStandard, "800 x 600 @ 60Hz");
    again->cmdNext->click();
    EXPECT_EQ(m.InputVesaStandard(0), "800 x 600 @ 60Hz");
}

// ---------------------------------------------------------------------------------------------
// Life cycle without a board

TEST_F(InputSetupPageTest, NextWithProblemsAsksAndNoKeepsThePageOpen) {
    frmZR4ModuleWizard* w = IdleWindow();
    // Cleared so the test can tell whether the page marks the window's data as unsaved.
    w->UnsavedData = false;
    auto page = Page();
    // Queued before the click, since the box is raised inside it.
    h.dialogs.Answer(MsgAnswer::No);
    page->cmdNext->click();
    const QStringList shown = h.dialogs.Messages();
    ASSERT_EQ(shown.size(), 1);
    // The box lists each problem on its own indented line and ends with the Yes/No question.
    EXPECT_TRUE(shown[0].startsWith("The following errors were found:\r\n  -")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(".\r\n\r\n\r\nContinue anyway?")) << shown[0].toStdString();
    EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::YesNo);
    EXPECT_NE(page->result(), QDialog::Accepted);
    EXPECT_TRUE(w->Canceled);
    EXPECT_FALSE(w->Moduleinfo.InputValid(0));
    // The page was not touched: the window's data is not marked.
    EXPECT_FALSE(w->UnsavedData);

    h.dialogs.Clear();
    // A real change, so that accepting marks the window's data unsaved.
    page->cwnClampWidth->SetValue(10);
    h.dialogs.Answer(MsgAnswer::Yes);
    page->cmdNext->click();
    // Yes stores the page despite the problems and accepts it, with GoBack left clear.
    EXPECT_EQ(page->result(), QDialog::Accepted);
    EXPECT_FALSE(w->Canceled);
    EXPECT_FALSE(w->GoBack);
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_EQ(w->Moduleinfo.InputClampWidth(0), "10");
}

// The same on a desktop: the keys go through the X server, which repeats a held key, and a window
// manager gives each box the keyboard when it has seen it.
class InputSetupPageDesktopTest : public InputPageTest {
  protected:
    // The desktop requirement comes before the fixture's own setup.
    void SetUp() override {
        ZR4_REQUIRE_DESKTOP();
        InputPageTest::SetUp();
    }
    // Keys from the X server reach only the active window, so the page is shown, activated and
    // waited for before any key.
    std::unique_ptr<frmCaptureTimingSetup> ShownPage() {
        auto page = Page();
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        return page;
    }
};

// The space bar held on "Next >" of a page with problems, also when the button clicked while the
// key was still down, leaves "Continue anyway?" to the user: still open once the key is let go, it
// is answered No with Escape, and the page stays.
TEST_F(InputSetupPageDesktopTest, TheSpaceBarHeldOnNextLeavesContinueAnywayToTheUser) {
    frmZR4ModuleWizard* w = IdleWindow();
    auto page = ShownPage();
    // Space presses the focused button, so Next has the focus.
    page->cmdNext->setFocus();
    const RealDialogs boxes(h.dialogs);
    DesktopKeys keys;
    const HeldIntoBoxes seen = HoldIntoTheBoxes(keys, Qt::Key_Space, Qt::Key_Escape, [] { return true; });
    // The box must already be open while the key is held, not only after its release.
    EXPECT_TRUE(seen.openedWhileHeld) << "the button clicked on the key's release alone";
    ASSERT_EQ(seen.asked.size(), 1) << seen.asked.join(" | ").toStdString();
    EXPECT_TRUE(seen.asked[0].endsWith("Continue anyway?")) << seen.asked[0].toStdString();
    // Every box asked must still be open after the key is let go, so the key's repeat or release
    // cannot answer it.
    EXPECT_EQ(seen.openAfterTheKey, seen.asked);
    // Escape answered No: the page is neither accepted nor closed.
    EXPECT_NE(page->result(), QDialog::Accepted);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(w->Canceled);
}

// Enter on an empty alias says it must be entered; Enter tapped again 300 ms after the first
// answers that box, though the first tap's release reached the page only after the box blocked it.
TEST_F(InputSetupPageDesktopTest, EnterAnswersTheEmptyAliasBoxHoweverSoonAfterTheTapThatBroughtItUp) {
    IdleWindow();
    auto page = ShownPage();
    // An empty alias with the focus in it makes Enter raise the alias box.
    page->txtAlias->clear();
    page->txtAlias->setFocus();
    const RealDialogs boxes(h.dialogs);
    DesktopKeys keys;
    // Return is tapped with 300 ms between taps, until at least two presses have been counted.
    const QStringList asked = TapThroughTheBoxes(
        keys, Qt::Key_Return, 300, [&] { keys.Down(Qt::Key_Return); },
        [&] { return keys.Presses(Qt::Key_Return) >= 2; });
    // Only one box came up: the second tap answered it instead of raising another.
    EXPECT_EQ(asked, QStringList{kAliasMissing});
    EXPECT_TRUE(page->isVisible());
    // After the box the focus goes back to the alias, and the page stays.
    EXPECT_TRUE(page->txtAlias->hasFocus());
}

TEST_F(InputSetupPageTest, WithoutABoardTheButtonsStayAndApplyReportsTheMissingConnection) {
    frmZR4ModuleWizard* w = IdleWindow();
    ValidTiming(w->Moduleinfo, 0);
    auto page = Page();
    page->cwnHActive->SetValue(640);
    // A page change enables Apply even without a board; Save and the measurement stay off.
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());
    EXPECT_FALSE(page->cmdInputMeasurement->isEnabled());

    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdApply->click();
    // The whole box text, error number included, is compared.
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"The ZR4 board is not connected.\r\n\r\nError Number:  0x80040002"});
    EXPECT_FALSE(page->SyncedWithBoxState());
    EXPECT_FALSE(w->SyncedWithBox(0));
    // After the failed Apply the page stays unsynchronised, with Apply still available.
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());

    // An invalid page shows its problems and sends nothing.
    h.dialogs.Clear();
    // A vertical total of 0 is a problem the page reports instead of sending anything.
    page->cwnVTotal->SetValue(0);
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("  -The vertical total cannot be 0.\r\n"));
}

TEST_F(InputSetupPageTest, AliasRefusesBlanksAndMustNotBeLeftEmpty) {
    IdleWindow();
    auto page = Page();
    page->txtAlias->setText("Cam");
    page->txtAlias->setCursorPosition(3);
    // The blank is refused while typing, so " A" after "Cam" gives "CamA".
    QTest::keyClicks(page->txtAlias, " A");
    EXPECT_EQ(page->txtAlias->text(), "CamA");

    page->txtAlias->clear();
    h.dialogs.Answer(MsgAnswer::OK);
    // Enter on the empty alias raises the box once.
    QTest::keyClick(page->txtAlias, Qt::Key_Return);
    h.dialogs.Answer(MsgAnswer::OK);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Leaving the field by Tab raises the same box again.
    QCoreApplication::sendEvent(page->txtAlias, &out);
    EXPECT_EQ(h.dialogs.Messages(), (QStringList{kAliasMissing, kAliasMissing}));
    // The alias is limited to 18 characters.
    EXPECT_EQ(page->txtAlias->maxLength(), 18);

    // The page losing the active window (another program, a box, closing) is no leaving of
    // the field: nothing is said.
    h.dialogs.Clear();
    // Losing the active window or a popup is not taken as leaving the field, so no box.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent away(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(page->txtAlias, &away);
    }
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

TEST_F(InputSetupPageTest, EnterCommitsATypedValueAndStaysOnThePage) {
    frmZR4ModuleWizard* w = IdleWindow();
    auto page = Page();
    page->show();
    page->cwnHTotal->Editor()->setText("1344");
    // Enter commits the typed text into the value instead of accepting the dialog.
    QTest::keyClick(page->cwnHTotal, Qt::Key_Return);
    EXPECT_EQ(page->cwnHTotal->Value(), 1344);
    // Escape does not close the page either: it stays visible and canceled.
    QTest::keyClick(page->cwnHTotal, Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible());
    EXPECT_NE(page->result(), QDialog::Accepted);
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

TEST_F(InputSetupPageTest, HelpTextsAreTheControlsOwnTips) {
    IdleWindow();
    auto page = Page();
    EXPECT_EQ(page->txtAlias->toolTip(), "Name the video source");
    EXPECT_EQ(page->optVPolarity[1]->text(), "Positive");
    EXPECT_EQ(page->optVPolarity[1]->toolTip(), "Polarity of vertical sync pulse.  Positive = 'active high'");
    EXPECT_EQ(page->optHPolarity[0]->text(), "Negative");
    EXPECT_EQ(page->optHPolarity[0]->toolTip(),
              "Polarity of horizontal sync pulse.  Negative = 'active low'");
    EXPECT_EQ(page->fraScanType->toolTip(), "");
    EXPECT_EQ(page->optSource[2]->toolTip(), "The source is video (ie Composite\\Svideo, NTSC\\PAL).");
    // The slide and its edit share one tip text.
    EXPECT_EQ(page->cwsVidChrominanceHue->toolTip(), page->cwnVidChrominanceHue->toolTip());
    EXPECT_EQ(page->cwnVidChrominanceHue->toolTip(), "Chrominance Hue (-180 to 178.6 deg. Phase).");
    EXPECT_EQ(
        page->cwnClampPlacement->toolTip(),
        "Starting location (relative to trailing edge of Hsync pulse) of the signal to be used for DC restoration.  Programmed in units of 8 pixel clock periods.");

    // Every control with a window of its own is registered once, also after a second load.
    ASSERT_NE(page->ToolTips(), nullptr);
    // Counted after the first load, to compare against a second one.
    const long tools = page->ToolTips()->ToolCount();
    EXPECT_TRUE(page->ToolTips()->HasToolTip(page->cwnHTotal));
    // A label is not registered: only controls with a window of their own are.
    EXPECT_FALSE(page->ToolTips()->HasToolTip(page->lblAlias));
    // Loading again must not register any control twice.
    page->Form_Load();
    EXPECT_EQ(page->ToolTips()->ToolCount(), tools);
    // Tips wrap at 240 pixels.
    EXPECT_EQ(page->ToolTips()->MaxTipWidth(), 240);
}

// The Scan Type frame has no help text: a tip asked for over it ends there, rather than showing
// the text of the timing frame around it.
TEST_F(InputSetupPageTest, TheScanTypeFrameShowsNoTipOfItsParent) {
    IdleWindow();
    auto page = Page();
    page->show();
    // Hides any tip left over and waits up to 5000 ms, so a stale tip cannot pass the checks
    // below.
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    // Sends a tooltip help event at a point local to the widget together with its global position,
    // as a hovering mouse would.
    const auto askTip = [](QWidget* w, QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &help);
    };
    // A point of the frame's own, below its title and left of its buttons' texts.
    QWidget* frame = page->fraScanType;
    // Two pixels from the left and three above the bottom edge of the frame.
    const QPoint inside(2, frame->height() - 3);
    // The point must hit the frame itself, not one of its buttons, or the test would ask the wrong
    // widget.
    ASSERT_EQ(frame->childAt(inside), nullptr);
    askTip(frame, inside);
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
    // The frame around it still shows its own text, and a button in the frame its own.
    askTip(page->fraInputTiming, QPoint(2, page->fraInputTiming->height() - 3));
    EXPECT_EQ(QToolTip::text(), "Set these to match the timing parameters of the video source.");
    askTip(page->optType[0], QPoint(2, 2));
    EXPECT_EQ(QToolTip::text(), "The video data is sent one line after another.");
    QToolTip::hideText();
}

TEST_F(InputSetupPageTest, TheStepEngineShowsThisPageForTheFirstStep) {
    frmZR4ModuleWizard* w = IdleWindow();
    // Registration must come before CreateWizardPage, so that the input step builds this page.
    RegisterInputSetupPage();
    std::unique_ptr<QDialog> page = CreateWizardPage(frmZR4ModuleWizard::StepInput);
    // dynamic_cast checks the real type of the page built for the step.
    auto* input = dynamic_cast<frmCaptureTimingSetup*>(page.get());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->txtAlias->text(), "Camera");
    EXPECT_TRUE(w->Canceled);
    // The other steps keep their pages.
    std::unique_ptr<QDialog> other = CreateWizardPage(frmZR4ModuleWizard::StepOutput);
    // Steps with no registered page get a StandInPage.
    EXPECT_NE(dynamic_cast<StandInPage*>(other.get()), nullptr);
}

TEST_F(InputSetupPageTest, TheWizardGoesOnFromThisPage) {
    frmZR4ModuleWizard* w = IdleWindow();
    ValidTiming(w->Moduleinfo, 0);
    RegisterInputSetupPage();
    WithModals({[](QWidget* modal) {
                    auto* page = qobject_cast<frmCaptureTimingSetup*>(modal);
                    ASSERT_NE(page, nullptr);
                    page->cwnHActive->SetValue(720);
                    page->cmdNext->click();
                },
                [](QWidget* modal) {
                    EXPECT_NE(qobject_cast<StandInPage*>(modal), nullptr);
                    modal->close();
                }},
               [&] { w->cwbResumeWizard_ValueChanged(0, true); });
    EXPECT_EQ(w->Moduleinfo.InputHActive(0), "720");
    EXPECT_TRUE(w->Moduleinfo.InputValid(0));
    // After the accepted input page the wizard records step 1 and turns the input A indicator
    // green.
    EXPECT_EQ(w->WizardStep(0), 1);
    EXPECT_EQ(w->cwbInAInput()->OffColor(), frmZR4ModuleWizard::Green());
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

// ---------------------------------------------------------------------------------------------
// With a board

TEST_F(InputSetupPageTest, ApplySendsTheChannelAndSwapsTheButtons) {
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    auto page = Page();
    // A fresh connected window is not yet synchronised, so Apply is on and Save off.
    EXPECT_FALSE(page->SyncedWithBoxState());
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());

    page->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    const std::vector<std::string> wire = Wire(*sim);
    ASSERT_FALSE(wire.empty());
    // The board's table is read before anything goes into it.
    EXPECT_EQ(wire.front(), "ZR4 Status?");
    EXPECT_EQ(wire.size() > 1 ? wire[1] : std::string(), "ZR4 EXT");
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 Apply"), wire.end());
    EXPECT_TRUE(w->SyncedWithBox(0));
    EXPECT_FALSE(page->cmdApply->isEnabled());
    EXPECT_TRUE(page->cmdSave->isEnabled());
    // A successful Apply swaps Apply for Save and offers the measurement.
    EXPECT_TRUE(page->cmdInputMeasurement->isEnabled());

    // Any change swaps them back; a page opened on a synchronised window starts synchronised.
    page->cwnADCGGain->SetValue(3);
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());
    EXPECT_FALSE(page->cmdInputMeasurement->isEnabled());
    // A page opened on a window marked synchronised starts with Save on and Apply off.
    auto fresh = Page();
    EXPECT_FALSE(fresh->cmdApply->isEnabled());
    EXPECT_TRUE(fresh->cmdSave->isEnabled());

    // Save asks the board to keep its settings; the buttons stay.
    sim->ClearTranscript();
    fresh->cmdSave->click();
    // Save sends only a status query and the save command.
    EXPECT_EQ(Wire(*sim), (std::vector<std::string>{"ZR4 Status?", "ZR4 Save"}));
    EXPECT_TRUE(fresh->cmdSave->isEnabled());
}

// An offset bias beyond the edit's limit, as a board reports it: Page Up leaves it, Page Down moves
// it by its page step, and Apply sends what the edit shows.
TEST_F(InputSetupPageTest, PageKeysStepAnOffsetBeyondItsLimitTheirWayOrNotAtAll) {
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    ValidTiming(w->Moduleinfo, 0);
    // Page Up leaves the out-of-limit 128 as it is; Page Down moves it down by its page step, to
    // 123.
    for (const auto& [key, sent] : {std::pair{Qt::Key_PageUp, "128"}, std::pair{Qt::Key_PageDown, "123"}}) {
        w->Moduleinfo.InputADCROffset(0, "128");
        auto page = Page();
        page->show();
        page->cwnADCROffset->setFocus();
        QTest::keyClick(page->cwnADCROffset, key);
        // Emptied after the key, so the wire holds only what Apply sends.
        sim->ClearTranscript();
        page->cmdApply->click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        const std::vector<std::string> wire = Wire(*sim);
        const auto adc = std::find_if(wire.begin(), wire.end(),
                                      [](const std::string& l) { return l.rfind("ZR4 ADCA=", 0) == 0; });
        ASSERT_NE(adc, wire.end());
        // Words splits the line after its 9-character prefix; word 4 is the red offset in the
        // order seen above.
        EXPECT_EQ(zr4sim::Words(adc->substr(9)).at(4), sent) << *adc;
    }
}

TEST_F(InputSetupPageTest, AFailedApplyKeepsThePreviousState) {
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    w->SyncedWithBox(0, true);
    auto page = Page();
    page->cwnClampPlacement->SetValue(7);
    // The board answers the output timing line with an error reply.
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 OTIME="));
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdApply->click();
    // The unexpected reply is reported once, with its error number.
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"Unexpected Response:  ERROR\r\n\r\nError Number:  0x80040005"});
    // The failed Apply leaves the page and the window unsynchronised, with Apply on and Save off.
    EXPECT_FALSE(page->SyncedWithBoxState());
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());
}

TEST_F(InputSetupPageTest, ADeclinedRestoreKeepsThePageButMarksItChanged) {
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    // Cleared so a declined restore can be checked against the window's data.
    w->UnsavedData = false;
    auto page = Page();
    page->cwnClampWidth->SetValue(11);
    h.dialogs.Answer(MsgAnswer::No);
    // The restore first asks whether the changes may be lost.
    page->cmdRestore->click();
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"Any changes that have been made will be lost.\r\n\r\nContinue?"});
    // Declined: the page keeps its value, stays changed and nothing is sent.
    EXPECT_EQ(page->cwnClampWidth->Value(), 11);
    EXPECT_TRUE(page->DataChangedState());
    EXPECT_TRUE(Wire(*sim).empty());

    // Accepted, the board's settings come back onto the page.
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes);
    page->cmdRestore->click();
    // Accepted: the page reloads from the module, which now holds the board's settings.
    EXPECT_EQ(page->cwnClampWidth->Value(), Val(w->Moduleinfo.InputClampWidth(0)));
    EXPECT_NE(page->cwnClampWidth->Value(), 11);
    EXPECT_TRUE(page->SyncedWithBoxState());
    EXPECT_FALSE(page->cmdApply->isEnabled());
    EXPECT_TRUE(page->cmdSave->isEnabled());
    // The page still counts as changed after a restore.
    EXPECT_TRUE(page->DataChangedState());
}

TEST_F(InputSetupPageTest, OldFirmwareHasNoVideoSource) {
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    for (const auto& [config, enabled] :
         std::vector<std::pair<std::string, bool>>{{"3", false}, {"A", true}, {"10", true}}) {
        SCOPED_TRACE(config);
        // The firmware configuration decides whether the video source can be chosen: "3" cannot,
        // "A" and "10" can.
        w->Moduleinfo.FWConfig(0, config);
        auto page = Page();
        EXPECT_EQ(page->optSource[2]->isEnabled(), enabled);
    }
    // Without a connection the firmware is not asked.
    frmZR4ModuleWizard* idle = IdleWindow();
    idle->Moduleinfo.FWConfig(0, "3");
    auto page = Page();
    EXPECT_TRUE(page->optSource[2]->isEnabled());
}

TEST_F(InputSetupPageTest, LiveUpdateSendsOneDecoderLinePerChange) {
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    clsQYModuleProperties& m = w->Moduleinfo;
    m.InputType(0, "PROG");
    m.InputSource(0, "VIDEO");
    m.VideoInput(0, "SVIDEO");
    m.VideoStandard(0, "PAL");
    m.VideoLuminanceBrightness(0, "128");
    m.VideoLuminanceContrast(0, "1");
    m.VideoChrominanceSaturation(0, "1");
    m.VideoChrominanceHue(0, "0");
    m.VideoSharpness(0, "0");
    auto page = Page();

    // Without live update nothing is sent or written, but the page counts as changed.
    page->cwsVidChrominanceHue->SetValue(1.40625);
    EXPECT_EQ(page->cwnVidChrominanceHue->Value(), 1.40625);
    EXPECT_TRUE(Wire(*sim).empty());
    EXPECT_EQ(m.VideoChrominanceHue(0), "0");
    EXPECT_TRUE(page->cmdApply->isEnabled());

    // Turning live update on sends nothing by itself.
    page->chkLiveUpdate->setChecked(true);
    EXPECT_TRUE(Wire(*sim).empty());
    page->cwsVidChrominanceHue->SetValue(2.8125);
    // The line holds scan type, a 1, input, standard, brightness, contrast, saturation, hue and
    // sharpness; the module is written as well.
    EXPECT_EQ(Wire(*sim), std::vector<std::string>{"ZR4 VIDI=PROG 1 SVIDEO PAL 128 1 1 2.8125 0"});
    EXPECT_EQ(m.VideoChrominanceHue(0), "2.8125");

    // A value typed into an edit reaches the board once, through its slide.
    sim->ClearTranscript();
    // The edit updates its slide, and only the slide's change sends, so one line goes out.
    page->cwnVidLuminanceBrightness->SetValue(100);
    EXPECT_EQ(Wire(*sim), std::vector<std::string>{"ZR4 VIDI=PROG 1 SVIDEO PAL 100 1 1 2.8125 0"});
    EXPECT_EQ(page->cwsVidLuminanceBrightness->Value(), 100);

    // The scan type sent is the module's until the page is stored.
    sim->ClearTranscript();
    // The scan type change sends nothing; the two lines come from the input and standard choices
    // and still carry PROG.
    page->optType[1]->setChecked(true);
    page->optVidInput[1]->setChecked(true);
    page->optVidStandard[0]->setChecked(true);
    EXPECT_EQ(Wire(*sim), (std::vector<std::string>{"ZR4 VIDI=PROG 1 COMPOSITE2 PAL 100 1 1 2.8125 0",
                                                    "ZR4 VIDI=PROG 1 COMPOSITE2 NTSC 100 1 1 2.8125 0"}));
    EXPECT_EQ(m.VideoInput(0), "COMPOSITE2");
    EXPECT_EQ(m.VideoStandard(0), "NTSC");
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});

    // Disconnected: nothing.
    Press(w->cwbComm);
    sim->ClearTranscript();
    page->cwsVidChrominanceHue->SetValue(0);
    EXPECT_TRUE(Wire(*sim).empty());
    EXPECT_EQ(m.VideoChrominanceHue(0), "2.8125");
}

TEST_F(InputSetupPageTest, WithTheVideoSourceTheBoardRepliesAreNotJudgedAndNoMeasurementIsOffered) {
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    ValidTiming(w->Moduleinfo, 0);
    w->Moduleinfo.InputSource(0, "VIDEO");
    auto page = Page();
    // The video source offers no measurement.
    EXPECT_FALSE(page->cmdInputMeasurement->isEnabled());

    // The live decoder line's answer is not judged, even when it reports an error.
    page->chkLiveUpdate->setChecked(true);
    // An error reply to the decoder line would otherwise raise a box.
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 VIDI="));
    page->optVidStandard[1]->setChecked(true);
    // The one decoder line is sent and its error reply raises no box.
    EXPECT_EQ(Wire(*sim).size(), 1u);
    EXPECT_EQ(w->Moduleinfo.VideoStandard(0), "PAL");
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});

    // A successful Apply swaps Apply and Save but still offers no measurement.
    page->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    // Apply still synchronises the input and swaps the buttons, but the measurement stays off for
    // video.
    EXPECT_TRUE(w->SyncedWithBox(0));
    EXPECT_FALSE(page->cmdApply->isEnabled());
    EXPECT_TRUE(page->cmdSave->isEnabled());
    EXPECT_FALSE(page->cmdInputMeasurement->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// Timing measurement

class MeasurementRunner {
  public:
    explicit MeasurementRunner(MeasurementDialogRunner runner) {
        SetMeasurementDialogRunner(std::move(runner));
    }
    ~MeasurementRunner() { SetMeasurementDialogRunner(nullptr); }
    MeasurementRunner(const MeasurementRunner&) = delete;
    MeasurementRunner& operator=(const MeasurementRunner&) = delete;
};

TEST_F(InputSetupPageTest, AMeasuredTimingIsTakenOverByThePage) {
    frmZR4ModuleWizard* w = IdleWindow();
    clsQYModuleProperties& m = w->Moduleinfo;
    ValidTiming(m, 0);
    m.AOIHOffset(0, "100");
    m.AOIHSize(0, "600");
    m.OutputContentValid(0, true);
    auto page = Page();
    std::vector<MeasurementKind> shown;
    // Stands in for a dialog that is used: it writes a measured timing straight into the module
    // and sets UseMeasuredValues, which the page then loads.
    MeasurementRunner runner([&](MeasurementKind kind) {
        shown.push_back(kind);
        m.InputVTotal(0, "806");
        m.InputVActive(0, "768");
        m.InputVPulseWidth(0, "6");
        m.InputVBackPorchOdd(0, "29");
        m.InputVPolarity(0, "0");
        m.InputHTotal(0, "1344");
        m.InputHActive(0, "640");
        m.InputHPulseWidth(0, "136");
        m.InputHBackPorch(0, "160");
        m.InputHPolarity(0, "0");
        m.InputLineTime(0, "20.6769");
        m.InputPixelClock(0, "65");
        m.UseMeasuredValues(true);
    });
    // The click handler is called directly, so no modal dialog is involved.
    page->cmdInputMeasurement_Click();
    // The ADC source asks for the analog RGB dialog, once.
    EXPECT_EQ(shown, std::vector<MeasurementKind>{MeasurementKind::AnalogRgb});
    EXPECT_EQ(page->cwnVTotal->Value(), 806);
    EXPECT_EQ(page->cwnVBackPorchOdd->Value(), 29);
    EXPECT_TRUE(page->optVPolarity[0]->isChecked());
    EXPECT_TRUE(page->optHPolarity[0]->isChecked());
    EXPECT_EQ(page->cwnHTotal->Value(), 1344);
    EXPECT_EQ(page->cwnPixelClock->Value(), 65);
    // 100 + 600 > 640: the area of interest is narrowed at once.
    EXPECT_EQ(m.AOIHOffset(0), "0");
    EXPECT_EQ(m.AOIHSize(0), "640");
    EXPECT_FALSE(m.OutputContentValid(0));
    // Taking over the measurement counts as a page change.
    EXPECT_TRUE(page->DataChangedState());

    // Closed without taking the measurement: the page follows the window's flag.
    m.UseMeasuredValues(false);
    w->SyncedWithBox(0, true);
    page->optSource[1]->setChecked(true);
    SetMeasurementDialogRunner([&](MeasurementKind kind) { shown.push_back(kind); });
    page->cmdInputMeasurement_Click();
    // The DVI source asks for the digital video dialog.
    EXPECT_EQ(shown.back(), MeasurementKind::DigitalVideo);
    EXPECT_TRUE(page->SyncedWithBoxState());
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

} // namespace
