// Connection and project windows against a board that refuses a table, drops the line, or
// whose port the user changes after opening a file.

#include "BoardWindowFixture.h"
#include "ProjectTestSupport.h"

#include "shell/ProjectFile.h"
#include "shell/frmZR4project.h"

#include <algorithm>

namespace zr4::test {
namespace {

const QString kTable5Refused =
    "Unexpected Response:  ERROR\r\n\r\nThe board refused to select table 5: nothing "
    "more was sent to it.\r\n\r\nError Number:  0x80040005";

class BoardLinkFaultsTest : public BoardWindowTest {
  protected:
    void SetUp() override {
        BoardWindowTest::SetUp();
        Services().newProjectWindow = [] { return new frmZR4project; };
    }

    // A project with tables in slots 2 and 5 (the window of 5 open), connected to a board.
    frmZR4project* ConnectedProject(zr4sim::Simulator& sim) {
        WriteConfigFile(h.Path("two.txt"), ValidTable());
        WriteConfigFile(h.Path("five.txt"), ValidTable());
        ProjectFileContent c;
        c.FileNames[2] = h.Path("two.txt");
        c.FileNames[5] = h.Path("five.txt");
        c.OpenWindows = 1u << 5;
        WriteProjectFile(h.Path("p.zrp"), c);
        auto* p = qobject_cast<frmZR4project*>(main->OpenProjectWindow(h.Path("p.zrp")));
        EXPECT_TRUE(p);
        p->PortList1->Port(kPortA);
        p->cwbComm->setChecked(true);
        EXPECT_TRUE(p->cwbComm->isChecked());
        sim.ClearTranscript();
        h.dialogs.Clear();
        return p;
    }
};

// A refused "ZR4 Table=5" ends the download there: nothing meant for table 5 goes into the
// table the board kept, and no success message follows.
TEST_F(BoardLinkFaultsTest, ARefusedTableSelectionStopsTheProjectDownload) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4project* p = ConnectedProject(sim);
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Table=5"));
    h.dialogs.Answer(MsgAnswer::OK);
    p->cwbDownload->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kTable5Refused});
    const std::vector<std::string> wire = Wire(sim);
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire.back(), "ZR4 Table=5") << "nothing after the refused selection";
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 Save"), 1) << "table 2 only";
    EXPECT_EQ(sim.WithBoard([](zr4sim::Board& b) { return b.Table(); }), 0);
    EXPECT_FALSE(BusyPointerShown());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(p->cwbComm->isChecked()) << "the line is still there";
}

// Table windows judge their table selection before Apply, Save and Restore, whatever the
// feedback level.
TEST_F(BoardLinkFaultsTest, TableWindowsCheckTheirTableBeforeApplySaveAndRestore) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4project* p = ConnectedProject(sim);
    frmZR4ModuleWizard* w = p->TableWindow(5);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->cwbComm->isChecked());
    struct Case {
        const char* name;
        std::function<bool()> run;
        std::vector<MsgAnswer> answers;
        const char* never; // the line that must not be sent
    };
    const std::vector<Case> cases = {
        {"Save", [&] { return w->Save(0); }, {MsgAnswer::OK}, "ZR4 Save"},
        {"Restore", [&] { return w->Restore(0); }, {MsgAnswer::Yes, MsgAnswer::OK}, "ZR4 Restore"},
        {"Apply", [&] { return w->ApplyCommands(0); }, {MsgAnswer::OK}, "ZR4 Apply"},
    };
    for (bool high : {false, true}) {
        ProgramState().FeedbackHigh = high;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (high ? " high" : " normal"));
            sim.ClearTranscript();
            h.dialogs.Clear();
            sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Table=5"));
            for (MsgAnswer a : c.answers)
                h.dialogs.Answer(a);
            EXPECT_FALSE(c.run());
            ASSERT_FALSE(h.dialogs.Messages().isEmpty());
            EXPECT_EQ(h.dialogs.Messages().back(), kTable5Refused);
            const std::vector<std::string> wire = Wire(sim);
            ASSERT_FALSE(wire.empty());
            EXPECT_EQ(wire.back(), "ZR4 Table=5");
            EXPECT_EQ(std::find(wire.begin(), wire.end(), c.never), wire.end());
            EXPECT_FALSE(BusyPointerShown());
        }
    }
    ProgramState().FeedbackHigh = false;
}

// Picking a table the board refuses: the box, no load question, and the window no longer
// claims to hold the board's settings.
TEST_F(BoardLinkFaultsTest, ARefusedTableInTheComboIsSaidAndNothingIsLoaded) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::Yes});
    ASSERT_TRUE(w->SyncedWithBox(0));
    h.dialogs.Clear();
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Table=3"));
    h.dialogs.Answer(MsgAnswer::OK);
    w->cmbTable->setCurrentText("3");
    w->cmbTable_Click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("The board refused to select table 3"));
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(w->cwbApply->isEnabled());
    EXPECT_EQ(Wire(sim).back(), "ZR4 Table=3");
}

// The first port chosen after opening a configuration file marks the window unsaved; the
// file's own port does not.
TEST_F(BoardLinkFaultsTest, AChangedPortAfterOpeningAFileIsUnsaved) {
    const QString path = WriteFile("board.txt", "//Connection=9\r\n\r\n");
    frmZR4ModuleWizard* w = OpenWindow(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->PortList1->Port(), 9);
    EXPECT_FALSE(w->UnsavedData);
    w->PortList1->Port(10);
    EXPECT_TRUE(w->UnsavedData) << "the first choice after the load";
    EXPECT_TRUE(w->windowTitle().startsWith("board.txt*")) << w->windowTitle().toStdString();
    h.dialogs.Answer(MsgAnswer::No);
    EXPECT_TRUE(Sub(w)->close());
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Do you want to save changes to board?"});
}

// A line lost during Save or Restore: one box, and the connect button released over the
// closed port, so the window can connect again.
TEST_F(BoardLinkFaultsTest, ALostLineReleasesTheConnectButton) {
    for (const char* line : {"ZR4 Save", "ZR4 Restore", "ZR4 ICA?"}) {
        SCOPED_TRACE(line);
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
        frmZR4ModuleWizard* w = NewWindow(kPortA);
        Press(w->cwbComm, {MsgAnswer::No});
        ASSERT_TRUE(PortOpen(w));
        h.dialogs.Clear();
        sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, line));
        if (std::string(line) == "ZR4 Save") {
            h.dialogs.Answer(MsgAnswer::OK);
            EXPECT_FALSE(w->Save(0));
        } else {
            h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);
            EXPECT_FALSE(w->Restore(0));
        }
        ASSERT_EQ(h.dialogs.Messages().size(), std::string(line) == "ZR4 Save" ? 1 : 2)
            << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_TRUE(h.dialogs.Messages().back().startsWith("The connection to port 9 ("))
            << h.dialogs.Messages().back().toStdString();
        EXPECT_FALSE(w->cwbComm->isChecked());
        EXPECT_FALSE(PortOpen(w));
        EXPECT_TRUE(w->PortList1->isEnabled());
        EXPECT_FALSE(w->cmbTable->isEnabled());
        EXPECT_FALSE(BusyPointerShown());
        CloseWindows();
        boards.clear();
    }
}

} // namespace
} // namespace zr4::test

namespace zr4::test {
namespace {

// A board that refuses to go back to AUTO mode at the disconnect: said, and the window is
// disconnected all the same.
TEST_F(BoardLinkFaultsTest, ARefusedAutoModeAtTheDisconnectIsSaid) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 Table=2", "ZR4 Table=AUTO"});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::No, MsgAnswer::OK});
    ASSERT_TRUE(w->chkAuto->isChecked());
    h.dialogs.Clear();
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Table=AUTO"));
    Press(w->cwbComm, {MsgAnswer::OK});
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("The board refused to select table AUTO"));
    EXPECT_FALSE(w->cwbComm->isChecked());
    EXPECT_FALSE(PortOpen(w));
    EXPECT_TRUE(w->PortList1->isEnabled());
}

} // namespace
} // namespace zr4::test
