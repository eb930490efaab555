// "Synchronised" (Apply off, Save on) says that the board runs what the window shows. Every action
// that makes the board run something else (another table picked or written by another window, by
// the project or by its download, a board found on another table after a power cycle) leaves
// every window on that link that no longer holds it not synchronised, and each step here starts
// where a user starts: synchronised after an Apply or a load.

#include "FlowFixture.h"

#include "pages/input/frmCaptureTimingSetup.h"
#include "pages/output/frmOutputSetup.h"
#include "platform/InstrumentControls.h"
#include "shell/frmZR4project.h"

#include <QFile>
#include <QPushButton>
#include <algorithm>

namespace zr4::test {
namespace {

class RecordingDialogs : public GoingOnDialogs {
  public:
    QStringList messages;

  protected:
    void Noted(const QString& text) override { messages << text; }
};

class SynchronisedTest : public FlowFixture<RecordingDialogs> {
  protected:
    static constexpr const char* kRestoreQuestion =
        "Any changes that have been made will be lost.\r\n\r\nContinue?";

    // What a window claims, on its flag and on its buttons alike.
    static void ExpectSynced(frmZR4ModuleWizard* w, bool synced, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(w->SyncedWithBox(0), synced);
        EXPECT_EQ(w->cwbApply->isEnabled(), !synced) << "Apply";
        EXPECT_EQ(w->cwbSave->isEnabled(), synced) << "Save";
    }

    int BoardTable() {
        return sim->WithBoard([](zr4sim::Board& b) { return b.Table(); });
    }

    // The power goes off and on while no line is under way; the board starts on `table`.
    void PowerCycleOnto(int table) {
        sim->WithBoard([table](zr4sim::Board& b) {
            b.powerOnTable = table;
            b.PowerUp();
            return 0;
        });
    }

    void Apply(frmZR4ModuleWizard* w) {
        dialogs.messages.clear();
        w->cwbApply_ValueChanged(0, true);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    }

    void PickOnProject(const char* table) {
        project->cmbTable->setCurrentText(table);
        project->cmbTable_Click();
        ASSERT_EQ(BoardTable(), QString(table).toInt());
    }
};

// A table window claims the board runs its settings only while it does: after another table
// window's Apply, the project's own pick, its download or a new connect it claims nothing.
TEST_F(SynchronisedTest, TableWindowsClaimOnlyWhatTheBoardRuns) {
    ConnectProject();
    ASSERT_FALSE(HasFatalFailure());
    project->ShowFile(2);
    project->ShowFile(5);
    frmZR4ModuleWizard* two = project->TableWindow(2);
    frmZR4ModuleWizard* five = project->TableWindow(5);
    ASSERT_TRUE(two && five);

    Apply(two);
    ExpectSynced(two, true, "table 2 applied");
    ExpectSynced(five, false, "table 5 never applied");

    // Another table window's Apply selects its table: the board runs table 5 now.
    Apply(five);
    ExpectSynced(five, true, "table 5 applied");
    ExpectSynced(two, false, "table 2 after table 5's Apply");

    // The project's own pick.
    Apply(two);
    ExpectSynced(two, true, "table 2 applied again");
    ExpectSynced(five, false, "table 5 after table 2's Apply");
    PickOnProject("5");
    ExpectSynced(two, false, "table 2 after the project picked table 5");
    // Back on table 2, the board runs what table 2 stores, not what its window applied.
    PickOnProject("2");
    ExpectSynced(two, false, "table 2 after the project picked it again");

    // The download writes table 2's file, not what its window applied and did not save.
    Apply(two);
    ExpectSynced(two, true, "table 2 applied on the project's table");
    two->Moduleinfo.OutputHActive(0, "1000");
    two->DataChanged();
    Apply(two);
    ExpectSynced(two, true, "table 2 applied with settings its file does not hold");
    // Only table 2 goes out (table 5's file is gone), so the board never leaves table 2: the
    // download's writing alone ends table 2's claim.
    ASSERT_TRUE(QFile::remove(h.Path("five.txt")));
    dialogs.declined = QStringList{"Do you want to save changes to " + h.Path("two.txt") +
                                   " (only saved changes will be downloaded)?"};
    dialogs.messages.clear();
    sim->ClearTranscript();
    project->cwbDownload->click();
    dialogs.declined.clear();
    const std::vector<std::string> wire = sim->ReceivedLines();
    ASSERT_EQ(std::count(wire.begin(), wire.end(), "ZR4 Save"), 1)
        << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(std::count_if(wire.begin(), wire.end(),
                            [](const std::string& l) { return l.rfind("ZR4 Table=", 0) == 0; }),
              std::count(wire.begin(), wire.end(), "ZR4 Table=2"));
    ASSERT_EQ(BoardTable(), 2);
    ExpectSynced(two, false, "table 2 after the download wrote its file");
    ExpectSynced(five, false, "table 5 after the download");

    // A connect finds a board that may have been used meanwhile: nothing shown before counts (the
    // disconnect leaves the board on the project's table, which is table 5's).
    PickOnProject("5");
    Apply(five);
    ExpectSynced(five, true, "table 5 applied");
    project->cwbComm->setChecked(false);
    ASSERT_FALSE(project->cwbComm->isChecked());
    project->cwbComm->setChecked(true);
    ASSERT_TRUE(project->cwbComm->isChecked());
    ExpectSynced(five, false, "table 5 after the project connected again");
    CloseCell();
}

// A table window's Save and Restore act on what the board runs: after the board restarted on
// another table while the window was idle, the status read before them finds it there, says so
// and writes nothing, and the window no longer claims the board. A Save that finds the board where
// it was stores, and selecting the table the board is on ends no claim. The project's own table
// choice moves with none of the table window's status reads.
TEST_F(SynchronisedTest, ATableWindowSaysABoardThatRestartedOnAnotherTable) {
    ConnectProject();
    ASSERT_FALSE(HasFatalFailure());
    project->ShowFile(2);
    frmZR4ModuleWizard* two = project->TableWindow(2);
    ASSERT_TRUE(two);
    const int projectTable = project->Link().ActiveTable();
    ASSERT_NE(projectTable, 2);
    const auto expectProjectTable = [&](const char* when) {
        EXPECT_EQ(project->Link().ActiveTable(), projectTable) << when;
        EXPECT_EQ(project->cmbTable->currentText().toInt(), projectTable) << when;
    };

    Apply(two);
    ExpectSynced(two, true, "table 2 applied");
    expectProjectTable("after the status read that ends the Apply");

    dialogs.messages.clear();
    sim->ClearTranscript();
    two->cwbSave_ValueChanged(0, true);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=2", "ZR4 Save"}));
    ExpectSynced(two, true, "after a Save into the table the board is on");
    expectProjectTable("after Save");

    struct Step {
        const char* name;
        std::function<void()> run;
        QStringList before; // the boxes before the one that says where the board is
    };
    const std::vector<Step> steps = {
        {"Save", [&] { two->cwbSave_ValueChanged(0, true); }, {}},
        {"Restore", [&] { two->cwbRestore_ValueChanged(0, true); }, {kRestoreQuestion}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (!two->SyncedWithBox(0))
            Apply(two);
        ExpectSynced(two, true, "where the user starts");
        PowerCycleOnto(3);
        dialogs.messages.clear();
        sim->ClearTranscript();
        step.run();
        QStringList expected = step.before;
        expected
            << "The ZR4 board is on table 3, not on table 2 where it was: it restarted meanwhile and runs "
               "what table 3 stores.  Nothing was written to it; this window's settings are not the "
               "board's.";
        EXPECT_EQ(dialogs.messages, expected);
        EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});
        EXPECT_EQ(BoardTable(), 3);
        ExpectSynced(two, false, "after the board was found on table 3");
        EXPECT_EQ(two->cmbTable->currentText(), "2") << "a table window shows its own table";
        expectProjectTable("after the board was found on table 3");
    }
    CloseCell();
}

// A download that writes a table window's own file, unchanged since the window read it, into the
// table the board runs at its end leaves that window holding what the board runs. A window on
// another table, or whose file holds other bytes than it read, holds nothing of it.
TEST_F(SynchronisedTest, ADownloadOfAWindowsUnchangedFileOntoItsTableKeepsItsClaim) {
    ConnectProject();
    ASSERT_FALSE(HasFatalFailure());
    PickOnProject("2");
    project->ShowFile(2);
    project->ShowFile(5);
    frmZR4ModuleWizard* two = project->TableWindow(2);
    frmZR4ModuleWizard* five = project->TableWindow(5);
    ASSERT_TRUE(two && five);
    Apply(five);
    Apply(two);
    ExpectSynced(two, true, "table 2 applied");

    const auto download = [&] {
        dialogs.messages.clear();
        sim->ClearTranscript();
        project->cwbDownload->click();
        EXPECT_EQ(dialogs.messages, QStringList{"Tables saved successfully!"});
        const std::vector<std::string> wire = sim->ReceivedLines();
        EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 Save"), 2);
        EXPECT_EQ(BoardTable(), 2);
    };
    download();
    ExpectSynced(two, true, "the board runs table 2's file, which its window shows");
    ExpectSynced(five, false, "the board is not on table 5");

    // Another program rewrote table 2's file with the same settings: the window no longer holds
    // what its file holds, and claims nothing of what the download sent from it.
    QFile file(h.Path("two.txt"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\n");
    file.close();
    download();
    ExpectSynced(two, false, "the file holds other bytes than the window read");
    CloseCell();
}

// The input page's live decoder line writes into a table like every other line: into its window's
// table, selected first, and afterwards no window on the link claims what the board runs (not the
// table window the board was on, whose Save would otherwise store the line in its table).
TEST_F(SynchronisedTest, TheLiveDecoderLineGoesIntoItsWindowsTable) {
    ConnectProject();
    ASSERT_FALSE(HasFatalFailure());
    project->ShowFile(2);
    project->ShowFile(5);
    frmZR4ModuleWizard* two = project->TableWindow(2);
    frmZR4ModuleWizard* five = project->TableWindow(5);
    ASSERT_TRUE(two && five);
    Apply(five);
    ExpectSynced(five, true, "table 5 applied");
    main->BringForward(two);
    ASSERT_EQ(main->ActiveConnection(), two);
    {
        frmCaptureTimingSetup page(main.get());
        page.Form_Load();
        page.chkLiveUpdate->setChecked(true);
        dialogs.messages.clear();
        sim->ClearTranscript();
        page.cwsVidChrominanceHue->SetValue(1.40625);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        const std::vector<std::string> wire = sim->ReceivedLines();
        ASSERT_EQ(wire.size(), 2u);
        EXPECT_EQ(wire[0], "ZR4 Table=2");
        EXPECT_EQ(wire[1].rfind("ZR4 VIDI=", 0), 0u) << wire[1];
        EXPECT_EQ(BoardTable(), 2);
        ExpectSynced(five, false, "the board left table 5");
        page.cmdNext_Click();
    }

    // On its own table, the line ends its own window's claim as soon as it goes out.
    Apply(two);
    ExpectSynced(two, true, "table 2 applied");
    {
        frmCaptureTimingSetup page(main.get());
        page.Form_Load();
        page.chkLiveUpdate->setChecked(true);
        page.cwsVidChrominanceHue->SetValue(2.8125);
        ExpectSynced(two, false, "the board runs the line, not what the window shows");
        EXPECT_TRUE(page.cmdApply->isEnabled());
        page.cmdNext_Click();
    }
    CloseCell();
}

// A board found on another table than the window shows (it restarted there while the window was
// idle) runs that table's settings: the window that found it no longer claims its own, wherever
// its claim came from (the window's Apply, a load, a page's Apply), and a second Save stores
// nothing with no box.
TEST_F(SynchronisedTest, AWindowFoundOnAnotherTableIsNotSynchronised) {
    const QString moved = "The ZR4 board is on table 3, not on table 0";
    struct Start {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Start> starts = {
        {"the window's Apply", [&] { Apply(window); }},
        {"a load",
         [&] {
             window->cmbTable->setCurrentText("0");
             window->cmbTable_Click();
         }},
        {"a page's Apply",
         [&] {
             frmOutputSetup page(main.get());
             page.chkGreenToGray->click();
             page.cmdApply->click();
             EXPECT_TRUE(page.cmdSave->isEnabled());
             page.LeaveStep(false);
         }},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        ConnectWindow();
        ASSERT_FALSE(HasFatalFailure());
        start.run();
        ExpectSynced(window, true, "where the user starts");
        PowerCycleOnto(3);

        dialogs.messages.clear();
        sim->ClearTranscript();
        window->cwbSave_ValueChanged(0, true);
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").toStdString();
        EXPECT_TRUE(dialogs.messages.front().startsWith(moved)) << dialogs.messages.front().toStdString();
        EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});
        EXPECT_EQ(window->cmbTable->currentText(), "3");
        ExpectSynced(window, false, "after the board was found on table 3");
        CloseCell();
    }
}

// The same through a page that is open: its own Save finds the board on table 3, and the page
// offers Apply from then on; leaving it does not make the window claim the board again.
TEST_F(SynchronisedTest, APageFollowsItsWindowWhenTheBoardIsFoundElsewhere) {
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    Apply(window);
    ExpectSynced(window, true, "after the window's Apply");
    {
        frmOutputSetup page(main.get());
        ASSERT_TRUE(page.cmdSave->isEnabled());
        PowerCycleOnto(3);
        dialogs.messages.clear();
        page.cmdSave->click();
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").toStdString();
        EXPECT_TRUE(dialogs.messages.front().startsWith("The ZR4 board is on table 3, not on table 0"));
        EXPECT_FALSE(page.cmdSave->isEnabled());
        EXPECT_TRUE(page.cmdApply->isEnabled());
        EXPECT_FALSE(page.DataChangedMark()) << "the board changed, not the page's settings";
        page.LeaveStep(false);
    }
    ExpectSynced(window, false, "after the page was left");
    EXPECT_FALSE(window->UnsavedData);
    CloseCell();
}

// A Restore after the board restarted on another table says so, as Save and Apply do, and sends
// nothing: the board would restore and the window load another table than the one it showed.
TEST_F(SynchronisedTest, RestoreAfterTheBoardRestartedElsewhereSaysSo) {
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    Apply(window);
    PowerCycleOnto(3);
    dialogs.messages.clear();
    sim->ClearTranscript();
    window->cwbRestore_ValueChanged(0, true);
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(dialogs.messages[0], kRestoreQuestion);
    EXPECT_TRUE(dialogs.messages[1].startsWith("The ZR4 board is on table 3, not on table 0"))
        << dialogs.messages[1].toStdString();
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});
    EXPECT_EQ(window->cmbTable->currentText(), "3");
    ExpectSynced(window, false, "after the board was found on table 3");
    CloseCell();
}

// A board that restarts on another table after the settings went out and were applied, before the
// status read that ends the Apply, runs that table's settings: the Apply says so and claims
// nothing.
TEST_F(SynchronisedTest, AnApplyWhoseBoardRestartedBeforeItsStatusReadClaimsNothing) {
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    bool applied = false;
    sim->lineHook = [&applied](zr4sim::Simulator& s, const std::string& line) {
        if (line == "ZR4 Apply")
            applied = true;
        else if (line == "ZR4 Status?" && applied)
            s.WithBoard([](zr4sim::Board& b) {
                b.powerOnTable = 3;
                b.PowerUp();
                return 0;
            });
        return false;
    };
    dialogs.messages.clear();
    window->cwbApply_ValueChanged(0, true);
    sim->lineHook = nullptr;
    EXPECT_EQ(dialogs.messages,
              QStringList{"The ZR4 board is on table 3 after the settings were sent to table 0: it restarted "
                          "meanwhile and does not run them.  Apply again to send them."});
    EXPECT_EQ(window->cmbTable->currentText(), "3");
    ExpectSynced(window, false, "after the board restarted on table 3");
    CloseCell();
}

} // namespace
} // namespace zr4::test
