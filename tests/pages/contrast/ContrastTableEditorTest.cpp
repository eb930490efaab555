/*
 * Drives frmContrastTable over a main window, on simulated boards. Opening the editor seeds the
 * default curves, and closing it in either way stores the bar positions into the connection
 * window's module info as percent text, per channel. Writing to the board sends one line per row
 * and stops at the first failed exchange. A single message box reports the outcome. The
 * maintenance menu offers the editor only while a connection window exists.
 */
#include "ContrastFixture.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "pages/contrast/ctlContrastTableAdjust.h"
#include "pages/contrast/frmContrastTable.h"
#include "platform/BusyPointer.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace zr4;
using namespace zr4::test;

namespace {

const QString kTitle = "ZR4 Contrast Table Editor";

class ContrastTableEditor : public ContrastTest {
  protected:
    // The main window is the parent, and the test owns the editor, so leaving a scope destroys it.
    std::unique_ptr<frmContrastTable> Editor() { return std::make_unique<frmContrastTable>(main.get()); }

    // Reads the bar positions of one table: table 2 has 16 rows, tables 1 and 3 have 32.
    static std::vector<int> Positions(const frmContrastTable& e, int table) {
        std::vector<int> out;
        const int n = table == 2 ? 16 : 32;
        for (int k = 0; k < n; ++k)
            out.push_back(e.Column(table)->EncodedGain(k));
        return out;
    }
    // Mirrors DefaultGain × 5.12. Table 2 falls from 1023 to 512, which is 100 %. Tables 1 and 3
    // fall by 32 per row after 1023, so row 31 is 32.
    static std::vector<int> DefaultPositions(int table) {
        if (table == 2)
            return {1023, 989, 955, 921, 887, 853, 819, 785, 750, 716, 682, 648, 614, 580, 546, 512};
        std::vector<int> out{1023};
        for (int k = 1; k < 32; ++k)
            out.push_back(1024 - 32 * k);
        return out;
    }
};

TEST_F(ContrastTableEditor, FirstOpeningShowsTheDefaultCurvesAndClosingStoresThem) {
    frmZR4ModuleWizard* w = Unconnected();
    auto e = Editor();
    EXPECT_EQ(e->windowTitle(), "Contrast Table Editor");
    EXPECT_TRUE(w->Moduleinfo.TablesInit(0));
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(Positions(*e, t), DefaultPositions(t)) << t;
    EXPECT_EQ(e->ctlContrastTableAdjust2->lblVHigh->text(), "5 Volt");
    EXPECT_EQ(e->ctlContrastTableAdjust3->lblVLow->text(), "0 Volt");
    EXPECT_EQ(e->SSTab2->tabText(1), "Table 2");
    // The prefixes are built when the editor opens. Table 2 has only 16, so slot 16 stays empty.
    EXPECT_EQ(ProgramState().GainTableCommands2[0], "ZR4 WGT 02 0F 0B BF 0F FF ");
    EXPECT_EQ(ProgramState().GainTableCommands2[16], "");
    EXPECT_FALSE(e->cmdQ3Write->isEnabled()); // no port open
    EXPECT_FALSE(w->UnsavedData);

    e->cmdClose->click();
    const clsQYModuleProperties& m = w->Moduleinfo;
    // A position p is stored as RoundHalfEven(p·2000/1024)/10. 1023 gives 1998.05, which is 199.8,
    // and 992 gives exactly 1937.5, which is 193.8.
    EXPECT_EQ(m.GainTable1(0), "199.8");
    EXPECT_EQ(m.GainTable1(1), "193.8");
    EXPECT_EQ(m.GainTable1(2), "187.5");
    // 928 gives 1812.5, and rounding half to even lowers it to 181.2. Row 31 (32) likewise gives
    // 62.5, which becomes 6.2.
    EXPECT_EQ(m.GainTable1(3), "181.2");
    EXPECT_EQ(m.GainTable1(31), "6.2");
    EXPECT_EQ(m.GainTable2(15), "100");
    EXPECT_EQ(m.GainTable3(31), "6.2");
    EXPECT_EQ(m.GainTable1(32), ""); // channel 1 untouched
}

TEST_F(ContrastTableEditor, TablesLastWhileTheProgramRunsUntilTheChannelIsReset) {
    frmZR4ModuleWizard* w = Unconnected();
    // With channel 1 current, table 2 rows are stored at index 16·channel + row, so row 15 lands
    // at 31.
    ProgramState().CurrentChannel = 1;
    {
        auto e = Editor();
        // Table 2 uses every other bar, so bar 30 is its row 15. 700 is stored as 1367.19, which
        // gives 136.7.
        e->ctlContrastTableAdjust2->hscGain[30]->setValue(700);
        // Closing through the close box stores the tables just as cmdClose does.
        e->reject(); // the window's close box
    }
    EXPECT_EQ(w->Moduleinfo.GainTable2(31), "136.7");
    // Channel 0's slots stay empty, because only the current channel is written.
    EXPECT_EQ(w->Moduleinfo.GainTable2(15), "");
    {
        auto e = Editor();
        // A second opening reads the stored gain back instead of the defaults.
        EXPECT_EQ(e->Column(2)->EncodedGain(15), 700);
        e->cmdRestoreDefaults->click();
        EXPECT_EQ(Positions(*e, 2), DefaultPositions(2));
        e->cmdClose->click();
    }
    EXPECT_EQ(w->Moduleinfo.GainTable2(31), "100");
    w->Moduleinfo.GainTable2(31, "150");
    // Resetting the channel discards the stored 150, so the next opening falls back to the
    // defaults.
    w->Moduleinfo.InitChannel(1);
    auto e = Editor();
    EXPECT_EQ(Positions(*e, 2), DefaultPositions(2));
}

// A bar is reached by a click and by Tab, and its arrow keys move it by one position, as its
// arrow buttons do; the keys do not switch the editor's tabs.
TEST_F(ContrastTableEditor, GainBarsTakeFocusAndMoveByOneWithTheArrowKeys) {
    Unconnected();
    auto e = Editor();
    e->show();
    e->activateWindow();
    // Key clicks only reach the bars once the editor is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.get()));
    for (int t : {1, 2}) {
        e->SSTab2->setCurrentIndex(t - 1);
        ctlContrastTableAdjust* column = e->Column(t);
        const int row = 4; // a used row of both layouts
        QScrollBar* bar = column->hscGain[row];
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->rect().center());
        EXPECT_EQ(QApplication::focusWidget(), bar) << t;
        const int before = bar->value();
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(bar->value(), before + 1) << t;
        EXPECT_EQ(column->lblGain[row]->text(),
                  QString::fromStdString(NumText(RoundHalfEven((before + 1) * 2000.0 / 1024) / 10)))
            << t;
        QTest::keyClick(bar, Qt::Key_Left);
        QTest::keyClick(bar, Qt::Key_Left);
        EXPECT_EQ(bar->value(), before - 1) << t;
        EXPECT_EQ(e->SSTab2->currentIndex(), t - 1);
        // Tab goes on to the next used bar (table 2 uses every other row).
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Table 2 fills only the even bar indices, so the next used bar is two rows on.
        EXPECT_EQ(QApplication::focusWidget(), column->hscGain[row + (t == 2 ? 2 : 1)]) << t;
    }
}

TEST_F(ContrastTableEditor, WriteSendsOneLinePerRowToTheBoard) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Connected(sim);
    auto e = Editor();
    ASSERT_TRUE(e->cmdQ3Write->isEnabled());
    h.dialogs.Answer(MsgAnswer::OK);
    e->cmdQ3Write->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Contrast tables written to hardware."});
    const auto wire = Wire(sim);
    // 32 + 16 + 32 rows, one line each, sent in table order and from row 0 downward.
    ASSERT_EQ(wire.size(), 80u);
    EXPECT_EQ(wire[0], "ZR4 WGT 01 1F 0E BF 0F FF 03 FF");
    // Row 31 holds the lowest default, 32, which is sent as "00 20".
    EXPECT_EQ(wire[31], "ZR4 WGT 01 00 00 00 01 3F 00 20");
    EXPECT_EQ(wire[32], "ZR4 WGT 02 0F 0B BF 0F FF 03 FF");
    EXPECT_EQ(wire[47], "ZR4 WGT 02 00 00 00 08 3E 02 00");
    EXPECT_EQ(wire[79], "ZR4 WGT 03 00 00 00 08 38 00 20");
    // Board steps run opposite to rows, so table 1's row 0 (1023) lands at board step 31. Table
    // 2's row 15 (512) lands at step 0.
    const auto tables = sim.WithBoard([](zr4sim::Board& b) { return b.gainTables; });
    EXPECT_EQ(tables[0][31], 1023);
    EXPECT_EQ(tables[1][0], 512);
    EXPECT_EQ(tables[1][15], 1023);
    EXPECT_EQ(tables[2][0], 32);
    EXPECT_FALSE(BusyPointerShown());
}

// The write stops at the first failed exchange, names its row by the step number the editor
// shows beside it, and claims no success: the rows after it never reach the board. A reply that
// holds "ERROR" anywhere is a refusal, and so is one holding "error" in lower case; "Error" alone
// is none, and the feedback level plays no part in a row's reply.
TEST_F(ContrastTableEditor, AnErrorReplyStopsTheWriteAtItsRow) {
    const struct {
        const char* line;  // the row's command, as far as it names it
        std::string reply; // the reply lines after the echo; nothing: the board's own error reply
        const char* shown; // nothing: the write ends in success
        std::size_t sent;
        bool feedbackHigh = false;
    } cases[] = {
        {"WGT 02 0F", "", "table 2, step 16: the board answered \"ERROR\".", 33},
        {"WGT 01 1E", "error: gain clipped\r\n",
         "table 1, step 31: the board answered \"error: gain clipped\".", 2},
        {"WGT 03 00", "GAIN ERRORS 1\r\n", "table 3, step 1: the board answered \"GAIN ERRORS 1\".", 80},
        {"WGT 02 00", "WGT ERROR: step out of range\r\n",
         "table 2, step 1: the board answered \"WGT ERROR: step out of range\".", 48},
        {"WGT 01 00", "Error count 0\r\n", nullptr, 80},
        {"WGT 01 00", "OK\r\n", nullptr, 80, true},
    };
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Connected(sim);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        sim.ClearTranscript();
        // An empty reply asks the simulator for its own error reply; otherwise it answers the
        // matched line with the given text.
        sim.InjectFault(c.reply.empty()
                            ? zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, c.line)
                            : zr4sim::Fault::Make(zr4sim::FaultKind::Garbage, c.line, 0, c.reply));
        // A fresh editor for each case, so each write starts from the defaults.
        auto e = Editor();
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        ProgramState().FeedbackHigh = c.feedbackHigh;
        e->cmdQ3Write->click();
        // Put back at once, so that later cases and the message box run at the normal level.
        ProgramState().FeedbackHigh = false;
        const QStringList shown = h.dialogs.Messages();
        ASSERT_EQ(shown.size(), 1);
        if (c.shown)
            EXPECT_TRUE(shown[0].startsWith(QString("Writing the contrast tables stopped at ") + c.shown))
                << shown[0].toStdString();
        else
            EXPECT_EQ(shown[0], "Contrast tables written to hardware.");
        EXPECT_EQ(Wire(sim).size(), c.sent);
        EXPECT_FALSE(BusyPointerShown());
    }
}

// A silent board: one box, not one per row, and the rows after it are not sent.
TEST_F(ContrastTableEditor, ATimedOutRowStopsTheWrite) {
    // The board stays silent on table 3's row 0, which is step 32.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13}, "WGT 03 1F");
    Connected(sim);
    auto e = Editor();
    h.dialogs.Answer(MsgAnswer::OK);
    e->cmdQ3Write->click();
    const QStringList shown = h.dialogs.Messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(
        "Writing the contrast tables stopped at table 3, step 32: the board did not answer within 10 seconds."))
        << shown[0].toStdString();
    // 32 + 16 lines, then the one that got no answer.
    EXPECT_EQ(Wire(sim).size(), 49u);
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(ContrastTableEditor, UnexpectedTextStopsTheWrite) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Connected(sim);
    auto e = Editor();
    // The stray text is already waiting before the write begins. It is taken as the first row's
    // reply, so no row line goes out.
    sim.SendUnsolicited("\r\nERROR stray\r\n");
    h.dialogs.Answer(MsgAnswer::OK);
    e->cmdQ3Write->click();
    const QStringList shown = h.dialogs.Messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("table 1, step 32: Unexpected Message:  ")) << shown[0].toStdString();
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(ContrastTableEditor, TheMenuOpensItOnlyOverAConnectionWindow) {
    h.dialogs.Answer(MsgAnswer::OK);
    // Opening the menu sets the item's enabled state. With no connection window, the item is
    // disabled.
    main->mnuMaintenance_Click();
    EXPECT_FALSE(main->mnuContrastTable->isEnabled());
    Services().contrastTable(); // as a stray call would: refused with a box
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_EQ(h.dialogs.Transcript().back().text.left(30), "The contrast table editor work");

    frmZR4ModuleWizard* w = Unconnected();
    main->mnuMaintenance_Click();
    EXPECT_TRUE(main->mnuContrastTable->isEnabled());
    bool opened = false;
    // The modal editor is closed as soon as it appears, after its type has been recorded.
    WithModals({[&](QWidget* m) {
                   opened = qobject_cast<frmContrastTable*>(m) != nullptr;
                   m->close();
               }},
               [&] { main->mnuContrastTable->trigger(); });
    EXPECT_TRUE(opened);
    // That close stored the defaults into the new window's module info.
    EXPECT_EQ(w->Moduleinfo.GainTable1(0), "199.8");
}

} // namespace
