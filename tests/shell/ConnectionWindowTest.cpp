/*
 * Tests the connection window: what closing it asks and does, Save As, the alias rule, the pool of
 * port slots, captions, and the connection and port controls. Each test builds the main window
 * through the shell fixture and opens windows through its menu or by hand with ShowChild. It
 * queues dialog answers in h.dialogs, in the order the window will ask, before the action that
 * shows the dialogs. It then checks the recorded messages and the window's state, and AllAnswered
 * confirms that each queued answer was used. RecordingWizard stands in for the real file writer,
 * so a save can be recorded or made to fail.
 */
#include "ShellFixture.h"

#include "base/VbCompat.h"
#include "shell/CWButton.h"
#include "shell/PortList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace zr4;
using namespace zr4::test;

namespace {

// A connection window whose file writer records what it was asked to write, so that the save
// question can be answered with a save that works or one that fails.
class RecordingWizard : public frmZR4ModuleWizard {
  public:
    // The file names that saves wrote, in order. A test that expects no save checks that this
    // stays empty.
    QStringList written;
    // When set, the writer throws ErrDownload before any file is opened, so the save fails with
    // nothing written.
    bool failWrite = false;

  protected:
    // Writes a one-line stub in place of the real file and records its name. UnsavedData is
    // cleared only after a write succeeded, so a failed or refused save leaves the window marked
    // unsaved, which the StaysOpen cases rely on.
    void WriteConnectionFile(const QString& FileName) override {
        if (failWrite)
            throw ZrError(ErrDownload, "Path/File access error");
        QFile f(FileName);
        if (!f.open(QIODevice::WriteOnly))
            throw ZrError(ErrDownload, "cannot write");
        f.write("//Connection=\r\n");
        written << FileName;
        UnsavedData = false;
    }
};

} // namespace

// Table-driven: each case gives the answers to the save question and to any box that follows it,
// plus what close must do.
TEST_F(ShellTest, SaveQuestionAnswers) {
    enum Result { Closes, StaysOpen };
    struct Case {
        const char* what;
        bool isNew;
        bool failWrite;
        std::vector<MsgAnswer> answers;
        // An empty value stands for the user cancelling the Save As dialog.
        QString saveDialog; // answer of the Save As dialog, when one is shown
        Result result;
        bool written;
    };
    const std::vector<Case> cases = {
        {"Yes saves the file and closes", false, false, {MsgAnswer::Yes}, {}, Closes, true},
        {"Yes on a new window asks for a name, saves and closes",
         true,
         false,
         {MsgAnswer::Yes},
         "new.txt",
         Closes,
         true},
        {"Yes with the Save As dialog cancelled keeps the window",
         true,
         false,
         {MsgAnswer::Yes},
         "",
         StaysOpen,
         false},
        {"Yes with a failing write keeps the window",
         false,
         true,
         {MsgAnswer::Yes, MsgAnswer::OK},
         {},
         StaysOpen,
         false},
        {"No closes without saving", false, false, {MsgAnswer::No}, {}, Closes, false},
        {"Cancel keeps the window", false, false, {MsgAnswer::Cancel}, {}, StaysOpen, false},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* w = new RecordingWizard;
        w->IsNew = c.isNew;
        // A new window has only a default name, while an existing one has a file the fixture
        // wrote. The question names either by its base name without the extension, as checked
        // below.
        w->MixerFileName = c.isNew ? QString("ZR4Config7.txt") : WriteFile("plant.txt");
        w->failWrite = c.failWrite;
        w->Form_Load();
        main->ShowChild(w);
        // Typing in the alias marks the data unsaved, which is what makes close ask the question
        // at all.
        w->txtModName->setText("LINE 4");
        ASSERT_TRUE(w->UnsavedData);
        // Session-list state is set before closing so the checks below can tell that Cancel resets
        // it while the other answers leave it as it was.
        main->SaveSessionList = true;
        main->SessionFileIndex = 3;
        h.dialogs.Clear();
        h.dialogs.Answer(c.answers[0]);
        // The Save As answer is queued only for Yes on a new window, the one case that shows that
        // dialog. An empty QString cancels it.
        if (c.answers[0] == MsgAnswer::Yes && c.isNew)
            h.dialogs.AnswerSave(c.saveDialog.isEmpty() ? QString() : h.Path(c.saveDialog));
        // The answers after the first, such as OK for the error box after a failing write.
        for (std::size_t i = 1; i < c.answers.size(); ++i)
            h.dialogs.Answer(c.answers[i]);

        const bool closed = Sub(w)->close();

        EXPECT_EQ(h.dialogs.Messages().value(0), c.isNew ? "Do you want to save changes to ZR4Config7?"
                                                         : "Do you want to save changes to plant?");
        EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(closed, c.result == Closes);
        // The second box carries the failure's description followed by its error number.
        if (c.failWrite) {
            EXPECT_EQ(h.dialogs.Messages().value(1), "Path/File access error\r\rError number = 0x80040006");
        }
        // A window that stayed open must hold its edits and its new/file state. It is then closed
        // with No, so that the next case starts without it.
        if (c.result == StaysOpen) {
            EXPECT_TRUE(w->UnsavedData);
            EXPECT_EQ(w->txtModName->text(), "LINE 4");
            EXPECT_EQ(w->IsNew, c.isNew);
            // Cancel clears SaveSessionList and SessionFileIndex. A save that failed or was
            // cancelled in Save As leaves them as they were set above.
            const bool cancelled = c.answers[0] == MsgAnswer::Cancel;
            EXPECT_EQ(main->SaveSessionList, !cancelled);
            EXPECT_EQ(main->SessionFileIndex, cancelled ? 0 : 3);
            main->SaveSessionList = false;
            h.dialogs.Answer(MsgAnswer::No);
            EXPECT_TRUE(Sub(w)->close());
        } else {
            EXPECT_EQ(!w->written.isEmpty(), c.written);
        }
        // Checks that no queued answer was left over, so the dialog count matched the case.
        EXPECT_TRUE(h.dialogs.AllAnswered());
        main->SaveSessionList = false;
    }
}

// Save writes nothing while the alias is empty, so Yes at the save question says why the window
// stays open instead of keeping it open without a word.
TEST_F(ShellTest, YesToTheSaveQuestionWithoutAnAliasSaysWhyTheWindowStays) {
    const QString aliasBox = "An alias must be entered for the Mixer.\r\n\r\nError Number:  0x1";
    Build();
    for (const bool isNew : {false, true}) {
        SCOPED_TRACE(isNew ? "new window" : "window with a file");
        auto* w = new RecordingWizard;
        w->IsNew = isNew;
        w->MixerFileName = isNew ? QString("ZR4Config7.txt") : WriteFile("plant.txt");
        w->Form_Load();
        main->ShowChild(w);
        // A timing value changed directly, to check at the end that the refused save leaves it
        // untouched.
        w->Moduleinfo.OutputHTotal(0, "1688");
        w->txtModName->clear();
        ASSERT_TRUE(w->UnsavedData);
        main->SaveSessionList = true;
        main->SessionFileIndex = 3;
        h.dialogs.Clear();
        // Yes to the save question, then OK for the alias box that explains why nothing is saved.
        h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);

        EXPECT_FALSE(Sub(w)->close());

        EXPECT_EQ(h.dialogs.Messages().value(1), aliasBox);
        // Exactly the question and the alias box: Save As is never reached while the alias is
        // empty.
        EXPECT_EQ(h.dialogs.Messages().size(), 2) << "no Save As dialog and no further box";
        EXPECT_TRUE(h.dialogs.AllAnswered());
        EXPECT_TRUE(w->written.isEmpty());
        EXPECT_TRUE(w->UnsavedData);
        EXPECT_EQ(w->IsNew, isNew);
        EXPECT_EQ(w->Moduleinfo.OutputHTotal(0), "1688");

        // With an alias the same answer saves and closes.
        main->SaveSessionList = false;
        w->txtModName->setText("LINE 4");
        // With the alias filled in, the same Yes saves. A new window also needs the Save As
        // answer.
        h.dialogs.Answer(MsgAnswer::Yes);
        if (isNew)
            h.dialogs.AnswerSave(h.Path("new.txt"));
        EXPECT_TRUE(Sub(w)->close());
        EXPECT_EQ(w->written.size(), 1);
        EXPECT_TRUE(h.dialogs.AllAnswered());
    }
}

TEST_F(ShellTest, SaveAsUsesTheDialogAndRenamesTheWindow) {
    Build();
    auto* w = new RecordingWizard;
    w->IsNew = true;
    w->MixerFileName = "ZR4Config1.txt";
    w->Form_Load();
    main->ShowChild(w);
    // The Save As answer must be queued before the save button is pressed, because the dialog is
    // shown inside that call.
    h.dialogs.AnswerSave(h.Path("plant.cfg"));
    EXPECT_TRUE(w->cwbSaveFile_ValueChanged(true));
    const auto& r = h.dialogs.Transcript().back().request;
    EXPECT_EQ(r.title, "Save As");
    EXPECT_EQ(r.filter, "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*");
    // The dialog starts from the window's default name.
    EXPECT_EQ(r.initialPath, "ZR4Config1.txt");
    EXPECT_EQ(w->written, QStringList{h.Path("plant.cfg")});
    // After the save the window has a file, and its caption takes the file name with its
    // extension.
    EXPECT_FALSE(w->IsNew);
    EXPECT_EQ(w->windowTitle(), "plant.cfg - ZR4configure Wizard");
    w->DataChanged();
    // DataChanged adds the asterisk that marks unsaved data.
    EXPECT_EQ(w->windowTitle(), "plant.cfg* - ZR4configure Wizard");
    // No Save As answer is queued here: a window with a file writes straight to it, and the
    // asterisk goes.
    EXPECT_TRUE(w->cwbSaveFile_ValueChanged(true)); // a window with a file saves without asking
    EXPECT_EQ(w->windowTitle(), "plant.cfg - ZR4configure Wizard");
}

TEST_F(ShellTest, AliasRule) {
    Start();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    int pages = 0;
    // Counts the wizard pages that are opened. Each page rejects itself from the event loop, so a
    // page run modally returns without user input.
    w->pageFactory = [&](int) {
        ++pages;
        auto page = std::make_unique<QDialog>();
        QTimer::singleShot(0, page.get(), &QDialog::reject);
        return page;
    };
    EXPECT_EQ(w->txtModName->text(), "QYBLNDMOD");
    EXPECT_EQ(w->Moduleinfo.ModName(0), "QYBLNDMOD");

    // The blank is dropped. Both ModName entries follow the box.
    QTest::keyClicks(w->txtModName, "A B");
    EXPECT_EQ(w->txtModName->text(), "QYBLNDMODAB") << "a blank never enters the alias";
    EXPECT_EQ(w->Moduleinfo.ModName(0), "QYBLNDMODAB");
    EXPECT_EQ(w->Moduleinfo.ModName(1), "QYBLNDMODAB");

    w->txtModName->clear();
    const QString box = "An alias must be entered for the Mixer.\r\n\r\nError Number:  0x1";
    // Two OKs: Return and leaving by Tab each show the alias box once the alias is empty.
    h.dialogs.Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
    QTest::keyClick(w->txtModName, Qt::Key_Return);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w->txtModName, &leave);
    EXPECT_EQ(h.dialogs.Messages(), QStringList({box, box}));

    // While the alias is empty the step, file and board buttons do nothing.
    w->cwbStartWizard->click();
    w->cwbResumeWizard->click();
    for (CWButton* b : w->cwbStep)
        b->click();
    w->cwbApply->click();
    w->cwbSaveFile->click();
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(h.dialogs.Messages().size(), 2);

    // Focus leaving the window as a whole is not the user leaving the alias.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w->txtModName, &away);
    EXPECT_EQ(h.dialogs.Messages().size(), 2);
}

// Sixty windows opened and closed one after another each get a port slot and give it back. Window
// numbering does not reuse numbers, so the next caption is ZR4Config61 while its slot is 0.
TEST_F(ShellTest, SixtyWindowsOpenedAndClosedInTurnLeaveThePoolAsItWas) {
    Build();
    const int before = UsedSlots();
    for (int i = 0; i < 60; ++i) {
        main->mnuNewConnection_Click();
        frmZR4ModuleWizard* w = main->ActiveConnection();
        ASSERT_GE(w->Link().CommNumber(), 0);
        ASSERT_TRUE(Sub(w)->close());
    }
    EXPECT_EQ(UsedSlots(), before);
    main->mnuNewConnection_Click();
    EXPECT_EQ(main->ActiveConnection()->Link().CommNumber(), 0);
    EXPECT_EQ(main->ActiveConnection()->windowTitle(), "ZR4Config61 - ZR4configure Wizard");
}

// The 61st window open at once gets no slot (-1) and closes without any dialog. Closing window 0
// frees slot 0 for the next new window.
TEST_F(ShellTest, AWindowBeyondThePoolOpensWithoutAPortAndClosesQuietly) {
    Build();
    QList<frmZR4ModuleWizard*> windows;
    for (int i = 0; i < 61; ++i) {
        main->mnuNewConnection_Click();
        windows << main->ActiveConnection();
    }
    EXPECT_EQ(windows[59]->Link().CommNumber(), 59);
    EXPECT_EQ(windows[60]->Link().CommNumber(), -1);
    EXPECT_TRUE(Sub(windows[60])->close());
    EXPECT_TRUE(h.dialogs.Transcript().empty());
    EXPECT_TRUE(Sub(windows[0])->close());
    main->mnuNewConnection_Click();
    EXPECT_EQ(main->ActiveConnection()->Link().CommNumber(), 0);
}

// Form_Load takes a slot. WindowNumber hands it back and disables the port controls. Closing
// afterwards leaves the count unchanged, so the slot is not released twice.
TEST_F(ShellTest, ATableWindowGivesItsOwnSlotBack) {
    Build();
    const int before = UsedSlots();
    auto* table = new frmZR4ModuleWizard;
    table->IsNew = false;
    table->MixerFileName = WriteFile("table3.txt");
    table->Form_Load();
    EXPECT_EQ(UsedSlots(), before + 1);
    table->WindowNumber("3");
    EXPECT_EQ(table->Link().CommNumber(), -1) << "until its project's link is given to it";
    EXPECT_EQ(UsedSlots(), before);
    EXPECT_FALSE(table->fraComm->isEnabled());
    EXPECT_FALSE(table->PortList1->isEnabled());
    main->ShowChild(table);
    // Set so the test can check that close clears it.
    table->WindowOpen = true;
    EXPECT_TRUE(Sub(table)->close());
    EXPECT_FALSE(table->WindowOpen);
    EXPECT_EQ(UsedSlots(), before);
}

TEST_F(ShellTest, CaptionsAndTheUnsavedMark) {
    Build();
    auto* file = main->OpenConnectionWindow(false, WriteFile("rack.v2.txt"));
    EXPECT_EQ(file->windowTitle(), "rack.v2.txt - ZR4configure Wizard");
    EXPECT_FALSE(file->UnsavedData);
    file->DataChanged();
    EXPECT_TRUE(file->UnsavedData);
    EXPECT_EQ(file->windowTitle(), "rack.v2.txt* - ZR4configure Wizard");

    auto* bare = main->OpenConnectionWindow(false, WriteFile("noext"));
    // A file name without an extension is shown with a trailing dot.
    EXPECT_EQ(bare->windowTitle(), "noext. - ZR4configure Wizard");

    main->mnuNewConnection_Click();
    frmZR4ModuleWizard* fresh = main->ActiveConnection();
    // A new window shows no asterisk even though its data is marked unsaved.
    fresh->DataChanged();
    EXPECT_TRUE(fresh->UnsavedData);
    EXPECT_EQ(fresh->windowTitle(), "ZR4Config1 - ZR4configure Wizard");

    auto* unnamed = new frmZR4ModuleWizard;
    EXPECT_EQ(unnamed->windowTitle(), "ZR4 Configure Wizard");
    delete unnamed;
}

TEST_F(ShellTest, ConnectionChoiceSetsTheConnectionText) {
    Build();
    main->mnuNewConnection_Click();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    EXPECT_TRUE(w->optConnection[1]->isChecked());
    EXPECT_EQ(w->optConnection[0]->text(), "USB");
    EXPECT_EQ(w->optConnection[1]->text(), "RS-232");
    // With no port selected and USB chosen, the connection becomes "255" and the port controls are
    // hidden. Going back to RS-232 without a port keeps "255".
    w->PortList1->setCurrentIndex(-1); // no port, and no signal yet
    w->optConnection[0]->setChecked(true);
    EXPECT_EQ(w->Moduleinfo.Connection(), "255");
    EXPECT_TRUE(w->PortList1->isHidden());
    EXPECT_TRUE(w->lblConnection->isHidden());
    w->optConnection[1]->setChecked(true);
    EXPECT_EQ(w->Moduleinfo.Connection(), "255") << "no port selected: the connection stays";
    EXPECT_FALSE(w->PortList1->isHidden());

    w->UnsavedData = false;
    // The first port differs from the stored "255", so it sets the connection and marks the data
    // changed.
    w->PortList1->Port(4);
    EXPECT_EQ(w->PortList1->Port(), 4);
    EXPECT_EQ(w->Moduleinfo.Connection(), "4");
    EXPECT_TRUE(w->UnsavedData) << "a port that differs from the stored one marks the data, the first too";
    w->UnsavedData = false;
    w->PortList1->Port(4);
    EXPECT_FALSE(w->UnsavedData) << "the stored port again is no change";
    w->PortList1->Port(5);
    EXPECT_TRUE(w->UnsavedData);
    // Switching to USB and back to RS-232 takes the connection from the port the list shows.
    w->optConnection[0]->setChecked(true);
    w->optConnection[1]->setChecked(true);
    EXPECT_EQ(w->Moduleinfo.Connection(), "5");
}

TEST_F(ShellTest, CommPortIsThePortTheListShows) {
    Build();
    main->mnuNewConnection_Click();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    // CommPort sets the list, and reads back whatever the list shows, including a port the user
    // picked later.
    w->CommPort(7);
    EXPECT_EQ(w->PortList1->Port(), 7);
    EXPECT_EQ(w->CommPort(), 7);
    w->PortList1->Port(9); // the user picks another port
    EXPECT_EQ(w->CommPort(), 9) << "the port Connect opens, not the one set before";
    w->CommPort(0);
    EXPECT_EQ(w->PortList1->Port(), 0);
    EXPECT_EQ(w->CommPort(), 0);
}

TEST_F(ShellTest, ATypedDevicePathGetsANumber) {
    Build();
    main->mnuNewConnection_Click();
    PortList* list = main->ActiveConnection()->PortList1;
    list->setEditText(h.Path("pty-of-the-simulated-board"));
    // editingFinished is emitted by hand, as Return or focus loss would. setEditText alone does
    // not end the edit.
    emit list->lineEdit()->editingFinished();
    const int n = list->Port();
    EXPECT_GT(n, 0);
    EXPECT_EQ(main->ActiveConnection()->Moduleinfo.Connection(), std::to_string(n));
    EXPECT_TRUE(list->currentText().endsWith("pty-of-the-simulated-board"));
}

// What a table window's panel shows of its project's link: ProjectWindowTest's
// ConnectingReadsTheBoardAndTellsTheTableWindows.
TEST_F(ShellTest, ATableWindowShowsItsTableAndKeepsTheSubscriptRule) {
    Build();
    main->mnuNewConnection_Click();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    w->WindowNumber("0");
    w->TableNum(5);
    EXPECT_EQ(w->cmbTable->currentText(), "5");
    try {
        // SyncedWithBox takes subscripts 0 and 1. Subscript 2 must throw ErrSubscript.
        w->SyncedWithBox(2, true);
        ADD_FAILURE() << "subscript 2 accepted";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrSubscript);
    }
}

TEST_F(ShellTest, ApplyWithoutABoardSaysItIsNotConnected) {
    Build();
    main->mnuNewConnection_Click();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    h.dialogs.Answer(MsgAnswer::OK);
    w->cwbApply->click();
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"The ZR4 board is not connected.\r\n\r\nError Number:  0x80040002"});
}

TEST_F(ShellTest, AnExitStoppedByAFailedSaveListsNoWindowClosedAfterwards) {
    Build();
    auto* failing = new RecordingWizard;
    failing->MixerFileName = WriteFile("a.txt");
    failing->failWrite = true;
    failing->Form_Load();
    main->ShowChild(failing);
    failing->txtModName->setText("CHANGED");
    auto* other = main->OpenConnectionWindow(false, WriteFile("b.txt"));

    // Yes to the save question for the failing window, then OK for its error box. The exit stops
    // there and both windows stay.
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);
    main->mnuExit->trigger();
    EXPECT_TRUE(main->isVisible()) << "the window whose file could not be written stays";
    EXPECT_EQ(main->ChildForms().size(), 2);
    EXPECT_FALSE(main->SaveSessionList);

    // Closed by the user after the stopped exit: not an exit, so not listed.
    EXPECT_TRUE(Sub(other)->close());
    // A window closed after the stopped exit is not written to the settings as a session file.
    EXPECT_FALSE(Settings().Contains("ZR4File0"));
    EXPECT_TRUE(h.dialogs.AllAnswered());
}

TEST_F(ShellTest, AliasIgnoresKeysAndFocusMovesThatTypeNothing) {
    Start();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    struct Case {
        const char* what;
        Qt::Key key;
        bool unsynced;
    };
    const std::vector<Case> cases = {
        {"moving the cursor", Qt::Key_Left, false},      {"a modifier alone", Qt::Key_Shift, false},
        {"Tab to the next control", Qt::Key_Tab, false}, {"Home", Qt::Key_Home, false},
        {"Enter with an alias", Qt::Key_Return, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both flags are set before each key, so each case sees only its own key's effect. Only
        // Return with a non-empty alias clears them.
        w->SyncedWithBox(0, true);
        w->SyncedWithBox(1, true);
        QTest::keyClick(w->txtModName, c.key);
        EXPECT_EQ(w->SyncedWithBox(0), !c.unsynced);
        EXPECT_EQ(w->SyncedWithBox(1), !c.unsynced);
        EXPECT_EQ(w->txtModName->text(), "QYBLNDMOD");
    }

    // Arriving by Tab selects the whole alias.
    w->txtModName->deselect();
    QFocusEvent arrive(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w->txtModName, &arrive);
    EXPECT_EQ(w->txtModName->selectedText(), "QYBLNDMOD");

    // Going to the menu bar leaves the focus where it was, so an empty alias says nothing.
    w->txtModName->clear();
    // A menu-bar focus-out is not the user leaving the alias, so no box appears even though the
    // alias is empty.
    QFocusEvent toMenu(QEvent::FocusOut, Qt::MenuBarFocusReason);
    QApplication::sendEvent(w->txtModName, &toMenu);
    EXPECT_TRUE(h.dialogs.Transcript().empty());
}
