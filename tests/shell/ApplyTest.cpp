#include "BoardWindowFixture.h"

#include "pages/output/frmOutputSetup.h"
#include "platform/BusyPointer.h"
#include "shell/ConnectionFile.h"
#include "support/StandInProjectLink.h"

using namespace zr4;
using namespace zr4::test;

namespace {

const QString kLoadQuestion = "Do you want to load settings from the ZR4 into the wizard?";
const QString kCleared =
    "The current configuration was created for ZR4s with firmware versions 6.0 or above.  The power sequences in the configuration are not supported in this version of firmware and will be cleared.  Please re-edit the sequences under 'Power Sequences'.";
const QString kConverted =
    "The current configuration was created for ZR4s with firmware versions under 6.0.  The power sequences will now be converted to the style supported by firmware version 6.0 and greater.  If the configuration file is saved, it will be saved in this style.";
const QString kClearedOnApply =
    "The current configuration was created for ZR4s with firmware versions 6.0 or above.  The power sequences in the configuration are not supported in this version of firmware and will be cleared.  Please re-edit the sequences under 'Power Sequences.'";
const QString kClockWarning =
    "The Input/Output Timing Parameters combined with Frame Ratio Output Synchronization generate an output pixel clock rate greater than 136MHz.\r\nFirmware version 6.13 or later is required to properly support this pixel clock rate.";
const QString kRestoreQuestion = "Any changes that have been made will be lost.\r\n\r\nContinue?";

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ApplyTest : public BoardWindowTest {
  protected:
    // A window opened for the fixture's configuration (port 9), connected to a board of the
    // given firmware without loading it; the board's transcript starts empty.
    frmZR4ModuleWizard* ConnectedWindow(zr4sim::Simulator& sim,
                                        std::initializer_list<MsgAnswer> answers = {MsgAnswer::No}) {
        const QString path = h.Path("board.txt");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
        frmZR4ModuleWizard* w = OpenWindow(path);
        Press(w->cwbComm, answers);
        EXPECT_TRUE(PortOpen(w));
        sim.ClearTranscript();
        h.dialogs.Clear();
        return w;
    }

    // What a board holds after it was sent these lines.
    static std::vector<std::string> BoardGiven(zr4sim::Firmware firmware,
                                               const std::vector<std::string>& lines) {
        zr4sim::Board board(firmware);
        for (const std::string& line : lines)
            EXPECT_FALSE(board.Handle(line).error) << line;
        return SettingsOf(board);
    }
};

TEST_F(ApplyTest, ApplySendsTheGeneratedLinesBetweenExtAndApply) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    EXPECT_TRUE(w->cwbApply->isEnabled());
    EXPECT_FALSE(w->cwbSave->isEnabled());

    w->cwbApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    const std::vector<std::string> lines = CommandLinesOf(Fixture("board_v6.txt"));
    // The board's table is read before anything goes into it.
    EXPECT_EQ(Wire(sim), Concat(Concat({"ZR4 Status?", "ZR4 EXT"}, lines), {"ZR4 Apply", "ZR4 Status?"}));
    EXPECT_EQ(SettingsOf(sim), BoardGiven({6, 13}, lines));
    EXPECT_TRUE(sim.WithBoard([](zr4sim::Board& b) { return b.Applied(); }));
    EXPECT_TRUE(w->SyncedWithBox(0));
    EXPECT_FALSE(w->cwbApply->isEnabled());
    EXPECT_TRUE(w->cwbSave->isEnabled());
    EXPECT_EQ(w->cwbOutput()->OffColor(), frmZR4ModuleWizard::Green());
    EXPECT_FALSE(BusyPointerShown());

    // Save makes the board store what it was given: a later Restore on the board brings it back.
    sim.ClearTranscript();
    w->cwbSave->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    EXPECT_EQ(Wire(sim), (std::vector<std::string>{"ZR4 Status?", "ZR4 Save"}));
    Preset(sim, {"ZR4 CTRST=NONE", "ZR4 Restore"});
    EXPECT_EQ(sim.WithBoard([](zr4sim::Board& b) { return b.Query("CTRST").lines; }),
              std::vector<std::string>{"DIGITAL 2 10 20 1 16 1"});
}

TEST_F(ApplyTest, AnErrorReplyStopsTheApply) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 OTIME="));
    Press(w->cwbApply, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"Unexpected Response:  ERROR\r\n\r\nError Number:  0x80040005"});
    EXPECT_EQ(Wire(sim).back().rfind("ZR4 OTIME=", 0), 0u) << "nothing after the refused line";
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(w->cwbApply->isEnabled());
    EXPECT_FALSE(BusyPointerShown());

    // With the high feedback level any reply text stops it.
    ProgramState().FeedbackHigh = true;
    sim.ClearTranscript();
    h.dialogs.Clear();
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::Garbage, "ZR4 ICA=", 50, "OK\r\n"));
    Press(w->cwbApply, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Unexpected Response:  OK\r\n\r\nError Number:  0x80040005"});
    EXPECT_EQ(Wire(sim).back().rfind("ZR4 ICA=", 0), 0u);
}

TEST_F(ApplyTest, NothingIsSentWithoutABoardOrWithInvalidPages) {
    frmZR4ModuleWizard* idle = NewWindow(0);
    Press(idle->cwbApply, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"The ZR4 board is not connected.\r\n\r\nError Number:  0x80040002"});
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    idle->cwbSave_ValueChanged(0, true); // the button itself is disabled until an Apply
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"The ZR4 board is not connected.\r\n\r\nError Number:  0x80040002"});

    // A new window's pages were never set up: the input setup is named first.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::No});
    sim.ClearTranscript();
    h.dialogs.Clear();
    Press(w->cwbApply, {MsgAnswer::OK});
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            "There is a problem with the input setup parameters, or they have not been set up.  Click 'Input Setup' to edit.\r\n\r\nError Number:  0x80040003"});
    EXPECT_TRUE(Wire(sim).empty());
}

// The hourglass is taken away before an operation reports its failure, so that the box does not
// look as if the program were still busy.
TEST_F(ApplyTest, FailuresAreShownWithTheNormalPointer) {
    QStringList busyAt;
    BoxWatch watch(h.dialogs, [&](const QString& text) {
        if (BusyPointerShown() && text.contains("Error Number:  0x"))
            busyAt << text;
    });
    frmZR4ModuleWizard* idle = NewWindow(0);
    h.dialogs.Answer(MsgAnswer::OK).Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
    EXPECT_FALSE(idle->ApplyCommands(0));
    EXPECT_FALSE(idle->Save(0));
    EXPECT_FALSE(idle->Restore(0));
    EXPECT_EQ(h.dialogs.Messages().size(), 3);

    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Save"));
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_FALSE(w->Save(0));
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"Unexpected Response:  ERROR\r\n\r\nError Number:  0x80040005"});
    EXPECT_EQ(busyAt, QStringList{});
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(ApplyTest, FrameRatioClockWarningOnFirmwareBefore613) {
    // The configuration asks 2 / 1 x 1688 x 1066 / 31.778 / 525 = 215.7 MHz of frame-ratio sync.
    for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::OK}) {
        SCOPED_TRACE(answer == MsgAnswer::OK ? "OK" : "Cancel");
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 12});
        frmZR4ModuleWizard* w = ConnectedWindow(sim);
        Press(w->cwbApply, {answer});
        ASSERT_EQ(h.dialogs.Transcript().size(), 1u);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kClockWarning});
        EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::OKCancel);
        if (answer == MsgAnswer::Cancel) {
            EXPECT_TRUE(Wire(sim).empty());
            EXPECT_FALSE(w->SyncedWithBox(0));
        } else {
            EXPECT_EQ(Wire(sim).back(), "ZR4 Status?");
            EXPECT_TRUE(w->SyncedWithBox(0));
        }
        EXPECT_FALSE(BusyPointerShown());
        CloseWindows();
        boards.clear();
    }
}

TEST_F(ApplyTest, OnScreenDisplayLinesNeedFirmware36) {
    for (const zr4sim::Firmware fw : {zr4sim::Firmware{3, 12}, zr4sim::Firmware{3, 6}}) {
        const bool osd = fw.minor == 6;
        SCOPED_TRACE(fw.Text());
        zr4sim::Simulator& sim = StartBoard(kPortA, fw);
        // The newer configuration loses its sequences on this older board.
        frmZR4ModuleWizard* w = ConnectedWindow(sim, {MsgAnswer::No, MsgAnswer::OK});
        EXPECT_EQ(w->lblFirmwareVersion->text(), QString::fromStdString(fw.Text()));
        w->RefreshStepColours(0);            // the sequences page would validate the emptied sequences
        Press(w->cwbApply, {MsgAnswer::OK}); // the clock warning
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kClockWarning});
        const std::vector<std::string> wire = Wire(sim);
        const auto osdLines = std::count_if(wire.begin(), wire.end(),
                                            [](const std::string& l) { return l.rfind("ZR4 OSD", 0) == 0; });
        EXPECT_EQ(osdLines, osd ? 4 : 0) << "one message's options and its three lines";
        EXPECT_EQ(std::count_if(wire.begin(), wire.end(),
                                [](const std::string& l) { return l.rfind("//", 0) == 0; }),
                  0);
        EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 BLPU=1 CLEAR"), 1) << "older style sequences";
        EXPECT_EQ(wire.back(), "ZR4 Status?");
        EXPECT_TRUE(w->SyncedWithBox(0));
        CloseWindows();
        boards.clear();
        h.dialogs.Clear();
    }
}

TEST_F(ApplyTest, RestoreAsksAndReloadsTheStoredSettings) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, Concat(CommandLinesOf(Fixture("board_v6.txt")), {"ZR4 Save", "ZR4 CTRST=NONE"}));
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    w->Moduleinfo.ContrastControl(0, "NONE");

    Press(w->cwbRestore, {MsgAnswer::No});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kRestoreQuestion});
    EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_EQ(w->Moduleinfo.ContrastControl(0), "NONE");
    EXPECT_FALSE(BusyPointerShown());

    // Text the board sent out of turn, holding an error, stops it before anything is sent.
    h.dialogs.Clear();
    sim.SendUnsolicited("ERROR overheated\r\n");
    ASSERT_TRUE(MSComm(w->Link().CommNumber()).WaitForData(5000));
    Press(w->cwbRestore, {MsgAnswer::Yes, MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(),
              (QStringList{kRestoreQuestion,
                           "Unexpected Message:  ERROR overheated\r\n\r\n\r\nError Number:  0x80040005"}));
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_FALSE(BusyPointerShown());

    h.dialogs.Clear();
    Press(w->cwbRestore, {MsgAnswer::Yes});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kRestoreQuestion});
    const std::vector<std::string> wire = Wire(sim);
    ASSERT_GE(wire.size(), 4u);
    // The board's table is read first, as before a Save or an Apply.
    EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 4),
              (std::vector<std::string>{"ZR4 Status?", "ZR4 Restore", "ZR4 Apply", "ZR4 ICA?"}));
    EXPECT_EQ(wire.back(), "ZR4 OSD3?");
    EXPECT_EQ(w->Moduleinfo.ContrastControl(0), "DIGITAL");
    EXPECT_TRUE(w->SyncedWithBox(0));
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_EQ(w->windowTitle(), "board.txt* - ZR4configure Wizard");
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(ApplyTest, ALoadThatStopsEarlyLeavesNoStaleValidityFlags) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13}, "ZR4 OSYNC?");
    Preset(sim, Concat(CommandLinesOf(Fixture("board_v6.txt")), {"ZR4 Save"}));
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    ASSERT_TRUE(w->Moduleinfo.OutputValid(0));

    Press(w->cwbRestore, {MsgAnswer::Yes, MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(),
              (QStringList{kRestoreQuestion, "COMM Timeout!\r\n\r\nError Number:  0x80040001"}));
    EXPECT_EQ(Wire(sim).back(), "ZR4 OSYNC?");
    EXPECT_EQ(w->Moduleinfo.OutputHTotal(0), "1688") << "the groups before it stay loaded";
    EXPECT_EQ(w->Moduleinfo.ContrastControl(0), "NONE") << "the rest keeps its defaults";
    EXPECT_FALSE(w->SyncedWithBox(0)) << "not refreshed";
    // The step colours follow what the load left: the half-loaded output settings are not valid.
    EXPECT_EQ(w->cwbOutput()->OffColor(), frmZR4ModuleWizard::Red());
    EXPECT_EQ(w->lblFirmwareVersion->text(), "6.13") << "what the probe read stays shown";
    EXPECT_EQ(w->Moduleinfo.FWConfig(0), "06") << "and used";
    EXPECT_FALSE(BusyPointerShown());

    // The flags follow the data: an Apply now refuses the half-loaded output settings.
    clock.armed = false;
    sim.ClearTranscript();
    h.dialogs.Clear();
    Press(w->cwbApply, {MsgAnswer::OK});
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            "There is a problem with the output setup parameters, or they have not been set up.  Click 'Output Setup' to edit.\r\n\r\nError Number:  0x80040003"});
    EXPECT_TRUE(Wire(sim).empty());
}

// A project's table window: it talks through the project's element and selects its table first.
TEST_F(ApplyTest, TableWindowsSelectTheirTableAndFollowTheProjectsStyle) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    StandInProjectLink project;
    ASSERT_TRUE(project.Connect(kPortA));
    sim.ClearTranscript();
    auto tableWindow = [&](const QString& file) {
        frmZR4ModuleWizard* w = OpenWindow(file);
        project.ShowTableWindow(w, "2", 2);
        return w;
    };

    // An older configuration in the project of a newer board: converted, then applied.
    const QString old = h.Path("old.txt");
    {
        clsQYModuleProperties m;
        ParseConnectionText(ReadConnectionFileText(Fixture("board_v6.txt")), m,
                            [](const ZrError&) { return false; });
        WriteConnectionFileTo(old, m, true);
    }
    frmZR4ModuleWizard* w = tableWindow(old);
    ASSERT_EQ(w->ZR4board, 1);
    w->ZR4boardFromProject = 0;
    Press(w->cwbApply, {MsgAnswer::OK}); // the conversion (firmware 6.13: no clock warning)
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_EQ(h.dialogs.Messages().value(0), kConverted);
    EXPECT_EQ(w->ZR4board, 0);
    const std::vector<std::string> wire = Wire(sim);
    ASSERT_GE(wire.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 2),
              (std::vector<std::string>{"ZR4 EXT", "ZR4 Table=2"}));
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 VIDG=4 VIDEO ON"), 1) << "converted sequences sent";
    EXPECT_EQ(wire.back(), "ZR4 Status?");
    EXPECT_TRUE(w->SyncedWithBox(0));

    // Save first reads where the board is (it may have restarted on another table meanwhile).
    sim.ClearTranscript();
    w->cwbSave->click();
    EXPECT_EQ(Wire(sim), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=2", "ZR4 Save"}));

    // A newer configuration in the project of an older board: cleared and nothing sent.
    const QString newer = h.Path("newer.txt");
    QFile::copy(Fixture("board_v6.txt"), newer);
    frmZR4ModuleWizard* v = tableWindow(newer);
    v->ZR4boardFromProject = 1;
    sim.ClearTranscript();
    h.dialogs.Clear();
    Press(v->cwbApply, {MsgAnswer::OK});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kClearedOnApply});
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_EQ(v->ZR4board, 1);
    EXPECT_FALSE(v->Moduleinfo.VideoActionValid(0));
    EXPECT_EQ(v->cwbVideoAction()->OffColor(), frmZR4ModuleWizard::Red());
    EXPECT_TRUE(ProgramState().SequenceStyleChanged);
    EXPECT_FALSE(v->SyncedWithBox(0));

    CloseWindows();
}

TEST_F(ApplyTest, SettingsReadFromOneBoardAndAppliedToAnotherMatch) {
    zr4sim::Simulator& first = StartBoard(kPortA, {6, 13});
    zr4sim::Simulator& second = StartBoard(kPortB, {6, 13});
    std::vector<std::string> lines = CommandLinesOf(Fixture("board_v6.txt"));
    // Loading a board does not ask for the NVM settings, so the first board keeps its own.
    std::erase_if(lines, [](const std::string& l) { return l.rfind("ZR4 NVMA=", 0) == 0; });
    Preset(first, lines);

    frmZR4ModuleWizard* reader = NewWindow(kPortA);
    Press(reader->cwbComm, {MsgAnswer::Yes});
    const QString path = h.Path("copied.txt");
    h.dialogs.AnswerSave(path);
    reader->cwbSaveAs->click();
    // A file has one window: the reader goes before another window opens the file.
    Sub(reader)->close();

    frmZR4ModuleWizard* writer = OpenWindow(path);
    writer->PortList1->Port(kPortB);
    Press(writer->cwbComm, {MsgAnswer::No});
    writer->cwbApply->click();
    EXPECT_EQ(h.dialogs.Messages(), (QStringList{kLoadQuestion, kLoadQuestion}));
    EXPECT_TRUE(writer->SyncedWithBox(0));
    EXPECT_EQ(SettingsOf(second), SettingsOf(first));
    EXPECT_NE(SettingsOf(second), BoardGiven({6, 13}, {})) << "the settings are not simply the defaults";
}

// On-screen-display messages that hold the word "error" are the board's settings like any
// other: the load takes them without a box, and an Apply sends them back as they were. A load's
// replies are its data at either feedback level: the high level's "any reply is an error" is
// for the replies of the lines whose answer should be empty.
TEST_F(ApplyTest, AMessageHoldingTheWordErrorIsLoadedAndAppliedBackUnchanged) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    std::vector<std::string> lines = CommandLinesOf(Fixture("board_v6.txt"));
    // Loading a board does not ask for the NVM settings, so the board keeps its own.
    std::erase_if(lines, [](const std::string& l) { return l.rfind("ZR4 NVMA=", 0) == 0; });
    for (const char* osd :
         {"ZR4 OSD1=1 VIDEO ERROR", "ZR4 OSD1=2 no error", "ZR4 OSD2=1 ERRORS: 0", "ZR4 OSD3=1 ERROR 5"})
        lines.push_back(osd);
    Preset(sim, lines);
    const std::vector<std::string> before = SettingsOf(sim);

    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::No});
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high ? "high feedback level" : "low feedback level");
        ProgramState().FeedbackHigh = high;
        h.dialogs.Clear();
        EXPECT_TRUE(w->LoadFromMixer(0));
        EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_TRUE(w->SyncedWithBox(0));
        const clsQYModuleProperties& m = w->Moduleinfo;
        EXPECT_EQ(m.OSD1Message(0), "VIDEO ERROR");
        EXPECT_EQ(m.OSD1Message(1), "no error");
        EXPECT_EQ(m.OSD2Message(0), "ERRORS: 0");
        EXPECT_EQ(m.OSD3Message(0), "ERROR 5");
        EXPECT_EQ(m.OutputHActive(0), "1280") << "the other groups are read too";

        EXPECT_TRUE(w->ApplyCommands(0));
        EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_EQ(SettingsOf(sim), before);
    }
    ProgramState().FeedbackHigh = false;
    CloseWindows();
}

// A Frame Sync or External Sync clock that no frame counts of 1 to 255 give with the timing (a
// file edited by hand, a board set by another tool) cannot be sent again as it was read: the load
// says so in a box that names both clocks, and the window sends the clock it named.
TEST_F(ApplyTest, AFrameSyncClockThatNoFrameCountsGiveIsSaidAtLoad) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    const auto sentClock = [](frmZR4ModuleWizard* w) { return w->Moduleinfo.OutputPixelClock(0); };
    const auto told = [](const QString& holder, const char* source, const std::string& sent) {
        return holder + " sets " + source +
               " with the output clock 80.9 MHz, which no frame counts of 1 to 255 give with this input and "
               "output timing.\r\n\r\nThe window sends the clock " +
               QString::fromStdString(sent) +
               " MHz instead; to send another, select Frame Ratio on the output setup page, set In Frames and Out Frames there, then select " +
               source + " again.";
    };
    for (const char* source : {"FSYNC", "EXT"}) {
        SCOPED_TRACE(source);
        const QString name = source == std::string("EXT") ? "External Sync" : "Frame Sync";
        // The file: the fixture with its OSYNC line edited.
        QFile fixture(Fixture("board_v6.txt"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray text = fixture.readAll();
        ASSERT_TRUE(text.contains("ZR4 OSYNC=RATIO 1 2"));
        text.replace("ZR4 OSYNC=RATIO 1 2", "ZR4 OSYNC=" + QByteArray(source) + " 80.9");
        const QString path = h.Path("edited.txt");
        QFile edited(path);
        ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
        edited.write(text);
        edited.close();
        h.dialogs.Answer(MsgAnswer::OK);
        frmZR4ModuleWizard* w = OpenWindow(path);
        ASSERT_NE(w, nullptr);
        const std::string sent = sentClock(w);
        EXPECT_NE(sent, "80.9");
        EXPECT_EQ(h.dialogs.Messages(), QStringList{told("The file", name.toUtf8().constData(), sent)});
        Press(w->cwbComm, {MsgAnswer::No});
        sim.ClearTranscript();
        h.dialogs.Clear();
        ASSERT_TRUE(w->ApplyCommands(0));
        const std::vector<std::string> wire = Wire(sim);
        EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 OSYNC=" + std::string(source) + " " + sent),
                  wire.end());
        CloseWindows();

        // The board holds the clock: loaded into a window, which then does not claim to hold
        // what the board holds.
        ASSERT_FALSE(sim.WithBoard(
            [&](zr4sim::Board& b) { return b.Handle("ZR4 OSYNC=" + std::string(source) + " 80.9").error; }));
        h.dialogs.Clear();
        frmZR4ModuleWizard* loaded = NewWindow(kPortA);
        Press(loaded->cwbComm, {MsgAnswer::Yes, MsgAnswer::OK});
        ASSERT_EQ(h.dialogs.Messages().size(), 2);
        EXPECT_EQ(h.dialogs.Messages()[1], told("The board", name.toUtf8().constData(), sentClock(loaded)));
        EXPECT_FALSE(loaded->SyncedWithBox(0));
        CloseWindows();
        h.dialogs.Clear();
    }
}

// A Restore reads the board's settings back as every load does: a Frame Sync clock that no frame
// counts give is said, and the window does not hold what the board runs, whether the window's
// Restore button or a page's Restore ran it.
TEST_F(ApplyTest, ARestoreOfAClockThatNoFrameCountsGiveEndsNotSynchronised) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, Concat(CommandLinesOf(Fixture("board_v6.txt")), {"ZR4 OSYNC=FSYNC 80.9", "ZR4 Save"}));
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    const QString clockBox = "The board sets Frame Sync with the output clock 80.9 MHz";
    struct Case {
        const char* name;
        std::function<void()> restore;
    };
    const std::vector<Case> cases = {
        {"the window's Restore",
         [&] {
             Press(w->cwbRestore, {MsgAnswer::Yes, MsgAnswer::OK});
         }},
        {"a page's Restore",
         [&] {
             frmOutputSetup page(main.get());
             h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);
             page.cmdRestore->click();
             EXPECT_TRUE(page.cmdApply->isEnabled());
             EXPECT_FALSE(page.cmdSave->isEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.dialogs.Clear();
        w->cwbApply->click();
        ASSERT_TRUE(w->SyncedWithBox(0)) << h.dialogs.Messages().join(" | ").toStdString();
        h.dialogs.Clear();
        c.restore();
        ASSERT_EQ(h.dialogs.Messages().size(), 2) << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_EQ(h.dialogs.Messages()[0], kRestoreQuestion);
        EXPECT_TRUE(h.dialogs.Messages()[1].startsWith(clockBox)) << h.dialogs.Messages()[1].toStdString();
        EXPECT_FALSE(w->SyncedWithBox(0));
        EXPECT_TRUE(w->cwbApply->isEnabled());
        EXPECT_FALSE(w->cwbSave->isEnabled());
    }
}

// The board reports a Frame Sync or External Sync channel by its clock alone. Loaded into a
// window and applied again, the channel sends the line the board holds, not a clock worked out
// anew from frame counts the board never reported.
TEST_F(ApplyTest, ASyncedChannelLoadedFromTheBoardSendsTheClockTheBoardHolds) {
    for (const char* source : {"FSYNC", "EXT"}) {
        SCOPED_TRACE(source);
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
        frmZR4ModuleWizard* given = ConnectedWindow(sim);
        given->Moduleinfo.SyncSource(0, source);
        given->Moduleinfo.OutputInFrames(0, "4");
        given->Moduleinfo.OutputOutFrames(0, "3");
        ASSERT_TRUE(given->ApplyCommands(0));
        const std::vector<std::string> held =
            sim.WithBoard([](zr4sim::Board& b) { return b.Query("OSYNC").lines; });
        ASSERT_EQ(held.size(), 1u);
        ASSERT_EQ(held[0].rfind(std::string(source) + " ", 0), 0u) << held[0];
        CloseWindows();

        frmZR4ModuleWizard* loaded = NewWindow(kPortA);
        Press(loaded->cwbComm, {MsgAnswer::Yes});
        ASSERT_TRUE(loaded->SyncedWithBox(0));
        sim.ClearTranscript();
        h.dialogs.Clear();
        ASSERT_TRUE(loaded->ApplyCommands(0));
        const std::vector<std::string> wire = Wire(sim);
        EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 OSYNC=" + held[0]), wire.end());
        EXPECT_EQ(sim.WithBoard([](zr4sim::Board& b) { return b.Query("OSYNC").lines; }), held);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        CloseWindows();
        boards.clear();
        h.dialogs.Clear();
    }
}

} // namespace
