#include "InputPagesFixture.h"

#include "pages/input/frmZR4Adjust.h"
#include "platform/BusyPointer.h"
#include "platform/InstrumentControls.h"
#include "shell/clsToolTip.h"
#include "support/QueuedInput.h"
#include "support/StandInProjectLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

using namespace zr4;
using namespace zr4::test;

namespace {

const QString kAdjustProblem =
    "The following errors were found:\r\n  -The adjustments are not valid or have not been made using Input Boundary Detect.\r\n\r\n\r\nContinue anyway?";
const QString kNotConnected = "The ZR4 board is not connected.\r\n\r\nError Number:  0x80040002";
const QString kIbdWarning =
    "It appears the applied pattern may not define the input active area, and the adjustments are off.\r\n\r\nChange the pattern and click 'Input Boundary Detect' if you wish to try again.";

class AdjustPageTest : public AdjustAndMeasureTest {
  protected:
    std::shared_ptr<frmZR4Adjust::Fields> fields = std::make_shared<frmZR4Adjust::Fields>();

    std::unique_ptr<frmZR4Adjust> Page() { return std::make_unique<frmZR4Adjust>(fields); }

    // A page on a window whose board holds the page's values.
    std::unique_ptr<frmZR4Adjust> SyncedPage(const std::string& source = "ADC") {
        M().InputSource(0, source);
        w->SyncedWithBox(0, true);
        return Page();
    }

    // The board's first four phases measure 10, 30, 30 and 20: phase 1 is the first best one.
    void SetFirstPhaseSums() {
        SetBoard([](zr4sim::Board& b) {
            const int sums[] = {10, 30, 30, 20};
            for (int k = 0; k < 4; ++k)
                b.sumDiff[static_cast<std::size_t>(k)] = sums[k];
        });
    }

    static std::vector<QWidget*> LiveControls(const frmZR4Adjust& p) {
        return {p.cwnHSPhaseDelay, p.cwgSumDiff,  p.cmdSweepADCPhase, p.cmdSet,   p.cwnHAdjust,
                p.cwnVAdjust,      p.cwnVAAdjust, p.cmdIBD,           p.cmdAdjUp, p.cmdAdjDown,
                p.cmdAdjLeft,      p.cmdAdjRight, p.cmdReset};
    }
    static std::vector<bool> Enabled(const std::vector<QWidget*>& controls) {
        std::vector<bool> out;
        for (QWidget* c : controls)
            out.push_back(c->isEnabled());
        return out;
    }
};

TEST_F(AdjustPageTest, LoadFillsTheControlsAndStoreWritesThemBack) {
    OpenBoardWindow();
    M().AdjADCPhase(0, "300");
    M().AdjHAlign(0, "-3");
    M().AdjVAlign(0, "4");
    M().AdjVSize(0, "1");
    M().NVM_UV(0, "0");
    M().NVM_R(0, "1");
    M().NVM_G(0, "0");
    M().NVM_B(0, "1");
    M().AdjRBlack(0, "12");
    M().AdjRContrast(0, "0.5");
    M().AdjGContrast(0, "1.5");
    M().AdjBBrightness(0, "200");
    // A saved sweep of 37 phases whose highest value appears twice; the next input's entries follow.
    for (int k = 0; k < 37; ++k)
        M().SumDiffA1(k, std::to_string(k == 10 || k == 20 ? 900 : 100 + k));
    M().SumDiffA1(512, "5");

    auto page = Page();
    EXPECT_EQ(page->windowTitle(), "Step #6:  Input Adjustments");
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), 300);
    EXPECT_EQ(page->cwnHAdjust->Value(), -3);
    EXPECT_EQ(page->cwnVAdjust->Value(), 4);
    EXPECT_EQ(page->cwnVAAdjust->Value(), 1);
    EXPECT_FALSE(page->cwnVAAdjust->isVisible());
    EXPECT_EQ((std::vector<bool>{page->chkNVM[0]->isChecked(), page->chkNVM[1]->isChecked(),
                                 page->chkNVM[2]->isChecked(), page->chkNVM[3]->isChecked()}),
              (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(page->cwnAdjRBlack->Value(), 12);
    EXPECT_EQ(page->cwnAdjGContrast->Value(), 1.5);
    EXPECT_EQ(page->cwnAdjBBrightness->Value(), 200);
    EXPECT_EQ(page->State().m_SumDiffCount, 37);
    EXPECT_EQ(page->cwgSumDiff->PlotValues("SumDiff").size(), 37);
    // The first of the equal highest values placed the cursor; loading the phase then moved it.
    EXPECT_EQ(page->cwgSumDiff->CursorX("MaxSumDiff"), 300);
    // Loading changed the timing edits (Set is offered) but leaves the page unchanged.
    EXPECT_TRUE(page->cmdSet->isEnabled());
    EXPECT_FALSE(page->State().m_DataChanged);

    for (int k = 0; k < 37; ++k)
        M().SumDiffA1(k, "");
    M().SumDiffA1(37, "stale");
    page->StoreSettings();
    EXPECT_EQ(M().SumDiffA1(0), "100");
    EXPECT_EQ(M().SumDiffA1(10), "900");
    EXPECT_EQ(M().SumDiffA1(36), "136");
    EXPECT_EQ(M().SumDiffA1(37), "");
    EXPECT_EQ(M().SumDiffA1(512), "5");
    EXPECT_EQ(M().AdjHAlign(0), "-3");
    EXPECT_EQ(M().AdjADCPhase(0), "300");
    EXPECT_EQ(M().NVM_UV(0), "0");
    EXPECT_EQ(M().NVM_B(0), "1");
    EXPECT_EQ(M().AdjGContrast(0), "1.5");
    EXPECT_EQ(M().AdjRContrast(0), "0.5");
    EXPECT_EQ(M().AdjBBrightness(0), "200");
}

TEST_F(AdjustPageTest, SweepValuesSurviveAVisitWhoseSavedSweepWasEmptied) {
    OpenBoardWindow();
    M().SumDiffA1(0, "7");
    M().SumDiffA1(1, "9");
    Page().reset();
    EXPECT_EQ(fields->m_SumDiffCount, 2);
    M().SumDiffA1(0, "");
    auto page = Page();
    EXPECT_EQ(page->State().m_SumDiffCount, 2);
    page->StoreSettings();
    EXPECT_EQ(M().SumDiffA1(1), "9");
    EXPECT_EQ(M().SumDiffA1(2), "");
}

TEST_F(AdjustPageTest, AllPhasesSavedLoadExactlyTheInputsEntries) {
    OpenBoardWindow();
    for (int k = 0; k < 1024; ++k)
        M().SumDiffA1(k, std::to_string(k));
    auto page = Page();
    EXPECT_EQ(page->State().m_SumDiffCount, 512);
    EXPECT_EQ(page->cwgSumDiff->PlotValues("SumDiff").back(), 511);
}

TEST_F(AdjustPageTest, LiveControlsFollowTheSourceWhenTheBoardHoldsThePage) {
    OpenBoardWindow();
    struct Case {
        std::string source;
        std::vector<bool> enabled; // phase, graph, sweep, Set, H, V, VA, IBD, up, down, left, right, Reset
    };
    // The phase and its graph belong to the analog input, the shifts to analog and TMDS; Set is
    // offered by the loaded values whatever the source.
    const Case cases[] = {
        {"ADC", {true, true, true, true, true, true, true, true, true, true, true, true, true}},
        {"DVI", {false, false, false, true, true, true, true, true, true, true, true, true, true}},
        {"VIDEO", {false, false, false, true, false, false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // Synchronised when the page loads.
        auto page = SyncedPage(c.source);
        EXPECT_EQ(Enabled(LiveControls(*page)), c.enabled) << c.source;
        EXPECT_FALSE(page->cmdApply->isEnabled());
        EXPECT_TRUE(page->cmdSave->isEnabled());
        page.reset();
        // Synchronised by an Apply on the page: the same controls.
        w->SyncedWithBox(0, false);
        auto applied = Page();
        std::vector<bool> held(13, false);
        held[3] = true; // Set, by the loaded values
        EXPECT_EQ(Enabled(LiveControls(*applied)), held) << c.source;
        applied->cmdApply->click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        EXPECT_EQ(Enabled(LiveControls(*applied)), c.enabled) << c.source << " after Apply";
    }
}

TEST_F(AdjustPageTest, ColourEditUnsynchronisesAndApplySynchronisesAgain) {
    OpenBoardWindow();
    auto page = SyncedPage();
    page->chkNVM[2]->click();
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());
    EXPECT_TRUE(page->cmdRestore->isEnabled());
    EXPECT_EQ(Enabled(LiveControls(*page)), std::vector<bool>(13, false));

    page->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    EXPECT_FALSE(page->cmdApply->isEnabled());
    EXPECT_TRUE(page->cmdSave->isEnabled());
    EXPECT_TRUE(page->cmdAdjUp->isEnabled());
    EXPECT_TRUE(w->SyncedWithBox(0));
    const auto wire = Wire();
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 NVMA=0 1 1 1"), wire.end());
}

TEST_F(AdjustPageTest, FailedApplyReturnsToThePreviousState) {
    OpenBoardWindow(false);
    auto page = Page();
    // No board answered: the buttons stay as created whatever happens.
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());
    page->cwnAdjRBrightness->SetValue(3);
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kNotConnected});
    EXPECT_FALSE(page->State().m_SyncedWithBox);
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdIBD->isEnabled());
}

TEST_F(AdjustPageTest, ArrowsResetAndSetSendTheFourValuesStoreThemAndRefreshTheStatus) {
    OpenBoardWindow();
    M().AdjHAlign(0, "-3");
    M().AdjVAlign(0, "4");
    M().AdjVSize(0, "1");
    M().AdjADCPhase(0, "64");
    auto page = SyncedPage();
    page->cmdAdjLeft->click();
    page->cmdAdjUp->click();
    page->cmdAdjRight->click();
    page->cmdAdjDown->click();
    page->cmdAdjDown->click();
    page->cmdReset->click();
    page->cwnHSPhaseDelay->SetValue(65);
    EXPECT_TRUE(page->cmdSet->isEnabled());
    page->cmdSet->click();
    EXPECT_FALSE(page->cmdSet->isEnabled());
    EXPECT_EQ(Wire(), (std::vector<std::string>{"ZR4 ADJA=-4 4 1 64", "ZR4 Status?", "ZR4 ADJA=-4 5 1 64",
                                                "ZR4 Status?", "ZR4 ADJA=-3 5 1 64", "ZR4 Status?",
                                                "ZR4 ADJA=-3 4 1 64", "ZR4 Status?", "ZR4 ADJA=-3 3 1 64",
                                                "ZR4 Status?", "ZR4 ADJA=0 0 1 64", "ZR4 Status?",
                                                "ZR4 ADJA=0 0 1 65", "ZR4 Status?"}));
    EXPECT_EQ(M().AdjHAlign(0), "0");
    EXPECT_EQ(M().AdjADCPhase(0), "65");
    // The board reports itself adjusted: leaving asks nothing.
    EXPECT_EQ(M().Adjusted(0), "1");
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    // Live changes leave the page's synchronised state alone.
    EXPECT_FALSE(page->State().m_DataChanged);
}

// A phase typed after a live write offers Set again, and a click on Set sends what the edits show:
// the typed phase, also when neither Enter nor leaving the edit has entered it yet.
TEST_F(AdjustPageTest, SetSendsThePhaseTypedAfterALiveWrite) {
    OpenBoardWindow();
    M().AdjHAlign(0, "-3");
    M().AdjVAlign(0, "4");
    M().AdjVSize(0, "1");
    M().AdjADCPhase(0, "64");
    auto page = SyncedPage();
    page->cmdAdjLeft->click();
    ASSERT_FALSE(page->cmdSet->isEnabled());
    QLineEdit* phase = page->cwnHSPhaseDelay->Editor();
    phase->selectAll();
    QTest::keyClicks(phase, "100");
    EXPECT_TRUE(page->cmdSet->isEnabled());
    QTest::mouseClick(page->cmdSet, Qt::LeftButton);
    EXPECT_EQ(Wire(), (std::vector<std::string>{"ZR4 ADJA=-4 4 1 64", "ZR4 Status?", "ZR4 ADJA=-4 4 1 100",
                                                "ZR4 Status?"}));
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), 100);
    EXPECT_EQ(M().AdjADCPhase(0), "100");
    EXPECT_FALSE(page->cmdSet->isEnabled());
}

// The arrows move within the edits' range, as the user's own entries do.
TEST_F(AdjustPageTest, ArrowsStopAtTheEditsRange) {
    OpenBoardWindow();
    M().AdjHAlign(0, "-100");
    M().AdjVAlign(0, "100");
    M().AdjVSize(0, "0");
    M().AdjADCPhase(0, "0");
    auto page = SyncedPage();
    page->cmdAdjLeft->click();
    page->cmdAdjUp->click();
    EXPECT_EQ(Wire(), (std::vector<std::string>{"ZR4 ADJA=-100 100 0 0", "ZR4 Status?",
                                                "ZR4 ADJA=-100 100 0 0", "ZR4 Status?"}));
    EXPECT_EQ(M().AdjHAlign(0), "-100");
}

// A loaded shift beyond the edits' range: an arrow moves it by one in its direction, towards the
// range, or leaves it; it never jumps to the limit on the other side.
TEST_F(AdjustPageTest, ArrowsBeyondTheRangeMoveByOneOrStay) {
    OpenBoardWindow();
    struct Case {
        const char* h;
        const char* v;
        QPushButton* frmZR4Adjust::*arrow;
        const char* sent;
    };
    const Case cases[] = {
        {"130", "0", &frmZR4Adjust::cmdAdjRight, "ZR4 ADJA=130 0 1 0"},
        {"130", "0", &frmZR4Adjust::cmdAdjLeft, "ZR4 ADJA=129 0 1 0"},
        {"-130", "0", &frmZR4Adjust::cmdAdjLeft, "ZR4 ADJA=-130 0 1 0"},
        {"-130", "0", &frmZR4Adjust::cmdAdjRight, "ZR4 ADJA=-129 0 1 0"},
        {"0", "-130", &frmZR4Adjust::cmdAdjDown, "ZR4 ADJA=0 -130 1 0"},
        {"0", "-130", &frmZR4Adjust::cmdAdjUp, "ZR4 ADJA=0 -129 1 0"},
        {"0", "130", &frmZR4Adjust::cmdAdjUp, "ZR4 ADJA=0 130 1 0"},
        {"0", "130", &frmZR4Adjust::cmdAdjDown, "ZR4 ADJA=0 129 1 0"},
    };
    for (const Case& c : cases) {
        M().AdjHAlign(0, c.h);
        M().AdjVAlign(0, c.v);
        M().AdjVSize(0, "1");
        M().AdjADCPhase(0, "0");
        auto page = SyncedPage();
        sim->ClearTranscript();
        (page.get()->*c.arrow)->click();
        EXPECT_EQ(Wire(), (std::vector<std::string>{c.sent, "ZR4 Status?"})) << c.sent;
        const auto words = zr4sim::Words(std::string(c.sent).substr(9));
        EXPECT_EQ(M().AdjHAlign(0), words[0]) << c.sent;
        EXPECT_EQ(M().AdjVAlign(0), words[1]) << c.sent;
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    }
}

// The edits' own keys and the wheel step a loaded value beyond the range as the page's arrows do:
// in the key's direction up to the limit, never on to the limit on the other side; Set then sends
// what the edit shows.
TEST_F(AdjustPageTest, EveryKeyStepsAnEditItsWayOrNotAtAll) {
    OpenBoardWindow();
    enum Key { PageUp, PageDown, Up, Down, WheelUp, WheelDown };
    struct Case {
        CWNumEdit* frmZR4Adjust::*edit;
        const char* h;
        const char* v;
        const char* phase;
        Key key;
        const char* sent;
    };
    const Case cases[] = {
        {&frmZR4Adjust::cwnHAdjust, "129", "0", "0", PageUp, "ZR4 ADJA=129 0 1 0"},
        {&frmZR4Adjust::cwnHAdjust, "129", "0", "0", PageDown, "ZR4 ADJA=124 0 1 0"},
        {&frmZR4Adjust::cwnHAdjust, "129", "0", "0", Up, "ZR4 ADJA=129 0 1 0"},
        {&frmZR4Adjust::cwnHAdjust, "129", "0", "0", Down, "ZR4 ADJA=128 0 1 0"},
        {&frmZR4Adjust::cwnHAdjust, "129", "0", "0", WheelUp, "ZR4 ADJA=129 0 1 0"},
        {&frmZR4Adjust::cwnHAdjust, "129", "0", "0", WheelDown, "ZR4 ADJA=128 0 1 0"},
        {&frmZR4Adjust::cwnHAdjust, "98", "0", "0", PageUp, "ZR4 ADJA=100 0 1 0"},
        {&frmZR4Adjust::cwnVAdjust, "0", "-129", "0", PageDown, "ZR4 ADJA=0 -129 1 0"},
        {&frmZR4Adjust::cwnVAdjust, "0", "-129", "0", PageUp, "ZR4 ADJA=0 -124 1 0"},
        {&frmZR4Adjust::cwnVAdjust, "0", "-98", "0", PageDown, "ZR4 ADJA=0 -100 1 0"},
        {&frmZR4Adjust::cwnHSPhaseDelay, "0", "0", "600", PageUp, "ZR4 ADJA=0 0 1 600"},
        {&frmZR4Adjust::cwnHSPhaseDelay, "0", "0", "600", PageDown, "ZR4 ADJA=0 0 1 595"},
        {&frmZR4Adjust::cwnHSPhaseDelay, "0", "0", "600", Up, "ZR4 ADJA=0 0 1 600"},
        {&frmZR4Adjust::cwnHSPhaseDelay, "0", "0", "3", PageDown, "ZR4 ADJA=0 0 1 0"},
    };
    for (const Case& c : cases) {
        M().AdjHAlign(0, c.h);
        M().AdjVAlign(0, c.v);
        M().AdjVSize(0, "1");
        M().AdjADCPhase(0, c.phase);
        auto page = SyncedPage();
        page->show();
        CWNumEdit* edit = page.get()->*c.edit;
        edit->setFocus();
        if (c.key == WheelUp || c.key == WheelDown) {
            const QPointF at(5, 5);
            QWheelEvent wheel(at, edit->mapToGlobal(at), QPoint(), QPoint(0, c.key == WheelUp ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(edit, &wheel);
        } else {
            const Qt::Key keys[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Down};
            QTest::keyClick(edit, keys[c.key]);
        }
        sim->ClearTranscript();
        page->cmdSet->setEnabled(true);
        page->cmdSet->click();
        EXPECT_EQ(Wire(), (std::vector<std::string>{c.sent, "ZR4 Status?"})) << c.sent << " key " << c.key;
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    }
}

TEST_F(AdjustPageTest, InputBUsesItsOwnLetterAndIndex) {
    OpenBoardWindow();
    ProgramState().CurrentInput = 1;
    M().InputSource(1, "DVI");
    M().AdjHAlign(1, "7");
    SetBoard([](zr4sim::Board& b) { b.boundary[1] = "1 2 3"; });
    w->SyncedWithBox(0, true);
    auto page = Page();
    EXPECT_NE(page->windowTitle(), "Step #6:  Input Adjustments");
    page->cmdAdjRight->click();
    page->cmdIBD->click();
    EXPECT_EQ(Wire(),
              (std::vector<std::string>{"ZR4 ADJB=8 0 1 0", "ZR4 Status?", "ZR4 IBDB", "ZR4 Status?"}));
    EXPECT_EQ(M().AdjHAlign(1), "1");
    EXPECT_EQ(M().AdjVSize(1), "3");
    EXPECT_EQ(M().AdjHAlign(0), "-3");
}

TEST_F(AdjustPageTest, ArrowWithoutAConnectionShowsTheErrorAndChangesNothing) {
    OpenBoardWindow(false);
    auto page = Page();
    const double before = page->cwnHAdjust->Value();
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdAdjLeft_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kNotConnected});
    EXPECT_EQ(page->cwnHAdjust->Value(), before);
    EXPECT_EQ(Wire(), std::vector<std::string>{});
}

TEST_F(AdjustPageTest, UnexpectedPendingTextStopsTheCommand) {
    OpenBoardWindow();
    auto page = SyncedPage();
    sim->SendUnsolicited("ERROR overheated\r\n");
    ASSERT_TRUE(MSComm(w->Link().CommNumber()).WaitForData(5000));
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdSet->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("Unexpected message:  ERROR overheated"));
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("Error Number:  0x80040005"));
    EXPECT_EQ(Wire(), std::vector<std::string>{});
}

TEST_F(AdjustPageTest, BoundaryDetectionWarnsBeyondTwentyAndKeepsTheValues) {
    OpenBoardWindow();
    struct Case {
        std::string found;
        bool warns;
    };
    for (const Case& c :
         {Case{"20 -20 0", false}, Case{"21 0 1", true}, Case{"0 -21 1", true}, Case{"0 0 21", true}}) {
        SetBoard([&](zr4sim::Board& b) { b.boundary[0] = c.found; });
        auto page = SyncedPage();
        h.dialogs.Clear();
        if (c.warns)
            h.dialogs.Answer(MsgAnswer::OK);
        page->cmdIBD->click();
        EXPECT_EQ(h.dialogs.Messages(), c.warns ? QStringList{kIbdWarning} : QStringList{}) << c.found;
        EXPECT_FALSE(page->cmdSet->isEnabled());
        EXPECT_FALSE(BusyPointerShown());
        const auto words = zr4sim::Words(c.found);
        EXPECT_EQ(M().AdjHAlign(0), words[0]);
        EXPECT_EQ(M().AdjVAlign(0), words[1]);
        EXPECT_EQ(M().AdjVSize(0), words[2]);
    }
}

TEST_F(AdjustPageTest, FullSweepFindsTheFirstHighestPhaseAndWritesIt) {
    OpenBoardWindow();
    M().AdjHAlign(0, "1");
    M().AdjVAlign(0, "2");
    M().AdjVSize(0, "1");
    auto page = SyncedPage();
    page->cmdSweepADCPhase->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    EXPECT_EQ(page->State().m_SumDiffCount, 512);
    EXPECT_FALSE(page->State().m_Sweeping);
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    // The board's curve has one best phase, blurred by noise: the sweep takes the first highest sum.
    const auto curve = zr4sim::PhaseSweep(zr4sim::kDefaultBestPhase, zr4sim::kDefaultSweepSeed);
    const int best = static_cast<int>(std::max_element(curve.begin(), curve.end()) - curve.begin());
    EXPECT_LE(std::abs(best - zr4sim::kDefaultBestPhase), 8);
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), best);
    EXPECT_EQ(page->cwgSumDiff->CursorX("MaxSumDiff"), best);
    EXPECT_EQ(page->cwgSumDiff->PlotValues("SumDiff").size(), 512);
    EXPECT_EQ(M().AdjADCPhase(0), std::to_string(best));
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 1024u + 2u);
    EXPECT_EQ(wire[0], "ZR4 ADJA=1 2 1 0");
    EXPECT_EQ(wire[1], "ZR4 SumDiffA");
    EXPECT_EQ(wire[1022], "ZR4 ADJA=1 2 1 511");
    EXPECT_EQ(wire[1024], "ZR4 ADJA=1 2 1 " + std::to_string(best));
    EXPECT_EQ(wire[1025], "ZR4 Status?");
    EXPECT_TRUE(page->cmdApply->isEnabled() == false && page->cmdSave->isEnabled() &&
                page->cmdNext->isEnabled());
    EXPECT_FALSE(BusyPointerShown());

    page->StoreSettings();
    EXPECT_EQ(M().SumDiffA1(best), std::to_string(curve[static_cast<std::size_t>(best)]));
    EXPECT_EQ(M().SumDiffA1(511), std::to_string(curve[511]));
}

TEST_F(AdjustPageTest, StoppedSweepWritesTheBestPhaseMeasured) {
    OpenBoardWindow();
    SetFirstPhaseSums();
    auto page = SyncedPage();
    bool sawHeld = false;
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (page->State().m_Sweeping && page->cwgSumDiff->PlotValues("SumDiff").size() == 4) {
            sawHeld = !page->cmdNext->isEnabled() && !page->cwnAdjRBlack->isEnabled() &&
                      page->cwnHAdjust->isEnabled();
            page->cmdSweepADCPhase->click();
        }
    });
    stopper.start();
    page->cmdSweepADCPhase->click();
    stopper.stop();
    EXPECT_TRUE(sawHeld);
    EXPECT_EQ(page->State().m_SumDiffCount, 4);
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), 1);
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 10u);
    EXPECT_EQ(wire[8], "ZR4 ADJA=-3 4 1 1");
    EXPECT_EQ(wire[9], "ZR4 Status?");
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    EXPECT_TRUE(page->cmdNext->isEnabled());
}

TEST_F(AdjustPageTest, SweepWhoseWriteTimesOutKeepsTheMeasuredPhasesAndWritesNone) {
    OpenBoardWindow(true, "ZR4 ADJA=-3 4 1 7");
    auto page = SyncedPage();
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdSweepADCPhase->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"COMM Timeout!\r\n\r\nError Number:  0x80040001"});
    EXPECT_EQ(page->State().m_SumDiffCount, 7);
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    EXPECT_TRUE(page->cmdNext->isEnabled());
    EXPECT_EQ(Wire().back(), "ZR4 ADJA=-3 4 1 7");
    EXPECT_EQ(M().AdjADCPhase(0), "300");
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(AdjustPageTest, LeavingAsksWhileTheBoardIsNotAdjusted) {
    OpenBoardWindow(false);
    M().Adjusted(0, "0");
    auto page = Page();
    page->cwnAdjGBlack->SetValue(9);
    h.dialogs.Answer(MsgAnswer::No);
    page->cmdNext->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kAdjustProblem});
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(M().AdjGBlack(0), "9");
    EXPECT_FALSE(M().AdjustmentsValid(0));
    EXPECT_TRUE(w->UnsavedData);

    h.dialogs.Answer(MsgAnswer::Yes);
    page->cmdPrevious->click();
    EXPECT_FALSE(w->Canceled);
    EXPECT_TRUE(w->GoBack);
    EXPECT_EQ(page->result(), QDialog::Accepted);
}

TEST_F(AdjustPageTest, HelpTexts) {
    OpenBoardWindow(false);
    auto page = Page();
    EXPECT_EQ(page->cmdAdjUp->toolTip(), "Shift the capture area down.");
    EXPECT_EQ(page->cmdAdjRight->toolTip(), "Shift the capture area left.");
    EXPECT_EQ(page->chkNVM[0]->toolTip(),
              "Chroma Kill.  Can disable color in YUV color space leaving grayscale image.");
    EXPECT_EQ(page->cwnAdjGContrast->toolTip(),
              "Digital adjustment made to the input video by multiplying with the green component.  (0-2)");
    ASSERT_NE(page->ToolTip(), nullptr);
    EXPECT_EQ(page->ToolTip()->MaxTipWidth(), 240);
    EXPECT_EQ(
        page->ToolTip()->ToolText(page->cmdIBD),
        "Adjusts the input capture area to the correct boundaries.\r\n\r\nWhen using the boundary detect, apply a pattern or bright image that defines the input\r\nactive area as specified in step #1: Input Setup.");
    EXPECT_TRUE(
        page->ToolTip()
            ->ToolText(page->cmdSweepADCPhase)
            .startsWith(
                "Runs a test of varying the ADC clock phase delay and measuring the sum of differences\r\nfor horizontally adjacent pixels.  The results are then plotted.\r\n\r\nWhen using"));
}

} // namespace

namespace {

TEST_F(AdjustPageTest, MovingTheCursorSetsThePhaseWithoutMarkingThePage) {
    OpenBoardWindow();
    auto page = SyncedPage();
    page->cmdSet->setEnabled(false);
    emit page->cwgSumDiff->CursorChange("MaxSumDiff", 200.4);
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), 200);
    EXPECT_EQ(page->cwgSumDiff->CursorX("MaxSumDiff"), 200);
    EXPECT_TRUE(page->cmdSet->isEnabled());
    EXPECT_FALSE(page->State().m_DataChanged);
    EXPECT_FALSE(page->cmdApply->isEnabled());
}

TEST_F(AdjustPageTest, ClosingThePageEndsARunningSweep) {
    OpenBoardWindow();
    auto page = SyncedPage();
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (page->State().m_Sweeping && page->cwgSumDiff->PlotValues("SumDiff").size() == 3)
            page->close();
    });
    closer.start();
    page->cmdSweepADCPhase->click();
    closer.stop();
    EXPECT_EQ(page->State().m_SumDiffCount, 3);
    EXPECT_FALSE(page->State().m_Sweeping);
    // The end steps still write the best of the phases measured.
    const auto& sums = page->State().m_SumDiff;
    const auto best = std::max_element(sums.begin(), sums.begin() + 3) - sums.begin();
    EXPECT_EQ(M().AdjADCPhase(0), std::to_string(best));
}

TEST_F(AdjustPageTest, TableWindowSelectsItsTableBeforeEveryLiveCommand) {
    OpenBoardWindow(false);
    // A table window talks through its project's link.
    StandInProjectLink project;
    ASSERT_TRUE(project.Connect(kPortA));
    project.ShowTableWindow(w, "1", 3);
    sim->ClearTranscript();
    auto page = SyncedPage();
    page->cmdAdjUp->click();
    page->cmdIBD->click();
    const auto wire = Wire();
    ASSERT_GE(wire.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(wire.begin(), wire.begin() + 2)),
              (std::vector<std::string>{"ZR4 Table=3", "ZR4 ADJA=-3 5 1 300"}));
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 IBDA"), wire.end());
    EXPECT_EQ(*(std::find(wire.begin(), wire.end(), "ZR4 IBDA") - 1), "ZR4 Table=3");
}

// A table the board refuses to select gets nothing meant for it: the live line stays unsent.
TEST_F(AdjustPageTest, ARefusedTableSelectionStopsTheLiveCommand) {
    OpenBoardWindow(false);
    StandInProjectLink project;
    ASSERT_TRUE(project.Connect(kPortA));
    project.ShowTableWindow(w, "1", 3);
    sim->ClearTranscript();
    auto page = SyncedPage();
    for (QPushButton* button : {page->cmdAdjUp, page->cmdIBD}) {
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Table=3"));
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        button->click();
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].contains("The board refused to select table 3"))
            << h.dialogs.Messages()[0].toStdString();
        EXPECT_EQ(Wire().back(), "ZR4 Table=3") << "nothing after the refused selection";
        EXPECT_FALSE(BusyPointerShown());
    }
}

// A refused live command says so, and what it carried is not taken as the board's own: the
// window's data keep their values and Set stays offered.
TEST_F(AdjustPageTest, ARefusedLiveCommandIsNotTakenAsTheBoardsOwn) {
    OpenBoardWindow();
    M().AdjHAlign(0, "-3");
    M().AdjVAlign(0, "4");
    auto page = SyncedPage();
    const std::vector<std::pair<QPushButton*, std::string>> cells = {
        {page->cmdAdjUp, "ZR4 ADJA="}, {page->cmdIBD, "ZR4 IBDA"}, {page->cmdSweepADCPhase, "ZR4 SumDiffA"}};
    for (const auto& [button, line] : cells) {
        SCOPED_TRACE(line);
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, line));
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        button->click();
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("Unexpected Response:  ") &&
                    h.dialogs.Messages()[0].contains("ERROR"))
            << h.dialogs.Messages()[0].toStdString();
        EXPECT_EQ(Wire().back().rfind(line, 0), 0u) << "nothing after the refused line";
        EXPECT_EQ(M().AdjHAlign(0), "-3");
        EXPECT_EQ(M().AdjVAlign(0), "4");
        EXPECT_EQ(M().AdjADCPhase(0), "300");
        EXPECT_TRUE(page->cmdSet->isEnabled());
        EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
        EXPECT_FALSE(BusyPointerShown());
    }

    // At the high feedback level any reply text is a refusal; the echo and the end are none.
    ProgramState().FeedbackHigh = true;
    h.dialogs.Clear();
    page->cmdAdjUp->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    EXPECT_EQ(Wire().back(), "ZR4 Status?");
    EXPECT_FALSE(page->cmdSet->isEnabled());
}

TEST_F(AdjustPageTest, RestoreReloadsThePageFromTheBoard) {
    OpenBoardWindow();
    auto page = SyncedPage();
    EXPECT_EQ(page->cwnHAdjust->Value(), -3);
    h.dialogs.Answer(MsgAnswer::Yes);
    page->cmdRestore->click();
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"Any changes that have been made will be lost.\r\n\r\nContinue?"});
    // The board's stored settings are its defaults.
    EXPECT_EQ(page->cwnHAdjust->Value(), 0);
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), 0);
    EXPECT_FALSE(page->State().m_DataChanged);
}

TEST_F(AdjustPageTest, TheWizardShowsThePageAsItsLastStep) {
    OpenBoardWindow();
    Services().wizardPage = [](int step) -> std::unique_ptr<QDialog> {
        return step == frmZR4ModuleWizard::StepAdjust ? CreateAdjustPage() : nullptr;
    };
    M().Adjusted(0, "1");
    bool shown = false;
    WithModals({[&](QWidget* modal) {
                   auto* page = qobject_cast<frmZR4Adjust*>(modal);
                   ASSERT_NE(page, nullptr);
                   shown = true;
                   EXPECT_EQ(page->windowTitle(), "Step #6:  Input Adjustments");
                   page->cmdNext->click();
               }},
               [&] { w->cwbInputAdjustmentsA()->click(); });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w->Canceled);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

// Escape ends no page: with the focus on a check box or a button of the adjustments page, the
// wizard keeps the page and its unapplied colour edits, and Finish takes them along.
TEST_F(AdjustPageTest, EscapeInTheWizardKeepsThePageAndItsEdits) {
    OpenBoardWindow();
    Services().wizardPage = [](int step) -> std::unique_ptr<QDialog> {
        return step == frmZR4ModuleWizard::StepAdjust ? CreateAdjustPage() : nullptr;
    };
    M().Adjusted(0, "1");
    M().AdjRBlack(0, "12");
    w->UnsavedData = false;
    WithModals({[&](QWidget* modal) {
                   auto* page = qobject_cast<frmZR4Adjust*>(modal);
                   ASSERT_NE(page, nullptr);
                   page->cwnAdjRBlack->SetValue(40);
                   for (QWidget* focus :
                        {static_cast<QWidget*>(page->chkNVM[1]), static_cast<QWidget*>(page->cmdRestore),
                         static_cast<QWidget*>(page)}) {
                       focus->setFocus();
                       QueueKeyClick(focus, Qt::Key_Escape);
                       RunTheEventLoop();
                       EXPECT_TRUE(page->isVisible()) << focus->metaObject()->className();
                   }
                   if (page->isVisible())
                       page->cmdNext->click();
               }},
               [&] { w->cwbInputAdjustmentsA()->click(); });
    EXPECT_FALSE(w->Canceled);
    EXPECT_EQ(M().AdjRBlack(0), "40");
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

} // namespace

namespace {

TEST_F(AdjustPageTest, SweepFailingAtItsFirstPhaseLeavesNoStaleCount) {
    OpenBoardWindow(true, "ZR4 ADJA=-3 4 1 0");
    for (int k = 0; k < 512; ++k)
        M().SumDiffA1(k, "5");
    auto page = SyncedPage();
    ASSERT_EQ(page->State().m_SumDiffCount, 512);
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdSweepADCPhase->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"COMM Timeout!\r\n\r\nError Number:  0x80040001"});
    EXPECT_EQ(page->State().m_SumDiffCount, 0);
    page->StoreSettings();
    EXPECT_EQ(M().SumDiffA1(0), "");
}

} // namespace

namespace {

TEST_F(AdjustPageTest, LoadThatFailsLeavesThePageWorking) {
    OpenBoardWindow();
    auto page = SyncedPage();
    // A chroma kill value that no check box can take makes the (re)load fail part-way.
    M().NVM_UV(0, "99999");
    EXPECT_THROW(page->Form_Load(), ZrError);
    EXPECT_FALSE(page->State().m_Loading);
    // The page still follows its edits.
    page->chkNVM[1]->click();
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());
}

} // namespace

namespace {

TEST_F(AdjustPageTest, BoundaryDetectionWithAFieldThatIsNoNumberStopsAtThatField) {
    OpenBoardWindow();
    SetBoard([](zr4sim::Board& b) { b.boundary[0] = "5 x 1"; });
    auto page = SyncedPage();
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdIBD->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Type mismatch\r\n\r\nError Number:  0xD"});
    EXPECT_FALSE(BusyPointerShown());
    EXPECT_EQ(page->cwnHAdjust->Value(), 5); // converted before the field that failed
    EXPECT_EQ(page->cwnVAdjust->Value(), 4);
    EXPECT_EQ(M().AdjHAlign(0), "-3"); // nothing stored, no status read
    EXPECT_EQ(Wire(), std::vector<std::string>{"ZR4 IBDA"});
}

} // namespace

namespace {

TEST_F(AdjustPageTest, DoubleClickOnStopDoesNotStartASweepInsideTheStoppingOne) {
    OpenBoardWindow();
    SetFirstPhaseSums();
    auto page = SyncedPage();
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (page->State().m_Sweeping && page->cwgSumDiff->PlotValues("SumDiff").size() == 4) {
            // Both presses reach the page between two phases.
            page->cmdSweepADCPhase->click();
            page->cmdSweepADCPhase->click();
        }
    });
    stopper.start();
    page->cmdSweepADCPhase->click();
    stopper.stop();
    EXPECT_EQ(page->State().m_SumDiffCount, 4);
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), 1);
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 10u);
    EXPECT_EQ(wire[8], "ZR4 ADJA=-3 4 1 1");
    EXPECT_FALSE(page->State().m_Sweeping);
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
}

} // namespace

namespace {

TEST_F(AdjustPageTest, LoadingTheDefaultsOffersSetWhateverTheStateAndSource) {
    OpenBoardWindow();
    struct Case {
        bool synced;
        std::string source;
    };
    for (const Case& c : {Case{false, "ADC"}, Case{true, "VIDEO"}, Case{true, "DVI"}}) {
        M().AdjHAlign(0, "0");
        M().AdjVAlign(0, "0");
        M().AdjVSize(0, "1");
        M().AdjADCPhase(0, "0");
        M().InputSource(0, c.source);
        w->SyncedWithBox(0, c.synced);
        auto page = Page();
        EXPECT_TRUE(page->cmdSet->isEnabled()) << c.source;
        EXPECT_EQ(page->cwgSumDiff->CursorX("MaxSumDiff"), 0) << c.source;
        EXPECT_EQ(page->cmdApply->isEnabled(), !c.synced) << c.source;
    }
}

} // namespace

namespace {

class SweepInputTest : public AdjustPageTest {
  protected:
    std::unique_ptr<frmZR4Adjust> ShownPage() {
        auto page = SyncedPage();
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        sim->ClearTranscript();
        return page;
    }
    int Plotted(const frmZR4Adjust& page) const {
        return static_cast<int>(page.cwgSumDiff->PlotValues("SumDiff").size());
    }
};

// A press on STOP that the window system hands over while the sweep gives the page its events
// after a phase stops the sweep after that phase, not one phase later.
TEST_F(SweepInputTest, AStopPressEndsTheSweepAfterThePhaseItCameIn) {
    OpenBoardWindow();
    auto page = ShownPage();
    bool queued = false;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // Phase 4 is plotted and the sweep is taking the page's events. The window system reads
        // the press in this pass and queues it in the next, as an X connection's reader does.
        if (!queued && page->State().m_Sweeping && Plotted(*page) == 5 && page->State().m_SumDiffCount == 4) {
            QMetaObject::invokeMethod(
                page.get(), [&] { QueueClick(page->cmdSweepADCPhase); }, Qt::QueuedConnection);
            queued = true;
        }
    });
    presser.start();
    page->cmdSweepADCPhase->click();
    presser.stop();
    RunTheEventLoop();
    ASSERT_TRUE(queued);
    EXPECT_EQ(page->State().m_SumDiffCount, 5);
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 12u);
    EXPECT_EQ(wire[8], "ZR4 ADJA=-3 4 1 4");
    EXPECT_EQ(wire[10].rfind("ZR4 ADJA=-3 4 1 ", 0), 0u) << wire[10];
    EXPECT_EQ(wire[11], "ZR4 Status?");
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
}

// The second press of a double click on STOP, handed over while the stopped sweep writes its best
// phase, belongs to that sweep: no new sweep starts after it.
TEST_F(SweepInputTest, TheSecondPressOfADoubleClickOnStopStartsNoSweep) {
    OpenBoardWindow();
    SetFirstPhaseSums();
    auto page = ShownPage();
    int step = 0;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (step == 0 && page->State().m_Sweeping && Plotted(*page) == 4) {
            page->cmdSweepADCPhase->click(); // the first press: STOP
            step = 1;
        } else if (step == 1 && page->State().m_SumDiffCount == 4) {
            // The sweep has left its loop and is ending: the second press comes in now.
            QueueClick(page->cmdSweepADCPhase);
            step = 2;
        }
    });
    presser.start();
    page->cmdSweepADCPhase->click();
    presser.stop();
    RunTheEventLoop();
    ASSERT_EQ(step, 2);
    EXPECT_EQ(page->State().m_SumDiffCount, 4);
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), 1);
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 10u);
    EXPECT_EQ(wire[8], "ZR4 ADJA=-3 4 1 1");
    EXPECT_EQ(wire[9], "ZR4 Status?");
    EXPECT_FALSE(page->State().m_Sweeping);
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    EXPECT_TRUE(page->cmdNext->isEnabled());
}

// A press on STOP while a full sweep writes the phase it found stops nothing more: the found phase
// stays written and the graph keeps the whole sweep.
TEST_F(SweepInputTest, AStopPressWhileAFullSweepEndsStartsNoSweep) {
    OpenBoardWindow();
    auto page = ShownPage();
    // All phases are measured and the best one written: the press comes in while the sweep reads
    // the board's status, whatever the machine's load (the board sees the line before it answers).
    const PendingClick stop(page->cmdSweepADCPhase);
    auto posted = std::make_shared<std::atomic<bool>>(false);
    sim->OnTranscript([stop, posted](const zr4sim::TranscriptEntry& e) {
        if (e.dir == zr4sim::TranscriptEntry::Dir::In && e.bytes.find("ZR4 Status?") != std::string::npos &&
            !posted->exchange(true))
            stop.Post();
    });
    page->cmdSweepADCPhase->click();
    RunTheEventLoop();
    sim->OnTranscript(nullptr);
    ASSERT_TRUE(*posted);
    const auto curve = zr4sim::PhaseSweep(zr4sim::kDefaultBestPhase, zr4sim::kDefaultSweepSeed);
    const int best = static_cast<int>(std::max_element(curve.begin(), curve.end()) - curve.begin());
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 1024u + 2u);
    EXPECT_EQ(wire[1024], "ZR4 ADJA=-3 4 1 " + std::to_string(best));
    EXPECT_EQ(page->cwnHSPhaseDelay->Value(), best);
    EXPECT_EQ(page->State().m_SumDiffCount, 512);
    EXPECT_EQ(Plotted(*page), 512);
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
}

// A real double click on STOP: the first click stops the sweep, which writes its best phase and
// gives the page back within milliseconds; the second click comes 100 to 250 ms after the first,
// long after that. It belongs to STOP all the same. A click after the platform's double-click
// interval is a new click on "Sweep ADC Phase" and starts a sweep.
TEST_F(SweepInputTest, TheSecondClickOfADoubleClickOnStopStartsNoSweepAfterTheEnd) {
    OpenBoardWindow();
    SetFirstPhaseSums();
    auto page = ShownPage();
    const PendingClick button(page->cmdSweepADCPhase);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct Case {
        int gap; // ms from the first press to the second
        bool starts;
    };
    ulong time = 100000;
    for (const Case c : {Case{150, false}, Case{250, false}, Case{interval + 100, true}}) {
        time += 10000;
        sim->ClearTranscript();
        bool stopped = false;
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            // The graph shows the last sweep until the new one has measured its first phase.
            if (!stopped && page->State().m_Sweeping && Plotted(*page) == 4 &&
                page->State().m_SumDiffCount == 3) {
                button.Press(time);
                button.Release(time + 80);
                stopped = true;
            } else if (stopped && page->State().m_Sweeping && Plotted(*page) == 2 &&
                       page->State().m_SumDiffCount == 1) {
                page->cmdSweepADCPhase->click(); // stops a new sweep early
            }
        });
        presser.start();
        page->cmdSweepADCPhase->click();
        ASSERT_TRUE(stopped);
        ASSERT_EQ(Wire().size(), 10u) << "four phases, the best one and the status";
        EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
        // The second click of the double click, after the end.
        button.Press(time + ulong(c.gap));
        button.Release(time + ulong(c.gap) + 80);
        RunTheEventLoop();
        presser.stop();
        const auto wire = Wire();
        if (c.starts) {
            ASSERT_GT(wire.size(), 10u) << c.gap;
            EXPECT_EQ(wire[10], "ZR4 ADJA=-3 4 1 0") << c.gap;
        } else {
            EXPECT_EQ(wire.size(), 10u) << c.gap;
            EXPECT_EQ(page->State().m_SumDiffCount, 4) << c.gap;
            EXPECT_EQ(page->cwnHSPhaseDelay->Value(), 1) << c.gap;
        }
        EXPECT_FALSE(page->State().m_Sweeping);
        EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    }
}

// A press that begins on STOP during the last phase and ends after the sweep has ended (the mouse
// button or the space bar held down across the end) starts no sweep.
TEST_F(SweepInputTest, APressBegunOnStopAndReleasedAfterTheEndStartsNoSweep) {
    OpenBoardWindow();
    auto page = ShownPage();
    page->cmdSweepADCPhase->setFocus();
    const PendingClick button(page->cmdSweepADCPhase);
    for (const bool mouse : {true, false}) {
        sim->ClearTranscript();
        // The press comes in while the board measures the last phase.
        auto sums = std::make_shared<std::atomic<int>>(0);
        const ulong time = mouse ? 300000 : 400000;
        sim->OnTranscript([&page, button, sums, mouse, time](const zr4sim::TranscriptEntry& e) {
            if (e.dir != zr4sim::TranscriptEntry::Dir::In ||
                e.bytes.find("ZR4 SumDiffA") == std::string::npos || ++*sums != 512)
                return;
            // Handed over on the window's thread, where the window system keeps its devices.
            QMetaObject::invokeMethod(
                page.get(),
                [button, mouse, time] {
                    if (mouse)
                        button.Press(time);
                    else
                        button.Key(time, QEvent::KeyPress, Qt::Key_Space);
                },
                Qt::QueuedConnection);
        });
        page->cmdSweepADCPhase->click();
        sim->OnTranscript(nullptr);
        ASSERT_EQ(sums->load(), 512);
        ASSERT_EQ(Wire().size(), 1024u + 2u);
        EXPECT_TRUE(page->cmdSweepADCPhase->isDown()) << mouse;
        // Released after the end: the press was aimed at STOP.
        if (mouse) {
            button.Release(time + 300);
        } else {
            button.Key(time + 300, QEvent::KeyPress, Qt::Key_Space, true);
            button.Key(time + 300, QEvent::KeyRelease, Qt::Key_Space);
        }
        RunTheEventLoop();
        EXPECT_FALSE(page->cmdSweepADCPhase->isDown()) << mouse;
        EXPECT_EQ(Wire().size(), 1024u + 2u) << mouse;
        EXPECT_EQ(page->State().m_SumDiffCount, 512);
        EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    }
    // A new press on "Sweep ADC Phase" starts a sweep, by key as by mouse.
    sim->ClearTranscript();
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (page->State().m_Sweeping && Plotted(*page) == 2 && page->State().m_SumDiffCount == 1)
            page->cmdSweepADCPhase->click();
    });
    stopper.start();
    button.Key(500000, QEvent::KeyPress, Qt::Key_Space);
    button.Key(500080, QEvent::KeyRelease, Qt::Key_Space);
    RunTheEventLoop();
    stopper.stop();
    const auto wire = Wire();
    ASSERT_GT(wire.size(), 1u);
    EXPECT_EQ(wire[0], "ZR4 ADJA=-3 4 1 0");
}

// The board's whole sweep went out and its best phase was written: the lines of one full sweep.
void ExpectOneWholeSweep(const std::vector<std::string>& wire) {
    const auto curve = zr4sim::PhaseSweep(zr4sim::kDefaultBestPhase, zr4sim::kDefaultSweepSeed);
    const int best = static_cast<int>(std::max_element(curve.begin(), curve.end()) - curve.begin());
    ASSERT_EQ(wire.size(), 1024u + 2u);
    EXPECT_EQ(wire[0], "ZR4 ADJA=-3 4 1 0");
    EXPECT_EQ(wire[1022], "ZR4 ADJA=-3 4 1 511");
    EXPECT_EQ(wire[1024], "ZR4 ADJA=-3 4 1 " + std::to_string(best));
    EXPECT_EQ(wire[1025], "ZR4 Status?");
}

// A real double click on "Sweep ADC Phase": the first click starts the sweep and the button turns
// into STOP; the second press of the double click belongs to the first and stops nothing. A second
// click after the platform's double-click interval is a click on STOP of its own.
TEST_F(SweepInputTest, TheSecondClickOfADoubleClickOnSweepStopsNothing) {
    OpenBoardWindow();
    auto page = ShownPage();
    const PendingClick button(page->cmdSweepADCPhase);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct Case {
        int gap; // ms from the first press to the second
        bool stops;
    };
    ulong time = 600000;
    for (const Case c : {Case{150, false}, Case{250, false}, Case{interval + 100, true}}) {
        SCOPED_TRACE(c.gap);
        time += 10000;
        sim->ClearTranscript();
        // Both clicks wait in the window system's queue: the first starts the sweep, which takes
        // the second with the events it delivers after its first phase.
        button.Click(time);
        button.Click(time + ulong(c.gap));
        RunTheEventLoop();
        if (c.stops) {
            EXPECT_LT(page->State().m_SumDiffCount, 512);
            EXPECT_LT(Wire().size(), 1024u + 2u);
            EXPECT_EQ(Wire().back(), "ZR4 Status?");
        } else {
            ExpectOneWholeSweep(Wire());
            EXPECT_EQ(page->State().m_SumDiffCount, 512);
            EXPECT_EQ(Plotted(*page), 512);
        }
        EXPECT_FALSE(page->State().m_Sweeping);
        EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    }
}

// Presses a little faster than the double-click interval do not chain into one gesture with no
// end: a double click is two presses and a triple click three, counted from the gesture's first
// press. Clicked every 250 ms, the first click starts the sweep, the second and third belong to
// it, the fourth stops it, and the two after that belong to the stop and start nothing.
TEST_F(SweepInputTest, ClicksEveryQuarterSecondStopTheSweepAtTheFourth) {
    OpenBoardWindow();
    auto page = ShownPage();
    const PendingClick button(page->cmdSweepADCPhase);
    ASSERT_GT(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 250);
    const ulong time = 650000;
    for (ulong i = 0; i < 6; ++i)
        button.Click(time + 250 * i);
    RunTheEventLoop();
    const auto wire = Wire();
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire.front(), "ZR4 ADJA=-3 4 1 0");
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 Status?"), 1) << "one sweep, stopped";
    EXPECT_EQ(wire.back(), "ZR4 Status?");
    EXPECT_LT(page->State().m_SumDiffCount, 512);
    EXPECT_FALSE(page->State().m_Sweeping);
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
}

// The space bar held on "Sweep ADC Phase" starts one sweep, however the window system hands over
// its repeats: with the repeat flag, as a release and press pair without it (the pair's release
// clicks the button at once, and the sweep then takes the rest of the key's repeats). None of them
// is a press on STOP.
TEST_F(SweepInputTest, TheSpaceBarHeldOnSweepRunsOneWholeSweep) {
    OpenBoardWindow();
    auto page = ShownPage();
    page->cmdSweepADCPhase->setFocus();
    const PendingClick button(page->cmdSweepADCPhase);
    using Repeats = PendingClick::Repeats;
    ulong time = 700000;
    for (const Repeats repeats : {Repeats::Flagged, Repeats::UnflaggedPairs}) {
        SCOPED_TRACE(static_cast<int>(repeats));
        time += 10000;
        sim->ClearTranscript();
        button.HoldSpace(time, 6, repeats);
        RunTheEventLoop();
        ExpectOneWholeSweep(Wire());
        EXPECT_FALSE(page->cmdSweepADCPhase->isDown());
        EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    }
}

// The space bar pressed on STOP during the last phase and held across the end: whatever form its
// repeats take, they belong to the press on STOP and start no sweep.
TEST_F(SweepInputTest, TheSpaceBarHeldOnStopAcrossTheEndStartsNoSweep) {
    OpenBoardWindow();
    auto page = ShownPage();
    page->cmdSweepADCPhase->setFocus();
    const PendingClick button(page->cmdSweepADCPhase);
    using Repeats = PendingClick::Repeats;
    ulong time = 800000;
    for (const Repeats repeats : {Repeats::Flagged, Repeats::UnflaggedPairs}) {
        SCOPED_TRACE(static_cast<int>(repeats));
        time += 10000;
        sim->ClearTranscript();
        auto sums = std::make_shared<std::atomic<int>>(0);
        sim->OnTranscript([&page, button, sums, time](const zr4sim::TranscriptEntry& e) {
            if (e.dir != zr4sim::TranscriptEntry::Dir::In ||
                e.bytes.find("ZR4 SumDiffA") == std::string::npos || ++*sums != 512)
                return;
            QMetaObject::invokeMethod(
                page.get(), [button, time] { button.Key(time, QEvent::KeyPress, Qt::Key_Space); },
                Qt::QueuedConnection);
        });
        page->cmdSweepADCPhase->click();
        sim->OnTranscript(nullptr);
        ASSERT_EQ(sums->load(), 512);
        ExpectOneWholeSweep(Wire());
        // The key's repeats and its release come after the end.
        button.Key(button.SpaceRepeats(time, 6, repeats), QEvent::KeyRelease, Qt::Key_Space);
        RunTheEventLoop();
        EXPECT_EQ(Wire().size(), 1024u + 2u);
        EXPECT_FALSE(page->cmdSweepADCPhase->isDown());
        EXPECT_EQ(page->State().m_SumDiffCount, 512);
        EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
    }
}

// Escape ends no page: pressed during a sweep, with the focus on the sweep button, it neither
// closes the page nor stops the sweep.
TEST_F(SweepInputTest, EscapeDuringASweepKeepsThePageAndTheSweep) {
    OpenBoardWindow();
    auto page = ShownPage();
    page->cmdSweepADCPhase->setFocus();
    int finished = 0;
    QObject::connect(page.get(), &QDialog::finished, [&finished] { ++finished; });
    bool queued = false;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (!queued && page->State().m_Sweeping && Plotted(*page) == 4) {
            QueueKeyClick(page->cmdSweepADCPhase, Qt::Key_Escape);
            queued = true;
        }
    });
    presser.start();
    page->cmdSweepADCPhase->click();
    presser.stop();
    RunTheEventLoop();
    ASSERT_TRUE(queued);
    ExpectOneWholeSweep(Wire());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(page->isVisible());
}

// What may send to the board, besides the sweep button.
std::vector<QWidget*> Senders(const frmZR4Adjust& p) {
    return {p.cmdApply,   p.cmdSave,    p.cmdRestore,  p.cmdIBD,   p.cmdAdjUp,
            p.cmdAdjDown, p.cmdAdjLeft, p.cmdAdjRight, p.cmdReset, p.cmdSet};
}

TEST_F(AdjustPageTest, ASweepCanAlwaysBeStoppedAndNothingElseSendsMeanwhile) {
    OpenBoardWindow();
    auto page = SyncedPage();
    bool checked = false;
    QTimer meddler;
    meddler.setInterval(0);
    QObject::connect(&meddler, &QTimer::timeout, [&] {
        if (!page->State().m_Sweeping || page->cwgSumDiff->PlotValues("SumDiff").size() != 4 || checked)
            return;
        checked = true;
        // A chroma-kill change, a shift and a cursor move between two phases.
        page->chkNVM[1]->click();
        page->cwnHAdjust->SetValue(page->cwnHAdjust->Value() + 1);
        emit page->cwgSumDiff->CursorChange("MaxSumDiff", 100);
        EXPECT_TRUE(page->cmdSweepADCPhase->isEnabled());
        EXPECT_EQ(page->cmdSweepADCPhase->text(), "STOP");
        EXPECT_EQ(Enabled(Senders(*page)), std::vector<bool>(10, false));
        page->cmdSweepADCPhase->click();
    });
    meddler.start();
    page->cmdSweepADCPhase->click();
    meddler.stop();
    ASSERT_TRUE(checked);
    EXPECT_EQ(page->State().m_SumDiffCount, 4);
    // Only the sweep talked to the board: four phases and the best one, then the status.
    const auto wire = Wire();
    ASSERT_EQ(wire.size(), 10u);
    EXPECT_EQ(wire[8].rfind("ZR4 ADJA=-2 4 1 ", 0), 0u) << wire[8];
    // Put right at the end: the chroma kill made the page differ from the board.
    EXPECT_FALSE(page->State().m_SyncedWithBox);
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdSave->isEnabled());
    EXPECT_EQ(Enabled(LiveControls(*page)), std::vector<bool>(13, false));
    EXPECT_TRUE(page->cmdNext->isEnabled());
    EXPECT_TRUE(page->cwnAdjRBlack->isEnabled());
    EXPECT_EQ(page->cmdSweepADCPhase->text(), "Sweep ADC Phase");
}

TEST_F(AdjustPageTest, BoundaryBeyondTheEditsLeavesThePageForAnApply) {
    OpenBoardWindow();
    SetBoard([](zr4sim::Board& b) { b.boundary[0] = "150 -3 1"; });
    auto page = SyncedPage();
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdIBD->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kIbdWarning});
    EXPECT_EQ(page->cwnHAdjust->Value(), 100);
    EXPECT_EQ(M().AdjHAlign(0), "100");
    // The board holds 150, the page 100: the page is no longer the board's.
    EXPECT_FALSE(page->State().m_SyncedWithBox);
    EXPECT_TRUE(page->cmdApply->isEnabled());
    EXPECT_FALSE(page->cmdIBD->isEnabled());
    sim->ClearTranscript();
    page->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kIbdWarning});
    const auto wire = Wire();
    EXPECT_NE(std::find_if(wire.begin(), wire.end(),
                           [](const std::string& l) { return l.rfind("ZR4 ADJA=100 -3 1 ", 0) == 0; }),
              wire.end());
    EXPECT_TRUE(page->State().m_SyncedWithBox);
    // Within the edits' range the page stays the board's.
    SetBoard([](zr4sim::Board& b) { b.boundary[0] = "30 -3 1"; });
    h.dialogs.Answer(MsgAnswer::OK);
    page->cmdIBD->click();
    EXPECT_TRUE(page->State().m_SyncedWithBox);
    EXPECT_FALSE(page->cmdApply->isEnabled());
}

// The detection stores the cut values into the window's data at once; however the page is then
// left, by its close box too, the window no longer claims that the board holds its data.
TEST_F(AdjustPageTest, BoundaryBeyondTheEditsThenTheCloseBoxLeavesTheWindowForAnApply) {
    OpenBoardWindow();
    Services().wizardPage = [](int step) -> std::unique_ptr<QDialog> {
        return step == frmZR4ModuleWizard::StepAdjust ? CreateAdjustPage() : nullptr;
    };
    M().InputSource(0, "ADC");
    w->SyncedWithBox(0, true);
    SetBoard([](zr4sim::Board& b) { b.boundary[0] = "500 -500 1"; });
    WithModals({[&](QWidget* modal) {
                   auto* page = qobject_cast<frmZR4Adjust*>(modal);
                   ASSERT_NE(page, nullptr);
                   ASSERT_TRUE(page->cmdIBD->isEnabled());
                   h.dialogs.Answer(MsgAnswer::OK);
                   page->cmdIBD->click();
                   EXPECT_EQ(page->cwnHAdjust->Value(), 100);
                   page->close();
               }},
               [&] { w->cwbInputAdjustmentsA()->click(); });
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(M().AdjHAlign(0), "100");
    EXPECT_EQ(M().AdjVAlign(0), "-100");
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(w->cwbApply->isEnabled());
    EXPECT_FALSE(w->cwbSave->isEnabled());
}

TEST_F(AdjustPageTest, EachConnectionWindowHasItsOwnSweep) {
    OpenBoardWindow();
    for (int k = 0; k < 37; ++k)
        M().SumDiffA1(k, std::to_string(1000 + k));
    const auto page = [] {
        return std::unique_ptr<frmZR4Adjust>(static_cast<frmZR4Adjust*>(CreateAdjustPage().release()));
    };
    EXPECT_EQ(page()->State().m_SumDiffCount, 37);

    // A second window that never swept shows and stores no sweep.
    frmZR4ModuleWizard* other = NewWindow(0);
    ASSERT_EQ(main->ActiveConnection(), other);
    other->Moduleinfo.SumDiffA1(0, "");
    {
        auto p = page();
        EXPECT_EQ(p->State().m_SumDiffCount, 0);
        EXPECT_TRUE(p->cwgSumDiff->PlotValues("SumDiff").empty());
        p->StoreSettings();
        EXPECT_EQ(other->Moduleinfo.SumDiffA1(0), "");
    }

    // The first window keeps its values from visit to visit, also when its saved sweep was emptied.
    main->findChild<QMdiArea*>()->setActiveSubWindow(Sub(w));
    ASSERT_EQ(main->ActiveConnection(), w);
    M().SumDiffA1(0, "");
    EXPECT_EQ(page()->State().m_SumDiffCount, 37);

    // The fields go with their window.
    const std::weak_ptr<frmZR4Adjust::Fields> fields = AdjustPageFieldsOf(*w);
    ASSERT_FALSE(fields.expired());
    w->UnsavedData = false;
    Sub(w)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fields.expired());
}

} // namespace
