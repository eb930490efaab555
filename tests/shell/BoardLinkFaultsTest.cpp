// Connection and project windows against a board that refuses a table, drops the line, or
// whose port the user changes after opening a file.

#include "BoardWindowFixture.h"
#include "ProjectTestSupport.h"

#include "engine/ProgramState.h"
#include "maintenance/FontDownload.h"
#include "maintenance/FpgaDownload.h"
#include "maintenance/MaintenanceSupport.h"
#include "platform/BusyPointer.h"
#include "shell/ProjectFile.h"
#include "shell/frmZR4project.h"

#include <QFile>
#include <QTimer>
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
        frmZR4project* p = OpenProject();
        EXPECT_TRUE(p->cwbComm->isChecked());
        sim.ClearTranscript();
        h.dialogs.Clear();
        return p;
    }
    // The same project after the press of its connect button, however the connect ended.
    frmZR4project* OpenProject() {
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

namespace zr4::test {
namespace {

// The two states a window with a connect button may be in, and nothing in between.
void ExpectOneState(frmZR4ModuleWizard* w) {
    const bool connected = w->cwbComm->isChecked();
    EXPECT_EQ(MSComm(w->Link().CommNumber()).PortOpen(), connected) << "a pressed button means an open port";
    EXPECT_EQ(w->PortList1->isEnabled(), !connected);
    EXPECT_EQ(w->cmbTable->isEnabled(), connected);
    EXPECT_EQ(w->MixerFound(0), connected);
}
void ExpectOneState(frmZR4project* p) {
    const bool connected = p->cwbComm->isChecked();
    EXPECT_EQ(MSComm(p->Link().CommNumber()).PortOpen(), connected) << "a pressed button means an open port";
    EXPECT_EQ(p->PortList1->isEnabled(), !connected);
    EXPECT_EQ(p->cwbDownload->isEnabled(), connected) << "Save Tables to ZR4";
    EXPECT_EQ(p->cmbTable->isEnabled(), connected);
    if (frmZR4ModuleWizard* w = p->TableWindow(5)) {
        EXPECT_EQ(w->cwbComm->isChecked(), connected) << "its table window follows";
    }
}

// A table the board refuses, or a pick it does not answer: the combo shows the table the board
// is on again, and the next Apply and Save go to that table, not the refused one.
TEST_F(BoardLinkFaultsTest, ATablePickThatFailsLeavesTheComboOnTheBoardsTable) {
    for (const bool project : {false, true}) {
        for (const auto kind : {zr4sim::FaultKind::ErrorReply, zr4sim::FaultKind::NoReply}) {
            SCOPED_TRACE(std::string(project ? "project" : "window") +
                         (kind == zr4sim::FaultKind::NoReply ? " / no reply" : " / refused"));
            zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
            Preset(sim, {"ZR4 Table=3"});
            frmZR4ModuleWizard* w = nullptr;
            frmZR4project* p = nullptr;
            QComboBox* combo = nullptr;
            if (project) {
                p = ConnectedProject(sim);
                combo = p->cmbTable;
            } else {
                w = NewWindow(kPortA);
                Press(w->cwbComm, {MsgAnswer::Yes});
                ASSERT_TRUE(w->SyncedWithBox(0));
                combo = w->cmbTable;
            }
            ASSERT_EQ(combo->currentText(), "3");
            h.dialogs.Clear();
            sim.InjectFault(zr4sim::Fault::Make(kind, "ZR4 Table=5"));
            if (kind == zr4sim::FaultKind::NoReply)
                clock.ArmWhenReceived(sim, "ZR4 Table=5");
            h.dialogs.Answer(MsgAnswer::OK);
            combo->setCurrentText("5");
            if (project)
                p->cmbTable_Click();
            else
                w->cmbTable_Click();
            clock.armed = false;
            ASSERT_EQ(h.dialogs.Messages().size(), 1);
            EXPECT_EQ(combo->currentText(), "3") << "the board's table";
            EXPECT_EQ(sim.WithBoard([](zr4sim::Board& b) { return b.Table(); }), 3);
            if (project) {
                ExpectOneState(p);
                EXPECT_TRUE(p->cwbComm->isChecked());
            } else {
                ExpectOneState(w);
                EXPECT_TRUE(w->cwbComm->isChecked());
                if (kind == zr4sim::FaultKind::ErrorReply) {
                    EXPECT_FALSE(w->SyncedWithBox(0));
                }
            }
            EXPECT_FALSE(BusyPointerShown());
            if (p)
                p->UnsavedData = false;
            CloseWindows();
            boards.clear();
        }
    }
}

// Whatever fails while the project selects a table of its own (at the disconnect, at a connect
// to a board in AUTO mode, in the combo), the project ends connected or not connected, its
// table windows with it.
TEST_F(BoardLinkFaultsTest, TheProjectEndsInOneStateAfterEveryFailedTableSelection) {
    using K = zr4sim::FaultKind;
    struct Case {
        const char* name;
        K kind;
        const char* line;
        bool autoMode;    // the board starts in AUTO mode on table 2
        const char* what; // "connect", "disconnect" or "combo"
        bool connectedAfter;
    };
    const Case cases[] = {
        {"silent at the disconnect's table", K::NoReply, "ZR4 Table=0", false, "disconnect", false},
        {"silent at the disconnect's AUTO", K::NoReply, "ZR4 Table=AUTO", true, "disconnect", false},
        {"off at the disconnect's table", K::PowerCycle, "ZR4 Table=0", false, "disconnect", false},
        {"lost at the disconnect's table", K::CloseMidReply, "ZR4 Table=0", false, "disconnect", false},
        {"lost at the disconnect's AUTO", K::CloseMidReply, "ZR4 Table=AUTO", true, "disconnect", false},
        {"lost at the AUTO connect", K::CloseMidReply, "ZR4 Table=2", true, "connect", false},
        {"lost in the combo", K::CloseMidReply, "ZR4 Table=4", false, "combo", false},
        {"silent at the AUTO connect", K::NoReply, "ZR4 Table=2", true, "connect", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
        if (c.autoMode)
            Preset(sim, {"ZR4 Table=2", "ZR4 Table=AUTO"});
        const std::string what = c.what;
        if (what == "connect") {
            sim.InjectFault(zr4sim::Fault::Make(c.kind, c.line, c.kind == K::PowerCycle ? 20000 : 50));
            if (c.kind == K::NoReply || c.kind == K::PowerCycle)
                clock.ArmWhenReceived(sim, c.line);
        }
        for (int k = 0; k < 3; ++k)
            h.dialogs.Answer(MsgAnswer::OK);
        frmZR4project* p = what == "connect" ? OpenProject() : ConnectedProject(sim);
        clock.armed = false;
        if (what == "connect") {
            ExpectOneState(p);
            EXPECT_EQ(p->cwbComm->isChecked(), c.connectedAfter);
        } else {
            ASSERT_TRUE(p->cwbComm->isChecked());
            ASSERT_TRUE(p->TableWindow(5) && p->TableWindow(5)->cwbComm->isChecked());
            sim.InjectFault(zr4sim::Fault::Make(c.kind, c.line, c.kind == K::PowerCycle ? 20000 : 50));
            if (c.kind == K::NoReply || c.kind == K::PowerCycle)
                clock.ArmWhenReceived(sim, c.line);
            h.dialogs.Answer(MsgAnswer::OK);
            if (what == "combo") {
                p->cmbTable->setCurrentText("4");
                p->cmbTable_Click();
            } else {
                p->cwbComm->setChecked(false);
            }
            clock.armed = false;
            EXPECT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join(" | ").toStdString();
            ExpectOneState(p);
            EXPECT_EQ(p->cwbComm->isChecked(), c.connectedAfter);
        }
        EXPECT_FALSE(BusyPointerShown());
        h.dialogs.Clear();
        p->UnsavedData = false;
        CloseWindows();
        boards.clear();
    }
}

// A line lost in a table window (Apply or Save) leaves its project, and every table window of
// it, not connected: "Save Tables to ZR4" is off and the project can connect again.
TEST_F(BoardLinkFaultsTest, ALineLostInATableWindowReleasesItsProject) {
    for (const char* line : {"ZR4 Save", "ZR4 Apply"}) {
        SCOPED_TRACE(line);
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
        frmZR4project* p = ConnectedProject(sim);
        frmZR4ModuleWizard* w = p->TableWindow(5);
        ASSERT_TRUE(w);
        sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, line));
        h.dialogs.Answer(MsgAnswer::OK);
        if (std::string(line) == "ZR4 Save")
            EXPECT_FALSE(w->Save(0));
        else
            EXPECT_FALSE(w->ApplyCommands(0));
        ASSERT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_TRUE(h.dialogs.Messages()[0].contains(
            ") was lost; the window is now disconnected. Check the cable, then connect again."))
            << h.dialogs.Messages()[0].toStdString();
        ExpectOneState(p);
        EXPECT_FALSE(p->cwbComm->isChecked());
        EXPECT_FALSE(w->cwbComm->isChecked());
        EXPECT_FALSE(BusyPointerShown());
        w->UnsavedData = false;
        p->UnsavedData = false;
        CloseWindows();
        boards.clear();
    }
}

// What the status probe read stays shown and used after a load that failed: the labels, the
// firmware the maintenance commands judge, and the serial number in a project's table window.
TEST_F(BoardLinkFaultsTest, WhatTheProbeReadOutlivesAFailedLoad) {
    StartBoard(kPortA, {6, 13}, "ZR4 OSYNC?");
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::Yes, MsgAnswer::OK});
    clock.armed = false;
    ASSERT_TRUE(w->cwbComm->isChecked());
    EXPECT_EQ(w->lblFirmwareVersion->text(), "6.13");
    EXPECT_EQ(w->lblSerialNumber->text(), "42300");
    EXPECT_EQ(w->Moduleinfo.FWConfig(0), "06");
    EXPECT_EQ(w->Moduleinfo.Config3(0), "A5");
    EXPECT_EQ(w->cwbOutput()->OffColor(), frmZR4ModuleWizard::Red()) << "the colours follow the flags";
    w->UnsavedData = false;
    CloseWindows();
    boards.clear();

    zr4sim::Simulator& board = StartBoard(kPortA, {6, 13});
    frmZR4project* p = ConnectedProject(board);
    ASSERT_TRUE(p->TableWindow(5));
    EXPECT_EQ(p->TableWindow(5)->lblSerialNumber->text(), "42300");
    EXPECT_EQ(p->TableWindow(5)->lblFirmwareVersion->text(), "6.13");
}

// A line lost in the middle of a font or FPGA transfer, while the window's port is handed to
// the transfer: one box, and the window ends not connected, its port closed.
TEST_F(BoardLinkFaultsTest, ALineLostDuringATransferLeavesTheWindowNotConnected) {
    {
        QFile f(h.Path("image.rpd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(600, '\x5a'));
    }
    ProgramState().FPGADownloadSpeed = 15;
    for (const bool fpga : {false, true}) {
        SCOPED_TRACE(fpga ? "FPGA" : "font");
        // Firmware 6.25 answers every FPGA block.
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 25});
        frmZR4ModuleWizard* w = NewWindow(kPortA);
        Press(w->cwbComm, {MsgAnswer::No});
        ASSERT_TRUE(PortOpen(w));
        h.dialogs.Clear();
        // The board goes away once the transfer has the line.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (mscFPGALoad().PortOpen()) {
                watch.stop();
                sim.Stop();
            }
        });
        watch.start();
        if (fpga) {
            h.dialogs.AnswerOpen(h.Path("image.rpd")).Answer(MsgAnswer::OK);
            mnuFPGA_Click();
        } else {
            h.dialogs.Answer(MsgAnswer::OK);
            mnuFontDownload_Click();
        }
        watch.stop();
        ASSERT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_TRUE(h.dialogs.Messages()[0].contains("was lost; the window is now disconnected"))
            << h.dialogs.Messages()[0].toStdString();
        EXPECT_FALSE(w->cwbComm->isChecked());
        EXPECT_FALSE(PortOpen(w));
        EXPECT_TRUE(w->PortList1->isEnabled());
        EXPECT_FALSE(w->cmbTable->isEnabled());
        EXPECT_FALSE(mscFPGALoad().PortOpen());
        EXPECT_FALSE(BusyPointerShown());
        CloseWindows();
        boards.clear();
    }
    ProgramState().FPGADownloadSpeed = 0;
}

// The board takes a table pick but answers after the time-out: the window shows the table the
// board last reported and is not synchronised; the late answer is not taken for the next line's.
// Apply first reads the status: the board is on another table than the window showed, which is
// said, and nothing is written. Shown the board's table, the user applies and saves into it.
TEST_F(BoardLinkFaultsTest, ALateTablePickIsShownByTheNextStatusRead) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::Yes});
    ASSERT_TRUE(w->SyncedWithBox(0));
    ASSERT_EQ(w->cmbTable->currentText(), "0");
    const auto boardTable = [&] { return sim.WithBoard([](zr4sim::Board& b) { return b.Table(); }); };

    h.dialogs.Clear();
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::HeldReply, "ZR4 Table=3"));
    clock.ArmWhenReceived(sim, "ZR4 Table=3");
    h.dialogs.Answer(MsgAnswer::OK);
    w->cmbTable->setCurrentText("3");
    w->cmbTable_Click();
    clock.armed = false;
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"COMM Timeout!\r\n\r\nError Number:  0x80040001"});
    EXPECT_EQ(boardTable(), 3);
    EXPECT_EQ(w->cmbTable->currentText(), "0") << "what the board last reported";
    EXPECT_FALSE(w->SyncedWithBox(0));

    h.dialogs.Clear();
    sim.ClearTranscript();
    Press(w->cwbApply, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"The ZR4 board is on table 3, not on table 0 as this window showed: nothing was "
                          "written to it.  The window now shows table 3; its settings are not the board's."});
    EXPECT_EQ(sim.ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});
    EXPECT_EQ(w->cmbTable->currentText(), "3") << "Apply's status read";
    EXPECT_FALSE(w->SyncedWithBox(0));

    h.dialogs.Clear();
    sim.ClearTranscript();
    Press(w->cwbApply);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    EXPECT_TRUE(w->SyncedWithBox(0));
    ASSERT_FALSE(sim.ReceivedLines().empty());
    EXPECT_EQ(sim.ReceivedLines().back(), "ZR4 Status?");
    EXPECT_EQ(w->cmbTable->currentText(), "3");
    Press(w->cwbSave);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    ASSERT_FALSE(sim.ReceivedLines().empty());
    EXPECT_EQ(sim.ReceivedLines().back(), "ZR4 Save");
    EXPECT_EQ(boardTable(), 3);
    ExpectOneState(w);
    EXPECT_FALSE(BusyPointerShown());
}

} // namespace
} // namespace zr4::test
