/*
 * Tests the sequence step editor dialog by filling the shared sequence work lists, building the
 * dialog for one kind, and driving its buttons, grid and in-cell editors. Each test then checks
 * the grid text, the edit list, the StepsChanged flag and the message boxes, which it answers in
 * advance through h.dialogs. Row(), Col() and TextMatrix() count the header as row 0, so step n
 * sits on row n. The grid's own calls (setCurrentCell, item, visualItemRect) count steps from 0.
 * The click-test subclass activates the window first, so that real mouse clicks move focus the way
 * the windowing system does.
 */
#include "SequenceFixture.h"

#include "pages/sequences/frmSeqEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

using namespace zr4;
using namespace zr4::test;

namespace {

// Builds editors the way the page opens them: a kind's list is stored first, then the dialog is
// constructed so that its load reads that list.
class SeqEditorTest : public SequenceTest {
  protected:
    // Puts display-form steps into a kind's list, as the page's load leaves them.
    static void SetList(int kind, const std::vector<SequenceStep>& steps) {
        // The count keeps the real number of steps, so an empty list is recorded as 0 even though
        // the vector below still holds one element.
        Sequences().SeqStepCount[kind] = std::int16_t(steps.size());
        // An empty kind still stores one blank step, so the load has an element to copy; the count
        // of 0 is what marks it as empty.
        Sequences().SeqSteps[kind] = steps.empty() ? std::vector<SequenceStep>{SequenceStep{}} : steps;
    }
    // Each step's parameter records its starting position, so tests can read the order after
    // deletes and moves; Numbered(3) gives "1 msec", "2 msec", "3 msec".
    static std::vector<SequenceStep> Numbered(int n) {
        std::vector<SequenceStep> steps;
        for (int i = 1; i <= n; ++i)
            steps.push_back({"Delay", QString("%1 msec").arg(i)});
        return steps;
    }
    // Starts at grid row 1 to skip the header, so the list has one entry per step; Rows() includes
    // the header.
    static QStringList Column(const frmSeqEditor& ed, int col) {
        QStringList out;
        for (int r = 1; r < ed.Rows(); ++r)
            out << ed.TextMatrix(r, col);
        return out;
    }
    // Sends a focus-out straight to the box without moving real focus, so the box's leave check
    // runs, and any range message is recorded, before the call returns.
    static void LeaveBox(QWidget* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(box, &out);
    }
    // The window is created first because the actions offered depend on its style (ZR4board and
    // the DAC outputs). SequenceKind must be set before construction, since the load reads it.
    // show() is needed so that isVisible() on the in-cell editors can report true.
    std::unique_ptr<frmSeqEditor> Editor(int kind) {
        Window();
        Sequences().SequenceKind = std::int16_t(kind);
        auto ed = std::make_unique<frmSeqEditor>(main.get());
        ed->show();
        return ed;
    }
};

TEST_F(SeqEditorTest, LoadCopiesTheKindsListIntoTheGridWithCaptionAndActionsByStyle) {
    SetList(2, {{"Video", "On"}, {"Delay", "5 msec"}});
    auto ed = Editor(2);
    EXPECT_EQ(ed->windowTitle(), "Video Detected Sequence Editor");
    EXPECT_EQ(ed->TextMatrix(0, 0), "Step");
    EXPECT_EQ(ed->TextMatrix(0, 2), "Parameter");
    EXPECT_EQ(Column(*ed, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(Column(*ed, 1), (QStringList{"Video", "Delay"}));
    EXPECT_EQ(Column(*ed, 2), (QStringList{"On", "5 msec"}));
    EXPECT_EQ(Sequences().EditStepCount, 2);
    // In the default style there are 23 actions, and OSD3 is the last one in the list.
    EXPECT_EQ(ed->cmbAction->count(), 23);
    EXPECT_EQ(ed->cmbAction->itemText(22), "OSD3");
    EXPECT_FALSE(ed->StepsChanged);
    // After the load, the current cell is the parameter of the last step, yet no in-cell editor
    // has opened.
    EXPECT_EQ(ed->Row(), 2);
    EXPECT_EQ(ed->Col(), 2);
    EXPECT_FALSE(ed->txtDelay->isVisible()) << "no editor opens during the load";
    // Destroys the first editor before the style changes, so each later editor is built against
    // the new settings.
    ed.reset();

    // The older style, a DAC board: fewer actions and no Discrete 0.
    Window()->ZR4board = 1;
    Window()->Moduleinfo.OutputDacUsed(0, "1");
    const std::pair<int, const char*> captions[] = {{0, "Panel Power Up Sequence"},
                                                    {1, "Panel Power Down Sequence Editor"},
                                                    {3, "Backlight Power Down Sequence"}};
    for (const auto& [kind, caption] : captions) {
        auto older = Editor(kind);
        EXPECT_EQ(older->windowTitle(), caption);
        // Kinds 0 and 1 offer 16 actions in this style and kind 3 offers 11; the counts are fixed
        // here as the dialog produces them.
        EXPECT_EQ(older->cmbAction->count(), kind < 2 ? 16 : 11);
        EXPECT_EQ(older->cmbAction->findText("Discrete 0"), -1);
    }
}

TEST_F(SeqEditorTest, AnEmptySequenceIsEditedAsOneBlankStepAndStaysEmpty) {
    auto ed = Editor(0);
    // Two rows: the header plus one blank step. The edit count is 1 while the stored count stays
    // 0.
    EXPECT_EQ(ed->Rows(), 2);
    EXPECT_EQ(ed->TextMatrix(1, 0), "1");
    EXPECT_EQ(Sequences().EditStepCount, 1);
    ed->cmdOk->click();
    EXPECT_EQ(ed->result(), QDialog::Accepted);
    // OK drops the blank step, so the stored count returns to 0.
    EXPECT_EQ(Sequences().SeqStepCount[0], 0);
}

TEST_F(SeqEditorTest, AddStopsAtTwelveStepsAndOpensTheActionEditorOnTheNewStep) {
    SetList(1, Numbered(12));
    auto full = Editor(1);
    // Press answers the limit message with OK; the grid keeps 13 rows, which is the header plus
    // twelve steps.
    Press(full->cmdAdd, {MsgAnswer::OK});
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            "The maximum number of sequence steps (12) has been reached.\rYou must delete one in order to add a new one."});
    EXPECT_EQ(full->Rows(), 13);
    full.reset();

    SetList(1, Numbered(7));
    auto ed = Editor(1);
    // Width before the add. The eighth step brings in the vertical scroll bar, and column 2 must
    // narrow to make room for it.
    const int wide = ed->ColWidth(2);
    ed->cmdAdd->click();
    // Nine rows: the header plus eight steps. The new step is number 8 and the cursor lands on its
    // Action cell, so the action combo opens at that column's width.
    EXPECT_EQ(ed->Rows(), 9);
    EXPECT_EQ(ed->TextMatrix(8, 0), "8");
    EXPECT_EQ(ed->Row(), 8);
    EXPECT_EQ(ed->Col(), 1);
    EXPECT_TRUE(ed->cmbAction->isVisible());
    EXPECT_EQ(ed->cmbAction->width(), ed->grdPowerSeq->columnWidth(1));
    EXPECT_LT(ed->ColWidth(2), wide) << "room for the scroll bar";
    // Adding a blank step alone does not mark the sequence as changed.
    EXPECT_FALSE(ed->StepsChanged);
    // The blank step is dropped by OK.
    ed->cmdOk->click();
    EXPECT_EQ(Sequences().SeqStepCount[1], 7);
}

TEST_F(SeqEditorTest, DeleteMovesLaterStepsUpAndBlanksTheOnlyStep) {
    SetList(0, Numbered(5));
    auto ed = Editor(0);
    // Grid row 2 is step 3. After the delete, "3 msec" is gone and the later steps are renumbered
    // 3 and 4.
    ed->grdPowerSeq->setCurrentCell(2, 0);
    ed->cmdDelete->click();
    EXPECT_EQ(Column(*ed, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(*ed, 2), (QStringList{"1 msec", "2 msec", "4 msec", "5 msec"}));
    EXPECT_EQ(Sequences().EditStepCount, 4);
    // After a delete, the cursor goes back to step 1's Action cell.
    EXPECT_EQ(ed->Row(), 1);
    EXPECT_EQ(ed->Col(), 1);
    EXPECT_TRUE(ed->StepsChanged);
    ed.reset();

    SetList(0, Numbered(1));
    auto one = Editor(0);
    // Deleting the only step blanks it rather than removing the row, so the grid still has one
    // step row.
    one->cmdDelete->click();
    EXPECT_EQ(one->Rows(), 2);
    EXPECT_EQ(one->TextMatrix(1, 1), "");
    EXPECT_EQ(one->TextMatrix(1, 2), "");
    one->cmdOk->click();
    EXPECT_EQ(Sequences().SeqStepCount[0], 0);
}

TEST_F(SeqEditorTest, MovesSwapStepsAndMarkTheSequenceChangedEvenWhenNothingMoves) {
    SetList(3, Numbered(3));
    auto ed = Editor(3);
    // Grid row 0 is step 1. Up on the first step moves nothing, yet it still sets StepsChanged.
    ed->grdPowerSeq->setCurrentCell(0, 0);
    ed->cmdUp->click();
    EXPECT_TRUE(ed->StepsChanged);
    EXPECT_EQ(Column(*ed, 2), (QStringList{"1 msec", "2 msec", "3 msec"}));
    // Down swaps steps 1 and 2. The cursor follows to the moved step's parameter (row 2, column 2)
    // without opening its delay box.
    ed->cmdDown->click();
    EXPECT_EQ(Column(*ed, 2), (QStringList{"2 msec", "1 msec", "3 msec"}));
    EXPECT_EQ(ed->Row(), 2);
    EXPECT_EQ(ed->Col(), 2);
    EXPECT_FALSE(ed->txtDelay->isVisible());
    ed->cmdOk->click();
    // OK writes the swapped order: the first stored step is the one that began as step 2.
    EXPECT_EQ(Sequences().SeqSteps[3][0].Param, "2 msec");
}

TEST_F(SeqEditorTest, OkRefusesIncompleteStepsOnTheirCell) {
    struct Case {
        SequenceStep step;
        QString message;
        int col;
    };
    // Each case adds a valid "Video On" as step 1 ahead of the case, so the message and the cursor
    // refer to step 2. A parameter that holds only its unit or blanks (" sec", "  msec ") counts
    // as empty.
    const Case cases[] = {
        {{"", "On"}, "Each step must have a command and a parameter.\r\rPlease enter a command.", 1},
        {{"Delay", ""}, "Each step must have a command and a parameter.\r\rPlease enter a parameter.", 2},
        {{"OSD1", " sec"}, "Each step must have a command and a parameter.\r\rPlease enter a parameter.", 2},
        {{"Delay", "  msec "},
         "Each step must have a command and a parameter.\r\rPlease enter a parameter.",
         2},
        {{"Delay", "300 msec"},
         "Step 2:  Delay time is out of range.\r\rEnter a delay from 1 to 255 msec.",
         2},
    };
    for (const Case& c : cases) {
        h.dialogs.Clear();
        SetList(0, {{"Video", "On"}, c.step});
        auto ed = Editor(0);
        // A refused OK leaves the dialog open, with the cursor on the offending cell of step 2.
        Press(ed->cmdOk, {MsgAnswer::OK});
        EXPECT_EQ(h.dialogs.Messages(), QStringList{c.message}) << c.step.Param.toStdString();
        EXPECT_EQ(ed->Row(), 2);
        EXPECT_EQ(ed->Col(), c.col);
        EXPECT_TRUE(ed->isVisible());
    }
    // An action that takes no parameter is accepted with an empty one.
    SetList(0, {{"Drive Flat Field", ""}});
    auto ed = Editor(0);
    ed->cmdOk->click();
    EXPECT_EQ(Sequences().SeqStepCount[0], 1);
}

TEST_F(SeqEditorTest, CancelLeavesTheListAndReportsNoChange) {
    SetList(0, Numbered(2));
    auto ed = Editor(0);
    ed->cmdDelete->click();
    EXPECT_TRUE(ed->StepsChanged);
    // Cancel clears StepsChanged and leaves the stored list at its two steps, even though the
    // delete changed the grid.
    ed->cmdCancel->click();
    EXPECT_FALSE(ed->StepsChanged);
    EXPECT_EQ(Sequences().SeqStepCount[0], 2);
}

TEST_F(SeqEditorTest, EachParameterCellGetsTheEditorOfItsAction) {
    SetList(0, {{"Discrete 5", "Ground"}, {"Video", "Off"}, {"Drive Flat Field", ""}, {"Delay", "100 msec"}});
    auto ed = Editor(0);
    // Grid (0,2) is step 1's parameter. Discrete actions get the High/Ground combo, Video gets the
    // On/Off combo, and Drive Flat Field gets no editor at all.
    ed->grdPowerSeq->setCurrentCell(0, 2);
    EXPECT_TRUE(ed->cmbLevel->isVisible());
    EXPECT_EQ(ed->cmbLevel->currentText(), "Ground");
    ed->grdPowerSeq->setCurrentCell(1, 2);
    EXPECT_TRUE(ed->cmbParameter->isVisible());
    EXPECT_EQ(ed->cmbParameter->currentText(), "Off");
    // Choosing an entry writes it at once, both to the grid cell (row 2) and to EditSteps[1].
    ed->cmbParameter->setCurrentIndex(0);
    EXPECT_EQ(ed->TextMatrix(2, 2), "On");
    EXPECT_EQ(Sequences().EditSteps[1].Param, "On");
    ed->grdPowerSeq->setCurrentCell(2, 2);
    EXPECT_FALSE(ed->txtDelay->isVisible());
    EXPECT_FALSE(ed->txtOSD->isVisible());
    ed->grdPowerSeq->setCurrentCell(0, 1);
    EXPECT_TRUE(ed->cmbAction->isVisible());
    EXPECT_EQ(ed->cmbAction->currentText(), "Discrete 5");
    // Changing the action writes only the Action field. The delay box then opens empty, because
    // "Ground" is not a delay.
    ed->cmbAction->setCurrentText("Delay");
    EXPECT_EQ(Sequences().EditSteps[0].Action, "Delay");
    EXPECT_EQ(Sequences().EditSteps[0].Param, "Ground") << "the parameter is left for the user";
    ed->grdPowerSeq->setCurrentCell(0, 2);
    EXPECT_TRUE(ed->txtDelay->isVisible());
    EXPECT_EQ(ed->txtDelay->text(), "");
}

TEST_F(SeqEditorTest, DelayBoxTakesDigitsAndChecksTheRangeWhenLeft) {
    SetList(0, {{"Delay", "100 msec"}});
    auto ed = Editor(0);
    // After the load, the current cell is already this parameter, so the test first moves away;
    // otherwise setting (0,2) would not count as entering the cell and no box would open.
    ed->grdPowerSeq->setCurrentCell(0, 0);
    ed->grdPowerSeq->setCurrentCell(0, 2);
    ASSERT_TRUE(ed->txtDelay->isVisible());
    EXPECT_EQ(ed->txtDelay->text(), "100");
    ed->txtDelay->setFocus();
    // Two backspaces turn "100" into "1"; each edit writes "1 msec" to the cell immediately.
    QTest::keyClick(ed->txtDelay, Qt::Key_Backspace);
    QTest::keyClick(ed->txtDelay, Qt::Key_Backspace);
    EXPECT_EQ(ed->TextMatrix(1, 2), "1 msec");
    QTest::keyClick(ed->txtDelay, Qt::Key_Backspace);
    EXPECT_EQ(ed->TextMatrix(1, 2), "1 msec") << "an empty box writes nothing";
    EXPECT_TRUE(ed->StepsChanged);
    // Only digits are kept: from "0a -.07" the box gets "0", "0" and "7", giving "007". Leading
    // zeros are stored as typed.
    QTest::keyClicks(ed->txtDelay, "0a -.07");
    EXPECT_EQ(ed->txtDelay->text(), "007");
    EXPECT_EQ(Sequences().EditSteps[0].Param, "007 msec");
    // "007" plus "123" is cut off at five characters, which gives "00712".
    QTest::keyClicks(ed->txtDelay, "123");
    EXPECT_EQ(ed->txtDelay->text(), "00712") << "five digits at most";
    // Delete and the cursor keys edit as usual; they are no characters to refuse.
    // (The windowing system sends Delete with the character DEL.)
    QTest::keyClick(ed->txtDelay, Qt::Key_Home);
    // With the cursor at Home, two Deletes remove "00" and leave "712". The DEL character that
    // comes with each key is not refused.
    for (int i = 0; i < 2; ++i) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
        QApplication::sendEvent(ed->txtDelay, &del);
    }
    EXPECT_EQ(ed->txtDelay->text(), "712");
    // Typing "00" at the start restores "00712". No message appears while typing, because the
    // range is checked only when the box is left.
    QTest::keyClicks(ed->txtDelay, "00");
    EXPECT_EQ(ed->txtDelay->text(), "00712");
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});

    // The OK answer is queued before the leave, because the range message comes up during
    // LeaveBox. 712 is above 255, so the box stays open.
    h.dialogs.Answer(MsgAnswer::OK);
    LeaveBox(ed->txtDelay);
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"Delay time is out of range.\r\rEnter a delay from 1 to 255 msec."});
    EXPECT_TRUE(ed->txtDelay->isVisible());
    ed->txtDelay->setText("255");
    // The window must be active for the Tab below to move real focus out of the box.
    ed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ed.get()));
    ed->txtDelay->setFocus();
    // Tab moves on (it is no character to refuse), and leaving the box hides the editor.
    QTest::keyClick(ed->txtDelay, Qt::Key_Tab);
    EXPECT_FALSE(ed->txtDelay->isVisible());
    EXPECT_EQ(ed->TextMatrix(1, 2), "255 msec");
}

// A button pressed while leaving a value box out of range: the range message answers it, the button
// does nothing and is drawn up again (its release went to the message), and the next click works.
TEST_F(SeqEditorTest, AButtonPressedWhileLeavingAnOutOfRangeBoxIsLeftUp) {
    SetList(0, {{"Delay", "100 msec"}, {"Video", "On"}});
    auto ed = Editor(0);
    ed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ed.get()));
    // The same steps run for Add and OK: neither button may act while the delay box holds an
    // out-of-range value.
    for (QPushButton* button : {ed->cmdAdd, ed->cmdOk}) {
        SCOPED_TRACE(button->text().toStdString());
        h.dialogs.Clear();
        ed->grdPowerSeq->setCurrentCell(0, 2);
        ASSERT_TRUE(ed->txtDelay->isVisible());
        ASSERT_TRUE(ed->txtDelay->hasFocus());
        ed->txtDelay->setText("300");
        h.dialogs.Answer(MsgAnswer::OK);
        // The press moves focus out of the box, so the range check runs and its message appears
        // before the button can act.
        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_EQ(h.dialogs.Messages(),
                  QStringList{"Delay time is out of range.\r\rEnter a delay from 1 to 255 msec."});
        // Lets the queued return of focus to the box run, so that the button's pressed state and
        // the focus can be checked.
        QCoreApplication::processEvents(); // the return to the box
        EXPECT_FALSE(button->isDown());
        EXPECT_TRUE(ed->txtDelay->hasFocus());
        // The release is sent to the dialog rather than to the button, so no click completes.
        QTest::mouseRelease(ed.get(), Qt::LeftButton, {}, QPoint(1, 1)); // the release the message took
        // Add did not run, because the count is still 2. OK did not accept, because the dialog is
        // still visible.
        EXPECT_EQ(Sequences().EditStepCount, 2) << "nothing ran";
        EXPECT_TRUE(ed->isVisible());
    }
    // With a value in range, the next click on Add works, and the corrected delay stays on step 1.
    ed->txtDelay->setText("30");
    QTest::mouseClick(ed->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(Sequences().EditStepCount, 3);
    EXPECT_EQ(ed->TextMatrix(1, 2), "30 msec");
}

TEST_F(SeqEditorTest, OsdTimeEditorHandlesIndefinitely) {
    SetList(0, {{"OSD1", "Indefinitely"}, {"OSD2", "12 sec"}});
    auto ed = Editor(0);
    ed->grdPowerSeq->setCurrentCell(0, 2);
    ASSERT_TRUE(ed->txtOSD->isVisible());
    // "Indefinitely" ticks the check box and disables the time box, which is left empty.
    EXPECT_TRUE(ed->chkOSDInf->isChecked());
    EXPECT_FALSE(ed->txtOSD->isEnabled());
    EXPECT_EQ(ed->txtOSD->text(), "");
    // Unticking enables the box, but an empty box writes nothing, so the parameter stays
    // "Indefinitely".
    ed->chkOSDInf->setChecked(false);
    EXPECT_TRUE(ed->txtOSD->isEnabled());
    EXPECT_EQ(Sequences().EditSteps[0].Param, "Indefinitely") << "the empty box writes nothing";

    ed->grdPowerSeq->setCurrentCell(1, 2);
    EXPECT_EQ(ed->txtOSD->text(), "12");
    EXPECT_FALSE(ed->chkOSDInf->isChecked());
    // Ticking writes "Indefinitely". Unticking writes the box's "12" back as "12 sec".
    ed->chkOSDInf->setChecked(true);
    EXPECT_EQ(ed->TextMatrix(2, 2), "Indefinitely");
    ed->chkOSDInf->setChecked(false);
    EXPECT_EQ(ed->TextMatrix(2, 2), "12 sec");
    EXPECT_TRUE(ed->StepsChanged);

    // 300 is above the OSD range of 1 to 255, so leaving the box brings up the message and the box
    // stays open.
    ed->txtOSD->setText("300");
    h.dialogs.Answer(MsgAnswer::OK);
    LeaveBox(ed->txtOSD);
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"OSD time is out of range.\r\rEnter a time from 1 to 255 sec."});
    EXPECT_TRUE(ed->txtOSD->isVisible());
    // Corrected, the next cell hides it.
    QCoreApplication::processEvents(); // the return to the box, after the click that left it
    ed->txtOSD->setText("30");
    // Moving to another cell with a valid value hides both the time box and its check box.
    ed->grdPowerSeq->setCurrentCell(0, 0);
    EXPECT_FALSE(ed->txtOSD->isVisible());
    EXPECT_FALSE(ed->chkOSDInf->isVisible());
}

TEST_F(SeqEditorTest, EditButtonOfThePageRunsTheEditorAndFollowsItsAnswer) {
    Window();
    // The page's lists are set in keyword form; the grid and the page show them in display form
    // ("Video On").
    SetSequence(0, {{"VIDEO", "ON"}});
    SetSequence(2, {{"VIDEO", "ON"}, {"DELAY", "9"}});
    frmVideoAction page(main.get());
    // Kind 2 has two steps and kind 0 has one, so the lists differ and the box starts unticked.
    EXPECT_FALSE(page.chkSameasBoard->isChecked());

    // Cancel after an edit: nothing changes, the page stays unmarked.
    WithModals({[](QWidget* w) {
                   auto* ed = qobject_cast<frmSeqEditor*>(w);
                   ASSERT_NE(ed, nullptr);
                   ed->cmdDelete->click();
                   ed->cmdCancel->click();
               }},
               [&] { page.cmdEdit[2]->click(); });
    // Cancel leaves kind 2's two steps on the page and sets no data-changed mark.
    EXPECT_EQ(page.lstSequence[2]->count(), 2);
    EXPECT_FALSE(page.DataChangedMark());

    // Deleting the second step makes the list equal to its partner: the box ticks by itself.
    WithModals({[](QWidget* w) {
                   auto* ed = qobject_cast<frmSeqEditor*>(w);
                   // Grid row 1 is step 2, the delay; deleting it leaves kind 2 equal to kind 0.
                   ed->grdPowerSeq->setCurrentCell(1, 0);
                   ed->cmdDelete->click();
                   ed->cmdOk->click();
               }},
               [&] { page.cmdEdit[2]->click(); });
    EXPECT_EQ(Items(page.lstSequence[2]), QStringList{"1.  Video On"});
    EXPECT_TRUE(page.chkSameasBoard->isChecked());
    EXPECT_TRUE(page.DataChangedMark());
}

} // namespace

namespace {

TEST_F(SeqEditorTest, AnEditorScrolledOutOfViewHidesAndComesBackWithItsRow) {
    // Twelve steps are more than the grid can show, so a vertical scroll bar appears.
    SetList(0, Numbered(12));
    auto ed = Editor(0);
    ed->grdPowerSeq->scrollToTop();
    ed->grdPowerSeq->setCurrentCell(0, 1);
    ASSERT_TRUE(ed->cmbAction->isVisible());
    // Scrolling by 3 makes step 4 the top row, which hides the combo open on step 1.
    ed->grdPowerSeq->verticalScrollBar()->setValue(3);
    ASSERT_EQ(ed->TopRow(), 4);
    EXPECT_FALSE(ed->cmbAction->isVisible());
    ed->grdPowerSeq->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(ed->cmbAction->isVisible());
    // Scrolling back shows the combo again at its cell's corner, mapped from the viewport into the
    // dialog's coordinates.
    EXPECT_EQ(ed->cmbAction->pos(),
              ed->grdPowerSeq->viewport()->mapTo(
                  ed.get(), ed->grdPowerSeq->visualItemRect(ed->grdPowerSeq->item(0, 1)).topLeft()));
}

TEST_F(SeqEditorTest, LeavingAnOutOfRangeBoxByAClickOnAnotherCellReturnsToIt) {
    SetList(0, {{"Delay", "10 msec"}, {"Video", "On"}});
    auto ed = Editor(0);
    // Step 1's parameter holds 999, which is out of range, so leaving the box brings up the
    // message answered with OK.
    ed->grdPowerSeq->setCurrentCell(0, 2);
    ed->txtDelay->setText("999");
    h.dialogs.Answer(MsgAnswer::OK);
    LeaveBox(ed->txtDelay);
    // The click goes on to its cell; the editor then takes the user back, with one message.
    ed->grdPowerSeq->setCurrentCell(1, 1);
    LeaveBox(ed->txtDelay);
    // The return happens after the click has been handled, so the test waits up to five seconds
    // for it.
    QTRY_VERIFY_WITH_TIMEOUT(ed->Row() == 1 && ed->Col() == 2, 5000);
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(ed->txtDelay->isVisible());
    EXPECT_EQ(ed->txtDelay->text(), "999");
}

} // namespace

namespace {

// Real clicks: the focus moves as the windowing system moves it.
class SeqEditorClickTest : public SeqEditorTest {
  protected:
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<frmSeqEditor> ActiveEditor(int kind) {
        auto ed = Editor(kind);
        ed->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(ed.get()));
        return ed;
    }
    // Row counts steps from 1, like Row(); it is converted to the grid's 0-based row, and the
    // click lands in the cell's centre in viewport coordinates.
    static void ClickCell(frmSeqEditor& ed, int row, int col) {
        QTest::mouseClick(ed.grdPowerSeq->viewport(), Qt::LeftButton, {},
                          ed.grdPowerSeq->visualItemRect(ed.grdPowerSeq->item(row - 1, col)).center());
    }
    // Lists the object names of the visible in-cell editors, so tests can check that at most one
    // editor is open.
    static QStringList ShownEditors(const frmSeqEditor& ed) {
        QStringList shown;
        for (QWidget* w : std::initializer_list<QWidget*>{ed.cmbAction, ed.cmbParameter, ed.cmbLevel,
                                                          ed.txtDelay, ed.txtOSD})
            if (w->isVisible())
                shown << w->objectName();
        return shown;
    }
};

TEST_F(SeqEditorClickTest, AfterARangeMessageTheBoxStaysTheOneEditorAndWritesOnlyItsOwnStep) {
    SetList(0, {{"Delay", "10 msec"}, {"UUT Power", "On"}});
    auto ed = ActiveEditor(0);
    ClickCell(*ed, 1, 2);
    ASSERT_TRUE(ed->txtDelay->hasFocus());
    // Clearing first means the typed text replaces "10" instead of being added to it.
    ed->txtDelay->clear();
    QTest::keyClicks(ed->txtDelay, "999");

    // Leaving for another step's Action cell: one message, and the box is the only editor, back
    // on its own cell.
    h.dialogs.Answer(MsgAnswer::OK);
    // The click on step 2's Action cell brings up one message. The action combo must not open
    // beside the delay box.
    ClickCell(*ed, 2, 1);
    EXPECT_EQ(ShownEditors(*ed), QStringList{"txtDelay"});
    QTRY_VERIFY_WITH_TIMEOUT(ed->Row() == 1 && ed->Col() == 2 && ed->txtDelay->hasFocus(), 5000);
    EXPECT_EQ(ShownEditors(*ed), QStringList{"txtDelay"});
    EXPECT_EQ(h.dialogs.Messages().size(), 1);

    // Each later leave is checked again.
    h.dialogs.Answer(MsgAnswer::OK);
    // Leaving for step 2's parameter is checked again and adds a second message.
    ClickCell(*ed, 2, 2);
    EXPECT_EQ(h.dialogs.Messages().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(ed->Row() == 1 && ed->Col() == 2 && ed->txtDelay->hasFocus(), 5000);

    // A command moves the rows: the box goes with them, and what is typed next reaches no other
    // step (it used to write "57 msec" into the UUT Power step that moved up).
    h.dialogs.Answer(MsgAnswer::OK);
    // The cursor is on step 1, so Delete removes the Delay step and "UUT Power" moves up to step
    // 1. The queued OK answers a range message if the click brings one up.
    QTest::mouseClick(ed->cmdDelete, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_LE(ShownEditors(*ed).size(), 1);
    // Types into whatever editor has focus after the delete; the remaining step must still read
    // "On".
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClicks(focus, "57");
    ASSERT_EQ(Sequences().EditStepCount, 1);
    EXPECT_EQ(Sequences().EditSteps[0].Action, "UUT Power");
    EXPECT_EQ(Sequences().EditSteps[0].Param, "On");
    EXPECT_EQ(ed->TextMatrix(1, 2), "On");
    // Empties the recorded messages once the checks are done.
    h.dialogs.Clear();
}

TEST_F(SeqEditorClickTest, AClickOnAFreshActionComboOpensItsList) {
    SetList(0, {{"Delay", "10 msec"}});
    auto ed = ActiveEditor(0);
    // Add opens the action combo on the new step with focus, so the first click must open its list
    // rather than only focusing it.
    QTest::mouseClick(ed->cmdAdd, Qt::LeftButton);
    ASSERT_TRUE(ed->cmbAction->isVisible());
    ASSERT_TRUE(ed->cmbAction->hasFocus());
    QTest::mouseClick(ed->cmbAction, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ed->cmbAction->isVisible());
    EXPECT_TRUE(ed->cmbAction->view()->isVisible());
    // Picking an entry writes it into the new step.
    const QModelIndex video = ed->cmbAction->model()->index(ed->cmbAction->findText("Video"), 0);
    ed->cmbAction->view()->setCurrentIndex(video);
    // Return in the list picks the current entry, closes the popup and writes "Video" into step 2,
    // which is EditSteps[1] and grid row 2.
    QTest::keyClick(ed->cmbAction->view(), Qt::Key_Return);
    EXPECT_FALSE(ed->cmbAction->view()->isVisible());
    EXPECT_EQ(Sequences().EditSteps[1].Action, "Video");
    EXPECT_EQ(ed->TextMatrix(2, 1), "Video");
}

TEST_F(SeqEditorTest, OkRefusesAParameterThatDoesNotFitItsActionNamingTheStep) {
    const QString onOff = "Please choose On or Off.";
    // Step 1 is always "Video On", so every message names step 2. Parameters of the wrong kind get
    // a "does not fit" message. In-kind OSD times outside 1 to 255 get the range message. "1e2
    // msec" is refused because only digits are allowed.
    const struct {
        SequenceStep step;
        QString message; // "" when the step is accepted
    } cases[] = {
        {{"UUT Power", "57 msec"},
         "The parameter of step 2 does not fit its action (UUT Power).\r\r" + onOff},
        {{"Video", "20 msec"}, "The parameter of step 2 does not fit its action (Video).\r\r" + onOff},
        {{"Discrete 3", "On"},
         "The parameter of step 2 does not fit its action (Discrete 3).\r\rPlease choose High or Ground."},
        {{"Delay", "Indefinitely"},
         "The parameter of step 2 does not fit its action (Delay).\r\rPlease enter a delay from 1 to 255 msec."},
        {{"Delay", "5 sec"},
         "The parameter of step 2 does not fit its action (Delay).\r\rPlease enter a delay from 1 to 255 msec."},
        {{"Delay", "1e2 msec"},
         "The parameter of step 2 does not fit its action (Delay).\r\rPlease enter a delay from 1 to 255 msec."},
        {{"OSD2", "20 msec"},
         "The parameter of step 2 does not fit its action (OSD2).\r\rPlease enter a time from 1 to 255 sec, or choose Indefinitely."},
        {{"OSD1", "0 sec"}, "Step 2:  OSD time is out of range.\r\rEnter a time from 1 to 255 sec."},
        {{"OSD1", "256 sec"}, "Step 2:  OSD time is out of range.\r\rEnter a time from 1 to 255 sec."},
        {{"Delay", "007 msec"}, ""},
        {{"Delay", "255 msec"}, ""},
        {{"OSD3", "Indefinitely"}, ""},
        {{"OSD3", "1 sec"}, ""},
        {{"Backlight On/Off", "Ground"}, ""},
        {{"Power Supplies Enable", "Off"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.step.Action + " " + c.step.Param).toStdString());
        h.dialogs.Clear();
        SetList(0, {{"Video", "On"}, c.step});
        auto ed = Editor(0);
        // Accepted cases close with no message and store the parameter as written, "007 msec"
        // included.
        if (c.message.isEmpty()) {
            ed->cmdOk->click();
            EXPECT_EQ(h.dialogs.Messages(), QStringList{});
            ASSERT_EQ(Sequences().SeqStepCount[0], 2);
            EXPECT_EQ(Sequences().SeqSteps[0][1].Param, c.step.Param);
            continue;
        }
        // Refused cases keep the dialog open, with the cursor on step 2's parameter and the stored
        // list untouched.
        Press(ed->cmdOk, {MsgAnswer::OK});
        EXPECT_EQ(h.dialogs.Messages(), QStringList{c.message});
        EXPECT_EQ(ed->Row(), 2);
        EXPECT_EQ(ed->Col(), 2);
        EXPECT_TRUE(ed->isVisible());
        EXPECT_EQ(Sequences().SeqSteps[0][1].Param, c.step.Param) << "the list is left as it was";
    }
    // A flat field takes no parameter: one left from an earlier action is dropped.
    SetList(0, {{"Drive Flat Field", "On"}});
    auto ed = Editor(0);
    ed->cmdOk->click();
    ASSERT_EQ(Sequences().SeqStepCount[0], 1);
    EXPECT_EQ(Sequences().SeqSteps[0][0].Param, "");
}

} // namespace

namespace {

// Up to eight rows (the header and seven steps) the grid shows every row and every column whole,
// without a scroll bar; the eighth step brings the vertical bar, for which column 2 makes room.
TEST_F(SeqEditorTest, SevenStepsFitTheGridWithoutAScrollBar) {
    // With 1, 6 or 7 steps, the grid shows no scroll bar, starts at step 1 and shows the last step
    // whole.
    for (int steps : {1, 6, 7}) {
        SetList(1, Numbered(steps));
        auto ed = Editor(1);
        // Lets pending layout and scroll bar updates run before the geometry is checked.
        QCoreApplication::processEvents();
        SCOPED_TRACE(steps);
        QTableWidget* grid = ed->grdPowerSeq;
        EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(ed->TopRow(), 1);
        EXPECT_LE(grid->visualItemRect(grid->item(steps - 1, 2)).bottom(), grid->viewport()->height());
        // The buttons stay below the grid and inside the window.
        EXPECT_LT(grid->geometry().bottom(), ed->cmdAdd->geometry().top());
        EXPECT_LE(ed->cmdCancel->geometry().bottom(), ed->height());
    }
    // The eighth step brings in the vertical bar, and column 2 makes room for it, so no horizontal
    // bar appears.
    SetList(1, Numbered(8));
    auto ed = Editor(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ed->grdPowerSeq->verticalScrollBar()->isVisible());
    EXPECT_FALSE(ed->grdPowerSeq->horizontalScrollBar()->isVisible());
}

TEST_F(SeqEditorTest, TheCaptionAndTheStepHeaderShowWholeAtTheOpeningSize) {
    // Covers both board styles and all four kinds, since the caption and the action list vary with
    // both.
    for (int board : {0, 1})
        for (int kind = 0; kind < 4; ++kind) {
            Window()->ZR4board = board;
            SetList(kind, Numbered(3));
            auto ed = Editor(kind);
            SCOPED_TRACE(ed->windowTitle().toStdString());
            QFont bold = ed->font();
            bold.setBold(true);
            const int titleBar = ed->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, ed.get());
            // The dialog is at least as wide as the caption in bold plus four title-bar heights,
            // which is this test's allowance beside the text.
            EXPECT_GE(ed->width(), QFontMetrics(bold).horizontalAdvance(ed->windowTitle()) + 4 * titleBar);
            QHeaderView* header = ed->grdPowerSeq->horizontalHeader();
            // Each column is at least as wide as its header's size hint, so header labels are not
            // cut off.
            for (int col = 0; col < 3; ++col)
                EXPECT_GE(ed->ColWidth(col), header->sectionSizeHint(col)) << col;
            // The columns fit the grid without a horizontal scroll bar, and the buttons stay inside.
            EXPECT_LE(ed->ColWidth(0) + ed->ColWidth(1) + ed->ColWidth(2),
                      ed->grdPowerSeq->viewport()->width());
            EXPECT_LE(ed->cmdDown->geometry().right(), ed->width());
            EXPECT_LE(ed->grdPowerSeq->geometry().right(), ed->width());
        }
}

} // namespace
