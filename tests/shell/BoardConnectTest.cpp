/*
 * Tests the ZR4 wizard window's connect button against a simulated board. They cover the order of
 * queries sent on connecting, the labels and settings filled from the replies, and refused or
 * garbled replies. They also cover AUTO table mode, which is fixed while connected and restored on
 * disconnect or close, along with port and slot failures, lost lines, and how a file's
 * power-sequence style is matched to the board's firmware. The fixture's dialog recorder h.dialogs
 * collects every box text and hands out queued answers in order, so each test clears it before the
 * step it checks. Tests that loop over cases rebuild the board, and sometimes the whole main
 * window, between iterations.
 */
#include "BoardWindowFixture.h"

#include "platform/BusyPointer.h"
#include "shell/ConnectionFile.h"

#include <QTest>

using namespace zr4;
using namespace zr4::test;

namespace {

// The box texts are compared exactly with what the recorder saw, so any change in the window's
// wording must be made here too.
const QString kLoadQuestion = "Do you want to load settings from the ZR4 into the wizard?";
const QString kTableQuestion = "Do you want to load settings from the ZR4 table into the wizard?";
const QString kNoBoard = "A ZR4 board is not connected.";
const QString kAuto =
    "The ZR4 table mode is set to AUTO.  It will now be set to fixed mode while editing, and will be reset to AUTO upon disconnecting, if the option remains selected.";
const QString kCleared =
    "The current configuration was created for ZR4s with firmware versions 6.0 or above.  The power sequences in the configuration are not supported in this version of firmware and will be cleared.  Please re-edit the sequences under 'Power Sequences'.";
const QString kConverted =
    "The current configuration was created for ZR4s with firmware versions under 6.0.  The power sequences will now be converted to the style supported by firmware version 6.0 and greater.  If the configuration file is saved, it will be saved in this style.";
// The time-out box joins its text and an error number line with two CRLF pairs; other error boxes
// below end the same way.
const QString kTimeout = "COMM Timeout!\r\n\r\nError Number:  0x80040001";

// Builds wire lines in the given order by adding the "ZR4 " prefix and a question mark, so
// {"BLPU", "BLPD"} gives "ZR4 BLPU?", "ZR4 BLPD?".
std::vector<std::string> Queries(std::initializer_list<const char*> words) {
    std::vector<std::string> lines;
    for (const char* w : words)
        lines.push_back(std::string("ZR4 ") + w + "?");
    return lines;
}

// The expected wire for each firmware is the status probe, then a fixed group of fourteen queries,
// then the case's own tail.
TEST_F(BoardWindowTest, ConnectLoadsTheBoardAndFillsTheLabels) {
    // style is the value ZR4board must hold after connecting: 0 for the 6.13 board, 1 for every
    // older case.
    struct Case {
        zr4sim::Firmware firmware;
        const char* label;
        std::int16_t style;
        std::vector<std::string> tail; // the queries after the status, on-screen display last
    };
    // Before 6.0 the tail starts with BLPU/BLPD, while 6.13 uses VIDG/VIDL. The on-screen-display
    // part is none for 3.5 and 3.12, one option and one OSD query for 5.2, and three of each for
    // 6.13.
    const std::vector<Case> cases = {
        {{3, 5}, "3.5", 1, Queries({"BLPU", "BLPD", "VLST", "CTRST", "BRGHT", "Status"})},
        // 3.12 is below 3.6: no on-screen-display queries.
        {{3, 12}, "3.12", 1, Queries({"BLPU", "BLPD", "VLST", "CTRST", "BRGHT", "Status"})},
        {{5, 2}, "5.2", 1, Queries({"BLPU", "BLPD", "VLST", "CTRST", "BRGHT", "Status", "OSDOpt1", "OSD1"})},
        {{6, 13},
         "6.13",
         0,
         Queries({"VIDG", "VIDL", "VLST", "CTRST", "BRGHT", "Status", "OSDOpt1", "OSDOpt2", "OSDOpt3", "OSD1",
                  "OSD2", "OSD3"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder accumulates across iterations, so each case starts with an empty list.
        h.dialogs.Clear();
        zr4sim::Simulator& sim = StartBoard(kPortA, c.firmware);
        // The preset values come back in the checks: 1688, the second OTIME field, becomes
        // OutputHTotal, and the CTRST mode becomes ContrastControl.
        Preset(sim, {"ZR4 OTIME=1280 1688 361 112 1024 1066 42 3 1 1 1 PROG", "ZR4 CTRST=ANALOG 3"});
        frmZR4ModuleWizard* w = NewWindow(kPortA);
        // Answering Yes to the load question makes the window query every settings group after the
        // status probe.
        Press(w->cwbComm, {MsgAnswer::Yes});

        EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadQuestion});
        std::vector<std::string> expected = {"ZR4 Status?"};
        for (const std::string& q : Queries({"ICA", "ADCA", "DVIA", "VIDA", "ADJA", "RGBA", "NVMA", "SCPA",
                                             "OTIME", "OCSYNC", "OSYNC", "OFORM", "PNPU", "PNPD"}))
            expected.push_back(q);
        // The firmware-specific tail follows the fixed group on the wire.
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Wire(sim), expected);

        EXPECT_EQ(w->lblFirmwareVersion->text(), c.label);
        EXPECT_EQ(w->lblFPGARevision->text(), "3.26");
        EXPECT_EQ(w->lblSerialNumber->text(), "42300"); // A5 3C, one hexadecimal number, never negative
        EXPECT_EQ(w->ZR4board, c.style);
        EXPECT_EQ(w->Moduleinfo.OutputHTotal(0), "1688");
        EXPECT_EQ(w->Moduleinfo.ContrastControl(0), "ANALOG");
        EXPECT_TRUE(w->MixerFound(0));
        EXPECT_TRUE(w->SyncedWithBox(0));
        // A complete load leaves the window synchronised with the board, so Apply is withheld
        // while Save is offered.
        EXPECT_FALSE(w->cwbApply->isEnabled());
        EXPECT_TRUE(w->cwbSave->isEnabled());
        EXPECT_TRUE(PortOpen(w));
        EXPECT_TRUE(w->cwbComm->isChecked());
        EXPECT_EQ(w->cwbComm->text(), "To Disconnect");
        EXPECT_FALSE(w->PortList1->isEnabled());
        EXPECT_TRUE(w->cmbTable->isEnabled());
        EXPECT_TRUE(w->chkAuto->isEnabled());
        EXPECT_FALSE(w->chkAuto->isChecked());
        // No table was preset and AUTO is off, so the combo shows table 0 and the AUTO option is
        // unchecked but enabled.
        EXPECT_EQ(w->cmbTable->currentText(), "0");
        EXPECT_FALSE(BusyPointerShown());

        // A second click disconnects. With AUTO not found on connecting there is nothing to
        // restore, which the unchanged wire length confirms.
        w->cwbComm->click();
        EXPECT_FALSE(PortOpen(w));
        EXPECT_TRUE(w->PortList1->isEnabled());
        EXPECT_FALSE(w->cmbTable->isEnabled());
        EXPECT_EQ(w->lblFirmwareVersion->text(), "");
        EXPECT_FALSE(w->MixerFound(0));
        EXPECT_EQ(Wire(sim).size(), expected.size()) << "a disconnect without AUTO sends nothing";
        // Clearing UnsavedData lets the close go through without a save question, and boards is
        // emptied before the next case starts a board on the same port.
        w->UnsavedData = false;
        Sub(w)->close();
        boards.clear();
    }
}

// A refused query, or one whose reply cannot be read, is read past, then named once: a refusal
// as refused, a garbled reply as unreadable. The group keeps its defaults, so the window is not
// synchronised and Apply stays offered.
TEST_F(BoardWindowTest, RefusedQueriesAreNamedAndTheWindowIsNotSynchronised) {
    // Three faults: OCSYNC gets a garbled reply, VLST's reply is broken mid-piece, and CTRST is
    // refused. The summary lists the refusal first, then the unreadable replies in wire order.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 OTIME=1280 1688 361 112 1024 1066 42 3 1 1 1 PROG", "ZR4 OCSYNC=2S2E 2.5 3 32 64",
                 "ZR4 OSYNC=RATIO 1 2"});
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::Garbage, "ZR4 OCSYNC?", 0, "#?\r\n"));
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::Dc1MidPiece, "ZR4 VLST?", 0));
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 CTRST?"));
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    // A freshly built property object supplies the default values that an unread group must keep.
    const clsQYModuleProperties defaults;
    // Yes answers the load question and OK dismisses the summary box that follows.
    Press(w->cwbComm, {MsgAnswer::Yes, MsgAnswer::OK});
    ASSERT_EQ(h.dialogs.Messages().size(), 2);
    EXPECT_EQ(h.dialogs.Messages()[0], kLoadQuestion);
    EXPECT_TRUE(h.dialogs.Messages()[1].startsWith(
        "The board refused these queries: ZR4 CTRST?.\r\nThe board's replies to these queries could not be read: ZR4 OCSYNC?, ZR4 VLST?.\r\n\r\nTheir settings were not read"))
        << h.dialogs.Messages()[1].toStdString();
    const std::vector<std::string> wire = Wire(sim);
    // The query after the garbled OCSYNC is still sent and the load runs on to OSD3, the last
    // query for 6.13, so one bad reply does not stop the load.
    const auto ocsync = std::find(wire.begin(), wire.end(), "ZR4 OCSYNC?");
    ASSERT_NE(ocsync, wire.end());
    EXPECT_EQ(*(ocsync + 1), "ZR4 OSYNC?");
    EXPECT_EQ(wire.back(), "ZR4 OSD3?");
    EXPECT_EQ(w->Moduleinfo.OutputSyncFormat(0), defaults.OutputSyncFormat(0)) << "the refused reply";
    // OSYNC, read right after the garbled reply, still takes the preset RATIO value.
    EXPECT_EQ(w->Moduleinfo.SyncSource(0), "RATIO") << "the next query";
    // Any unread group leaves the window unsynchronised, so Apply is offered.
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(w->cwbApply->isEnabled());
    EXPECT_TRUE(w->cwbComm->isChecked()) << "still connected";
    EXPECT_FALSE(BusyPointerShown());
}

// Older firmware may not know NVMA: its refusal is no refused group, the load is complete.
TEST_F(BoardWindowTest, ABoardThatRefusesNvmaStillLoadsCompletely) {
    // The first connect shows that NVMA values are read when the board answers. The second
    // connect, after the disconnect, refuses NVMA and still counts as a full load.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 NVMA=1 0 1 1"});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::Yes});
    EXPECT_EQ(w->Moduleinfo.NVM_UV(0), "1");
    EXPECT_EQ(w->Moduleinfo.NVM_R(0), "0");
    EXPECT_TRUE(w->SyncedWithBox(0));
    w->cwbComm->click();

    h.dialogs.Clear();
    // Injected after the first disconnect, so it only affects the second connect.
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 NVMA?"));
    Press(w->cwbComm, {MsgAnswer::Yes});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadQuestion});
    // No summary box appeared and the window is still synchronised, so the NVMA refusal was not
    // counted against the load.
    EXPECT_TRUE(w->SyncedWithBox(0));
    EXPECT_FALSE(w->cwbApply->isEnabled());
}

TEST_F(BoardWindowTest, NoBoardAnsweringLeavesTheWindowDisconnected) {
    // The third argument names the query the board stays silent on; only the status probe reaches
    // the wire before the no-board box.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13}, "Status?");
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kNoBoard});
    EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 Status?"});
    EXPECT_FALSE(PortOpen(w));
    EXPECT_FALSE(w->cwbComm->isChecked());
    EXPECT_EQ(w->cwbComm->text(), "To Connect");
    EXPECT_TRUE(w->PortList1->isEnabled());
    EXPECT_FALSE(w->MixerFound(0));
    EXPECT_FALSE(w->cmbTable->isEnabled());
    EXPECT_FALSE(BusyPointerShown());

    // The board answers now: the same window connects.
    clock.armed = false;
    h.dialogs.Clear();
    // No declines the load, yet the status probe alone fills the firmware label and opens the
    // port.
    Press(w->cwbComm, {MsgAnswer::No});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadQuestion});
    EXPECT_TRUE(PortOpen(w));
    EXPECT_EQ(w->lblFirmwareVersion->text(), "6.13");

    // No port chosen at all.
    h.dialogs.Clear();
    // A window created for port 0 and set to port 0 fails before any port is opened, with its own
    // box.
    frmZR4ModuleWizard* none = NewWindow(0);
    none->PortList1->Port(0);
    Press(none->cwbComm, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"A comm port was not selected."});
    EXPECT_FALSE(none->cwbComm->isChecked());
}

TEST_F(BoardWindowTest, AutoTableModeIsFixedWhileConnectedAndRestoredOnDisconnect) {
    // Presetting table 3 and then AUTO leaves the board in AUTO on table 3. Connecting sends "ZR4
    // Table=3" right after the status probe, which takes the board out of AUTO, and shows the AUTO
    // notice.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 Table=3", "ZR4 Table=AUTO"}); // status table byte 11
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::No, MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(), (QStringList{kLoadQuestion, kAuto}));
    EXPECT_EQ(Wire(sim), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=3"}));
    EXPECT_EQ(w->cmbTable->currentText(), "3");
    EXPECT_TRUE(w->chkAuto->isChecked());
    EXPECT_EQ(w->lblFirmwareVersion->text(), "6.13");
    EXPECT_FALSE(sim.WithBoard([](zr4sim::Board& b) { return b.Auto(); }));

    // Picking another table selects it and asks whether to load it.
    h.dialogs.Clear();
    // The answer is queued before the key press because the table question is asked while the key
    // is handled.
    h.dialogs.Answer(MsgAnswer::No);
    w->cmbTable->setFocus();
    // Down moves the combo from 3 to 4, and the window sends the new table at once. Declining the
    // load leaves the window unsynchronised.
    QTest::keyClick(w->cmbTable, Qt::Key_Down);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kTableQuestion});
    EXPECT_EQ(Wire(sim).back(), "ZR4 Table=4");
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(w->cwbApply->isEnabled());

    h.dialogs.Clear();
    // Disconnecting restores AUTO silently, then unchecks and disables the option.
    w->cwbComm->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    EXPECT_EQ(Wire(sim).back(), "ZR4 Table=AUTO");
    EXPECT_TRUE(sim.WithBoard([](zr4sim::Board& b) { return b.Auto(); }));
    EXPECT_FALSE(w->chkAuto->isChecked());
    EXPECT_FALSE(w->chkAuto->isEnabled());
    EXPECT_FALSE(PortOpen(w));
}

TEST_F(BoardWindowTest, AutoModeNeedsFirmware3) {
    // A board before firmware 3.0 has no AUTO mode and refuses it; the option selected in the
    // window is refused on disconnecting too, and nothing is sent.
    zr4sim::Simulator& sim = StartBoard(kPortA, {2, 0});
    // Shows, through the board directly, that firmware 2.0 refuses the AUTO line.
    EXPECT_TRUE(sim.WithBoard([](zr4sim::Board& b) { return b.Handle("ZR4 Table=AUTO").error; }));
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::Yes});
    EXPECT_EQ(h.dialogs.Messages(), (QStringList{kLoadQuestion}));
    // Checking the option by hand stands for a user selecting AUTO on a board that cannot take it.
    w->chkAuto->setChecked(true);
    // The transcript is cleared so the empty wire below covers only the disconnect.
    sim.ClearTranscript();
    h.dialogs.Clear();
    Press(w->cwbComm, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"AUTO mode is only enabled in firmware version 3.0 or higher."});
    EXPECT_EQ(Wire(sim), std::vector<std::string>{}) << "nothing is sent";
    EXPECT_FALSE(PortOpen(w));
}

TEST_F(BoardWindowTest, ATimeOutWhileRestoringAutoStillDisconnects) {
    // The board is silent on "Table=AUTO", so the disconnect's restore line times out.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13}, "Table=AUTO");
    Preset(sim, {"ZR4 Table=2", "ZR4 Table=AUTO"});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::No, MsgAnswer::OK});
    h.dialogs.Clear();
    // The single OK answers the time-out box; the port is closed and the button released anyway.
    Press(w->cwbComm, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kTimeout});
    EXPECT_EQ(Wire(sim).back(), "ZR4 Table=AUTO");
    EXPECT_FALSE(PortOpen(w));
    EXPECT_FALSE(w->cwbComm->isChecked());
    EXPECT_TRUE(w->PortList1->isEnabled());
    EXPECT_FALSE(BusyPointerShown());

    clock.armed = false;
    h.dialogs.Clear();
    Press(w->cwbComm, {MsgAnswer::No});
    // Reconnecting shows no AUTO notice, because the board never received the AUTO line and stayed
    // on table 2.
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadQuestion}) << "the board stayed on its fixed table";
    EXPECT_TRUE(PortOpen(w));
}

// Closing a connected window is a disconnect: the board found in AUTO mode goes back to AUTO
// mode, whether the user closes the window or the program exits, and nothing is asked or said.
TEST_F(BoardWindowTest, ClosingAConnectedWindowPutsTheBoardBackIntoAutoMode) {
    // Each pass closes a different way, then resets main, empties boards and calls Build so the
    // next pass starts with a fresh program.
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "exit" : "the window closed");
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
        Preset(sim, {"ZR4 Table=3", "ZR4 Table=AUTO"});
        frmZR4ModuleWizard* w = NewWindow(kPortA);
        Press(w->cwbComm, {MsgAnswer::No, MsgAnswer::OK});
        ASSERT_TRUE(w->chkAuto->isChecked());
        ASSERT_FALSE(sim.WithBoard([](zr4sim::Board& b) { return b.Auto(); }));
        // The slot number is taken before closing, so the shared comm element can still be checked
        // once the window is gone.
        const int slot = w->Link().CommNumber();
        w->UnsavedData = false;
        // Clearing the transcript and recorder leaves only the close's own traffic and boxes to
        // compare.
        sim.ClearTranscript();
        h.dialogs.Clear();

        if (exit)
            EXPECT_TRUE(main->close());
        else
            EXPECT_TRUE(Sub(w)->close());

        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 Table=AUTO"});
        EXPECT_TRUE(sim.WithBoard([](zr4sim::Board& b) { return b.Auto(); }));
        EXPECT_FALSE(MSComm(slot).PortOpen());
        EXPECT_EQ(CommSlots().Tag(slot), "") << "the element went back";
        EXPECT_FALSE(BusyPointerShown());
        main.reset();
        boards.clear();
        Build();
    }
}

// A board that does not answer the close's AUTO line gets that one line; the wait is the status
// probe's at most. A window closed alone says the time-out as the button does; the exit says
// nothing and ends.
TEST_F(BoardWindowTest, ClosingAWindowOnASilentBoardTriesOnce) {
    // The same two ways of closing, on a board silent on the AUTO line; each way sends the line
    // exactly once.
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "exit" : "the window closed");
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13}, "Table=AUTO");
        Preset(sim, {"ZR4 Table=2", "ZR4 Table=AUTO"});
        frmZR4ModuleWizard* w = NewWindow(kPortA);
        Press(w->cwbComm, {MsgAnswer::No, MsgAnswer::OK});
        const int slot = w->Link().CommNumber();
        w->UnsavedData = false;
        sim.ClearTranscript();
        h.dialogs.Clear();
        // Only a window closed alone shows the time-out box, so only that pass queues an answer.
        if (!exit)
            h.dialogs.Answer(MsgAnswer::OK);

        if (exit)
            EXPECT_TRUE(main->close());
        else
            EXPECT_TRUE(Sub(w)->close());

        EXPECT_EQ(h.dialogs.Messages(), exit ? QStringList{} : QStringList{kTimeout});
        EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 Table=AUTO"});
        // Both ways leave no child window. The main window stays visible only when just the
        // sub-window closed.
        EXPECT_TRUE(main->ChildForms().isEmpty());
        EXPECT_EQ(main->isVisible(), !exit);
        EXPECT_FALSE(MSComm(slot).PortOpen());
        EXPECT_FALSE(BusyPointerShown());
        // Disarmed before the fixture is rebuilt, as after every time-out here.
        clock.armed = false;
        main.reset();
        boards.clear();
        Build();
    }
}

// Port kPortB is pointed at a path that does not exist and then at a regular file. Each gives its
// own box with the same error number, and the window stays disconnected.
TEST_F(BoardWindowTest, APortThatCannotBeOpenedSaysWhyAndLeavesTheWindowDisconnected) {
    const QString missing = h.Path("ttyUSB7");
    const QString notSerial = WriteFile("notatty");
    struct Case {
        QString device;
        std::string text;
    };
    const std::vector<Case> cases = {
        {missing,
         "The serial device of port 10 (" + missing.toStdString() +
             ") does not exist. Check that the board's cable or adapter is plugged in, or choose another port."},
        {notSerial, "The device of port 10 (" + notSerial.toStdString() +
                        ") is not a serial device. Choose another port."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        h.dialogs.Clear();
        ASSERT_TRUE(ports.SetOverride(kPortB, c.device));
        frmZR4ModuleWizard* w = NewWindow(kPortB);
        Press(w->cwbComm, {MsgAnswer::OK});
        EXPECT_EQ(h.dialogs.Messages(),
                  QStringList{QString::fromStdString(c.text) + "\r\n\r\nError Number:  0x1F42"});
        EXPECT_FALSE(w->cwbComm->isChecked());
        EXPECT_FALSE(PortOpen(w));
        EXPECT_TRUE(w->PortList1->isEnabled());
        EXPECT_FALSE(w->cmbTable->isEnabled());
        EXPECT_FALSE(BusyPointerShown());
        // Windows are closed between cases so the next NewWindow starts clean on kPortB.
        CloseWindows();
    }
}

// A second window on a port already open in the first is refused with a box that names the device
// path and ends in an error number, while the first keeps working.
TEST_F(BoardWindowTest, APortHeldByAnotherWindowIsLeftToIt) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* first = NewWindow(kPortA);
    Press(first->cwbComm, {MsgAnswer::No});
    frmZR4ModuleWizard* second = NewWindow(kPortA);
    h.dialogs.Clear();
    Press(second->cwbComm, {MsgAnswer::OK});
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains(QString::fromStdString(sim.DevicePath())));
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("\r\n\r\nError Number:  0x1F45"));
    EXPECT_FALSE(second->cwbComm->isChecked());
    EXPECT_FALSE(BusyPointerShown());
    // The first window still talks to its board.
    sim.ClearTranscript();
    // The status probe shows the first window's link survived the second window's failed attempt.
    EXPECT_TRUE(first->GetStatus(0));
    EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 Status?"});

    // Once the first window has closed, its element and its port are free at once, before the
    // window itself goes: the second window connects.
    const int firstSlot = first->Link().CommNumber();
    // A QPointer turns null once its object is deleted, so a non-null pointer after close shows
    // that deletion is deferred.
    QPointer<frmZR4ModuleWizard> closed(first);
    first->UnsavedData = false;
    ASSERT_TRUE(Sub(first)->close());
    ASSERT_TRUE(closed) << "the window is deleted later; the close itself gives the element back";
    EXPECT_EQ(CommSlots().Tag(firstSlot), "");
    EXPECT_FALSE(MSComm(firstSlot).PortOpen());
    h.dialogs.Clear();
    Press(second->cwbComm, {MsgAnswer::No});
    EXPECT_TRUE(second->cwbComm->isChecked());
    EXPECT_TRUE(PortOpen(second));
}

// A line that goes away (an adapter pulled out) leaves a window that can connect again, whenever
// it happens: in the middle of the connect, or while connected.
TEST_F(BoardWindowTest, ALostLineEndsInTheDisconnectedState) {
    // Collects the checks for the disconnected state, used after both kinds of loss.
    auto expectDisconnected = [&](frmZR4ModuleWizard* w) {
        EXPECT_FALSE(PortOpen(w));
        EXPECT_FALSE(w->cwbComm->isChecked());
        EXPECT_TRUE(w->PortList1->isEnabled());
        EXPECT_FALSE(w->cmbTable->isEnabled());
        EXPECT_FALSE(w->chkAuto->isEnabled());
        EXPECT_FALSE(w->chkAuto->isChecked());
        EXPECT_FALSE(w->MixerFound(0));
        EXPECT_EQ(w->lblFirmwareVersion->text(), "");
        EXPECT_FALSE(BusyPointerShown());
    };
    // Only the prefix is compared, since the rest of the lost-line box carries the device path.
    const QString lost = "The connection to port 9 (";

    // Lost while the hourglass shows: the board's AUTO mode is being fixed.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 Table=2", "ZR4 Table=AUTO"});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    {
        // The watch sees each box text as it appears, so the simulator stops just as the AUTO
        // notice shows, in the middle of the connect. The block ends the watch before the second
        // half.
        BoxWatch watch(h.dialogs, [&](const QString& text) {
            if (text == kAuto)
                sim.Stop();
        });
        // No answers the load question, OK the AUTO notice, and OK the lost-line box.
        Press(w->cwbComm, {MsgAnswer::No, MsgAnswer::OK, MsgAnswer::OK});
    }
    ASSERT_EQ(h.dialogs.Messages().size(), 3);
    EXPECT_TRUE(h.dialogs.Messages()[2].startsWith(lost)) << h.dialogs.Messages()[2].toStdString();
    expectDisconnected(w);

    // Lost while connected: the disconnect has no board left to put back into AUTO mode.
    zr4sim::Simulator& again = StartBoard(kPortA, {6, 13});
    Preset(again, {"ZR4 Table=2", "ZR4 Table=AUTO"});
    h.dialogs.Clear();
    Press(w->cwbComm, {MsgAnswer::No, MsgAnswer::OK});
    ASSERT_TRUE(w->chkAuto->isChecked());
    again.Stop();
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    // The status probe fails on the stopped line, returns false and leaves the window
    // disconnected.
    EXPECT_FALSE(w->GetStatus(0));
    // One box, and the button is released at once: no pressed button over a closed port.
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(lost)) << h.dialogs.Messages()[0].toStdString();
    expectDisconnected(w);
}

// A window opened while other windows hold every serial port has none of its own: its connect
// button says so once, in words the user can act on, and the window stays disconnected.
TEST_F(BoardWindowTest, AWindowWithoutASerialPortSaysSoOnceAndStaysDisconnected) {
    // The box is compared in full, error number included, and must be the same on each press.
    const QString box =
        "No serial port is free for this window: other connection and project windows hold all 60. Save this configuration, close another connection or project window, then open the configuration again to connect.\r\n\r\nError Number:  0x154";
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    // For its lifetime this holds every comm slot, so the new window gets slot -1.
    AllSlotsTaken others;
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    ASSERT_EQ(w->Link().CommNumber(), -1);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        h.dialogs.Clear();
        Press(w->cwbComm, {MsgAnswer::OK});
        EXPECT_EQ(h.dialogs.Messages(), QStringList{box});
        EXPECT_FALSE(w->cwbComm->isChecked());
        EXPECT_EQ(w->cwbComm->text(), "To Connect");
        EXPECT_TRUE(w->PortList1->isEnabled());
        EXPECT_FALSE(w->cmbTable->isEnabled());
        EXPECT_FALSE(w->chkAuto->isEnabled());
        EXPECT_FALSE(w->MixerFound(0));
        EXPECT_FALSE(BusyPointerShown());
    }
    // No press reached the board.
    EXPECT_TRUE(Wire(sim).empty());
    w->UnsavedData = false;
    EXPECT_TRUE(Sub(w)->close());
    // The recorder was last cleared before the second press, so a size of one shows that closing
    // the window added no box.
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
}

// With an empty alias the click sends nothing, shows no box and leaves the button unpressed.
TEST_F(BoardWindowTest, AnEmptyAliasRefusesTheConnectButton) {
    StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    w->txtModName->clear();
    w->cwbComm->click();
    EXPECT_FALSE(w->cwbComm->isChecked()) << "a pressed button would claim a connection";
    EXPECT_FALSE(PortOpen(w));
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

// A configuration file in the older style whose panel and backlight sequences are too long to
// become one Video Detected sequence.
QString OldStyleFile(const QString& path, bool tooLong) {
    // Starts from the 6.x fixture file parsed into properties; the error callback returns false
    // for any parse error.
    clsQYModuleProperties m;
    ParseConnectionText(ReadConnectionFileText(QString(ZR4_FIXTURES_DIR) + "/shell/board_v6.txt"), m,
                        [](const ZrError&) { return false; });
    // Fills seven panel steps with DELAY 10, 20 … 70 and six backlight steps with DELAY 5.
    if (tooLong)
        for (int step = 0; step < 7; ++step) {
            m.PanelPowerUpSeqAction(step, "DELAY");
            m.PanelPowerUpSeqParam(step, std::to_string(10 * (step + 1)));
            if (step < 6) {
                m.BacklightPowerUpSeqAction(step, "DELAY");
                m.BacklightPowerUpSeqParam(step, "5");
            }
        }
    // Writes the file with WriteConnectionFileTo's last flag set, then returns the path so it can
    // sit in a conditional expression.
    WriteConnectionFileTo(path, m, true);
    return path;
}

// Crosses configuration style with board firmware. The load question is always declined, so only
// the status probe is sent and all reconciling comes from the style check.
TEST_F(BoardWindowTest, SequenceStyleIsReconciledWhenTheSettingsAreNotLoaded) {
    const QString problems =
        "The following problems were found when converting the power sequences:  \r\n\r\n-The Video Detected sequence cannot be converted.  There are too many steps in the Panel Power Up Sequence and and Backlight Power Up Sequence.  Please manually edit the Video Detected Sequence under 'Power Sequences'.\r\n\r\nPlease re-edit these sequences under 'Power Sequences' as they are now cleared.";
    enum Config { NewStyle, OldStyle, OldTooLong };
    struct Case {
        const char* what;
        Config config;
        zr4sim::Firmware firmware;
        QStringList messages;
        std::int16_t style;
        bool sequencesValid;
    };
    const std::vector<Case> cases = {
        {"newer configuration, older board", NewStyle, {5, 2}, {kLoadQuestion, kCleared}, 1, false},
        {"older configuration, newer board", OldStyle, {6, 13}, {kLoadQuestion, kConverted}, 0, true},
        {"older configuration, newer board, too long",
         OldTooLong,
         {6, 13},
         {kLoadQuestion, kConverted, problems},
         0,
         false},
        {"older configuration, older board", OldStyle, {5, 2}, {kLoadQuestion}, 1, true},
        {"newer configuration, newer board", NewStyle, {6, 13}, {kLoadQuestion}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.dialogs.Clear();
        // A new-style file is a plain copy of the fixture, and an old-style one is written by
        // OldStyleFile.
        const QString file = c.config == NewStyle ? h.Path("new.txt")
                                                  : OldStyleFile(h.Path("old.txt"), c.config == OldTooLong);
        if (c.config == NewStyle)
            QFile::copy(Fixture("board_v6.txt"), file);
        frmZR4ModuleWizard* w = OpenWindow(file);
        // Before any board is involved, opening the file sets ZR4board by its style: 0 for new, 1
        // for old.
        ASSERT_EQ(w->ZR4board, c.config == NewStyle ? 0 : 1);
        ASSERT_TRUE(w->Moduleinfo.VideoActionValid(0));
        zr4sim::Simulator& sim = StartBoard(kPortA, c.firmware);
        w->PortList1->Port(kPortA);
        h.dialogs.Answer(MsgAnswer::No);
        // One OK is queued for every box after the load question, such as the conversion notice
        // and the problem list.
        for (int k = 1; k < c.messages.size(); ++k)
            h.dialogs.Answer(MsgAnswer::OK);
        w->cwbComm->click();

        EXPECT_EQ(h.dialogs.Messages(), c.messages);
        EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 Status?"});
        EXPECT_EQ(w->ZR4board, c.style);
        EXPECT_EQ(w->Moduleinfo.VideoActionValid(0), c.sequencesValid);
        // The video action button's off colour follows whether the sequences are valid: green when
        // valid, red otherwise.
        EXPECT_EQ(w->cwbVideoAction()->OffColor(),
                  c.sequencesValid ? frmZR4ModuleWizard::Green() : frmZR4ModuleWizard::Red());
        // Any box beyond the load question means the configuration was changed, so it is marked
        // unsaved and the title gains an asterisk.
        const bool changed = c.messages.size() > 1;
        EXPECT_EQ(w->UnsavedData, changed);
        EXPECT_EQ(w->windowTitle().contains("*"), changed);
        // Clearing and converting show in the first panel step: empty after clearing, FIELD after
        // converting.
        if (c.config == NewStyle && c.style == 1) {
            EXPECT_EQ(w->Moduleinfo.PanelPowerUpSeqAction(0), "") << "sequences cleared";
        }
        if (c.config == OldStyle && c.style == 0) {
            EXPECT_EQ(w->Moduleinfo.PanelPowerUpSeqAction(0), "FIELD") << "sequences converted";
        }
        EXPECT_TRUE(PortOpen(w));
        w->UnsavedData = false;
        Sub(w)->close();
        QFile::remove(file);
        boards.clear();
    }
}

} // namespace

// A status field too long to be a number (nine hexadecimal digits) still connects: the label shows
// it as the board sent it.
TEST_F(BoardWindowTest, AStatusFieldTooLongForANumberStillConnects) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    // fpgaMinor is set to nine hex digits before the window connects.
    sim.WithBoard([](zr4sim::Board& b) { b.identity().fpgaMinor = "1234ABCDE"; });
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::No});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadQuestion});
    EXPECT_TRUE(PortOpen(w));
    EXPECT_EQ(w->lblFirmwareVersion->text(), "6.13");
    // The FPGA label joins the major part to the minor field's text exactly as the board sent it.
    EXPECT_EQ(w->lblFPGARevision->text(), "3.1234ABCDE");
}
