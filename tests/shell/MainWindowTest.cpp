/*
 * Exercises the main window of the configuration shell through the ShellTest fixture: its menus,
 * its start-up from the settings store, the reopen list it writes at exit, menu enabling, tiling
 * and cascading, the Help manual and the About box. Judging by the tests, Start runs the start-up
 * that reads the store, while Build only constructs the window, which then has no child. Each test
 * drives the window through its click handlers, actions or real key presses. It then checks the
 * child windows, the ZR4FileN and ZR4ProjN keys, ProgramState and the record of dialogs the
 * fixture keeps. Tests that loop over cases destroy the window and delete the keys they wrote
 * before the next case, so no case sees another's store.
 */
#include "ShellFixture.h"

#include "platform/BusyPointer.h"
#include "platform/ProgramFiles.h"
#include "shell/ChildWindow.h"
#include "shell/frmAbout.h"
#include "support/DesktopKeys.h"
#include "support/QueuedInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <optional>

using namespace zr4;
using namespace zr4::test;

namespace {

// A project window as far as the main window sees one.
class FakeProject : public QWidget, public ProjectWindow {
  public:
    // Records the call so the tests can check that the main window ran Form_Load on each project
    // window it made or reopened.
    void Form_Load() override { loaded = true; }
    // Answering true lets any close or exit pass a project window without a question, so only
    // connection windows ever ask.
    bool QueryUnload() override { return true; }
    void FormUnload() override {}
    bool IsNew() const override { return isNew; }
    void IsNew(bool v) override { isNew = v; }
    QString ProjectFileName() const override { return fileName; }
    void ProjectFileName(const QString& v) override { fileName = v; }
    // Appends each path handed over, so a test can count saves and see the name chosen in the Save
    // As dialog.
    void SaveFile(const QString& f) override { saved << f; }
    void InsertFile() override {}
    void RemoveFile() override {}
    void ViewFile() override {}

    // The tests' view of the calls above; the main window sees only the ProjectWindow interface.
    bool loaded = false;
    bool isNew = false;
    QString fileName;
    QStringList saved;
};

// Gives every maintenance service a no-op and makes the project factory return a FakeProject. The
// enabling tests show that a menu item whose service is set becomes usable.
// CommandsNotBuiltInStayDisabled does not call this, and its maintenance and project items stay
// disabled.
void RegisterEverything() {
    auto none = [] {};
    Services().calibrate = none;
    Services().contrastTable = none;
    Services().updateFPGA = none;
    Services().fpgaSpeed = none;
    Services().fontDownload = none;
    Services().loadEDID = none;
    Services().readEDID = none;
    // Each call gives a fresh FakeProject, both for New Project and for each project the start-up
    // reopens. FakeProject has no Q_OBJECT, so the tests recover it with dynamic_cast.
    Services().newProjectWindow = [] { return new FakeProject; };
}

// Separators come out as "-" so that expected lists can show where each separator falls among the
// items.
QStringList ItemTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Installed as the handler for file URLs, so opening the manual through the desktop services lands
// here and no viewer starts. The handler is called by slot name, which is why this needs Q_OBJECT
// and the moc include at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

TEST_F(ShellTest, MenusCarryTheirCaptionsInOrder) {
    Build();
    QStringList bar;
    for (QAction* a : main->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, QStringList({"&File", "&Maintenance", "&Options", "&Window", "&Help"}));
    EXPECT_EQ(ItemTexts(main->mnuFile),
              QStringList({"&New Connection", "&Open Connection...", "Save Connection",
                           "Save Connection As...", "-", "New Project", "Open Project...",
                           "Save Project Settings", "Save Project Settings As...", "-", "E&xit"}));
    EXPECT_EQ(
        ItemTexts(main->mnuMaintenance),
        QStringList({"&Calibrate...", "Contrast Table &Editor...", "Update FPGA...", "FPGA Download Speed...",
                     "Download Font Table", "-", "Load EDID...", "Read EDID..."}));
    EXPECT_EQ(ItemTexts(main->mnuOptions), QStringList({"Set Feedback Level to High"}));
    EXPECT_EQ(ItemTexts(main->mnuHelp), QStringList({"&Help...", "-", "&About"}));
    EXPECT_EQ(ItemTexts(main->mnuTable), QStringList({"Enter File...", "Remove File", "View File"}));
    EXPECT_EQ(main->mnuTable->title(), "Table Menu");
    // The table menu is a popup that exists but is not on the menu bar.
    EXPECT_FALSE(main->menuBar()->actions().contains(main->mnuTable->menuAction()));
    EXPECT_EQ(main->mnuNewConnection->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(main->mnuOpen->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(main->mnuSave->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(main->windowTitle(), "ZR4configure");
}

TEST_F(ShellTest, StartUpFromAnEmptyStoreOpensOneNewConnectionWindow) {
    Start();
    ASSERT_EQ(main->ChildForms().size(), 1);
    frmZR4ModuleWizard* w = main->ActiveConnection();
    ASSERT_NE(w, nullptr);
    // The caption is the counter-based name followed by " - ZR4configure Wizard"; the first new
    // window takes number 1.
    EXPECT_EQ(w->windowTitle(), "ZR4Config1 - ZR4configure Wizard");
    EXPECT_EQ(w->MixerFileName, "ZR4Config1.txt");
    EXPECT_TRUE(w->IsNew);
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_EQ(ProgramState().InputLetter[0], "A");
    EXPECT_EQ(ProgramState().InputLetter[1], "B");
    EXPECT_FALSE(ProgramState().FeedbackHigh);
    EXPECT_FALSE(ProgramState().ConfigureEnabled);
    EXPECT_EQ(ProgramState().FPGADownloadSpeed, 0);
    // An empty store makes the start-up show no box and no file dialog.
    EXPECT_TRUE(h.dialogs.Transcript().empty());
}

TEST_F(ShellTest, StartUpReopensListedFilesThatStillExist) {
    struct Case {
        const char* what;
        QStringList listed; // "" ends the list; a name starting with '-' is a missing file
        QStringList captions;
    };
    const std::vector<Case> cases = {
        {"a missing file is skipped", {"a.txt", "-b.txt", "c.cfg"}, {"a.txt", "c.cfg"}},
        {"reading stops at the first empty index", {"a.txt", "c.cfg", "", "d.txt"}, {"a.txt", "c.cfg"}},
        {"every file missing opens nothing", {"-x.txt", "-y.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each name becomes the value of ZR4FileN. A name starting with '-' gives a path that is
        // never written, so the file is missing. An empty name stores an empty value. Any other
        // name is written to disk first.
        for (int n = 0; n < c.listed.size(); ++n) {
            QString name = c.listed[n];
            QString value;
            if (name.startsWith('-'))
                value = h.Path(name.mid(1));
            else if (!name.isEmpty())
                value = WriteFile(name);
            // The key is written even for an empty value. In the second case, ZR4File2 holds ""
            // and ZR4File3 holds d.txt, which the start-up never reaches.
            Settings().SetString(QStringLiteral("ZR4File%1").arg(n), value);
        }
        Start();
        QStringList expected;
        for (const QString& caption : c.captions)
            expected << caption + " - ZR4configure Wizard";
        EXPECT_EQ(Captions(), expected);
        for (QWidget* child : main->ChildForms())
            EXPECT_FALSE(qobject_cast<frmZR4ModuleWizard*>(child)->IsNew);
        // Destroying the window before the next case makes the next Start a fresh start-up. Four
        // keys are deleted because the longest case lists four.
        main.reset();
        for (int n = 0; n < 4; ++n)
            Settings().Delete(QStringLiteral("ZR4File%1").arg(n));
    }
    EXPECT_TRUE(h.dialogs.Transcript().empty());
}

TEST_F(ShellTest, StartUpReopensListedProjectsAfterTheFiles) {
    struct Case {
        const char* what;
        QStringList files, projects; // a name starting with '-' is a missing file; "" ends a list
        QStringList opened;          // file names, connection windows first, then projects
    };
    const std::vector<Case> cases = {
        {"projects follow the files, missing ones skipped",
         {"a.txt"},
         {"p.zrp", "-q.zrp", "r.zrp", "", "s.zrp"},
         {"a.txt", "p.zrp", "r.zrp"}},
        {"a listed project alone keeps the new window away", {}, {"p.zrp"}, {"p.zrp"}},
        {"a missing project alone opens nothing", {}, {"-q.zrp"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterEverything();
        auto list = [&](const QString& prefix, const QStringList& names) {
            for (int n = 0; n < names.size(); ++n) {
                const QString& name = names[n];
                // Same encoding as the file test: '-' means missing, "" stores an empty value that
                // ends the list, and anything else is written to disk.
                const QString value = name.startsWith('-') ? h.Path(name.mid(1))
                                      : name.isEmpty()     ? QString()
                                                           : WriteFile(name);
                Settings().SetString(prefix + QString::number(n), value);
            }
        };
        list("ZR4File", c.files);
        list("ZR4Proj", c.projects);
        Start();
        QStringList opened;
        // ChildForms gives connection windows before project windows, matching the order in which
        // the start-up reads the two lists.
        for (QWidget* child : main->ChildForms()) {
            if (auto* w = qobject_cast<frmZR4ModuleWizard*>(child)) {
                opened << QFileInfo(w->MixerFileName).fileName();
            } else {
                // The cast must succeed, or a child is neither a wizard nor a project made by the
                // factory.
                auto* p = dynamic_cast<FakeProject*>(child);
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(p->loaded);
                EXPECT_FALSE(p->isNew);
                opened << QFileInfo(p->fileName).fileName();
            }
        }
        EXPECT_EQ(opened, c.opened);
        main.reset();
        // Five keys per list because the first case lists five projects.
        for (int n = 0; n < 5; ++n) {
            Settings().Delete(QStringLiteral("ZR4File%1").arg(n));
            Settings().Delete(QStringLiteral("ZR4Proj%1").arg(n));
        }
    }
    EXPECT_TRUE(h.dialogs.Transcript().empty());
}

// Reopening a.txt does not use up a number: the two new windows still get 1 and 2, and cdgFileName
// holds the last new name.
TEST_F(ShellTest, ReopenedFilesDoNotAdvanceTheNewWindowCounter) {
    Settings().SetString("ZR4File0", WriteFile("a.txt"));
    Start();
    main->mnuNewConnection_Click();
    main->mnuNewConnection_Click();
    EXPECT_EQ(Captions(), QStringList({"a.txt - ZR4configure Wizard", "ZR4Config1 - ZR4configure Wizard",
                                       "ZR4Config2 - ZR4configure Wizard"}));
    EXPECT_EQ(main->cdgFileName, "ZR4Config2.txt");
}

TEST_F(ShellTest, StartUpReadsSpeedFeedbackLevelAndServiceValue) {
    struct Case {
        const char* what;
        QVariant feedback, word, enable;
        bool high, enabled;
    };
    // Only a stored level of exactly 1 is high. The service value is on only when ConfigureWord
    // and ConfigureEnable are equal, non-empty, and match in case.
    const std::vector<Case> cases = {
        {"level 1 is high", 1, {}, {}, true, false},
        {"level 2 is not high", 2, {}, {}, false, false},
        {"matching service value", 0, "ABCDEFGHIJK", "ABCDEFGHIJK", false, true},
        {"the comparison is case-sensitive", 0, "ABCDEFGHIJK", "abcdefghijk", false, false},
        {"an empty word never matches", 0, "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the flags from the case before would still hold before Start reads the
        // store.
        ResetProgramState();
        Settings().SetNumber("FeedBackLevel", c.feedback.toInt());
        Settings().SetNumber("FPGAspeed", 25);
        // An invalid QVariant means the key is left out of the store altogether.
        if (c.word.isValid())
            Settings().SetString("ConfigureWord", c.word.toString());
        if (c.enable.isValid())
            Settings().SetString("ConfigureEnable", c.enable.toString());
        Start();
        EXPECT_EQ(ProgramState().FeedbackHigh, c.high);
        EXPECT_EQ(main->mnuSetFeedbackLevel->text(),
                  c.high ? "Set Feedback Level to Low" : "Set Feedback Level to High");
        EXPECT_EQ(ProgramState().ConfigureEnabled, c.enabled);
        EXPECT_EQ(ProgramState().FPGADownloadSpeed, 25);
        main.reset();
    }
}

// A stored download speed outside the range the speed dialog offers is brought into it, and the
// start-up goes on to reopen the listed files.
TEST_F(ShellTest, AStoredFpgaSpeedOutOfRangeIsClampedAndTheStartUpGoesOn) {
    const QString file = WriteFile("a.txt");
    // Pairs of stored and expected speed for the range 0 to 9999. For example, 40000 and 10000
    // come down to 9999, -3 goes up to 0, and the bounds 0 and 9999 stay as they are.
    const std::pair<int, int> cases[] = {{40000, 9999}, {10000, 9999}, {-3, 0}, {9999, 9999}, {1, 1}, {0, 0}};
    for (const auto& [stored, speed] : cases) {
        SCOPED_TRACE(stored);
        ResetProgramState();
        Settings().SetNumber("FPGAspeed", stored);
        Settings().SetString("ZR4File0", file);
        Settings().SetNumber("FeedBackLevel", 1);
        Start();
        // Clamping happens silently; no box reports the stored value.
        EXPECT_TRUE(h.dialogs.Messages().isEmpty());
        EXPECT_EQ(ProgramState().FPGADownloadSpeed, speed);
        EXPECT_EQ(Captions(), QStringList("a.txt - ZR4configure Wizard")) << "the reopen list was read";
        EXPECT_TRUE(ProgramState().FeedbackHigh) << "the start-up went to its end";
        main.reset();
    }
}

// Each trigger flips the flag, renames the item to offer the other level, and stores 1 or 0 under
// FeedBackLevel. The -1 default shows that the key was actually written.
TEST_F(ShellTest, FeedbackToggleSwitchesAndStoresTheLevel) {
    Build();
    main->mnuSetFeedbackLevel->trigger();
    EXPECT_TRUE(ProgramState().FeedbackHigh);
    EXPECT_EQ(main->mnuSetFeedbackLevel->text(), "Set Feedback Level to Low");
    EXPECT_EQ(Settings().GetNumber("FeedBackLevel", -1), 1);
    main->mnuSetFeedbackLevel->trigger();
    EXPECT_FALSE(ProgramState().FeedbackHigh);
    EXPECT_EQ(main->mnuSetFeedbackLevel->text(), "Set Feedback Level to High");
    EXPECT_EQ(Settings().GetNumber("FeedBackLevel", -1), 0);
}

TEST_F(ShellTest, MenuEnablingFollowsTheActiveChildAndTheServiceValue) {
    RegisterEverything();
    Build();
    // Opening the File and Maintenance menus through their click handlers comes first, because
    // that is where enabling is worked out in this test. The result is ten 0/1 digits in the order
    // listed.
    auto state = [&] {
        main->mnuFile_Click();
        main->mnuMaintenance_Click();
        QString s;
        for (QAction* a : {main->mnuSave, main->mnuSaveAs, main->mnuSaveProject, main->mnuSaveProjectAs,
                           main->mnuCalibrate, main->mnuContrastTable, main->mnuFPGA, main->mnuFontDownload,
                           main->mnuLoadEDID, main->mnuReadEDID})
            s += a->isEnabled() ? '1' : '0';
        // These six stay usable whatever the active window. mnuFPGAspeed is among them only
        // because RegisterEverything set its service.
        for (QAction* a : {main->mnuNewConnection, main->mnuOpen, main->mnuNewProject, main->mnuOpenProject,
                           main->mnuExit, main->mnuFPGAspeed})
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        return s;
    };
    //                        save  proj  cal  the other five
    EXPECT_EQ(state(), "0000000000") << "no child window";
    main->mnuNewConnection_Click();
    // A connection window enables Save and Save As and the maintenance services except Calibrate,
    // which also needs the service value.
    EXPECT_EQ(state(), "1100011111") << "connection window";
    ProgramState().ConfigureEnabled = true;
    // The fifth digit, Calibrate, is the only one that changes with ConfigureEnabled.
    EXPECT_EQ(state(), "1100111111") << "connection window, service value set";
    main->mnuNewProject_Click();
    EXPECT_EQ(main->ActiveForm()->windowTitle(), "ZR4Proj1 - ZR4 Project");
    // Over a project window only the project saves are on among the save items. Calibrate stays on
    // because ConfigureEnabled is still true from above.
    EXPECT_EQ(state(), "0011111111") << "project window";
}

TEST_F(ShellTest, CommandsNotBuiltInStayDisabled) {
    Build();
    main->mnuNewConnection_Click();
    main->mnuFile_Click();
    main->mnuMaintenance_Click();
    // With no services or project factory registered, every one of these stays disabled, even with
    // a connection window active.
    for (QAction* a :
         {main->mnuNewProject, main->mnuOpenProject, main->mnuCalibrate, main->mnuContrastTable,
          main->mnuFPGA, main->mnuFPGAspeed, main->mnuFontDownload, main->mnuLoadEDID, main->mnuReadEDID})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(main->mnuSave->isEnabled());
}

// The File menu follows the active window as it changes, so that its shortcuts act as the menu
// shows: Ctrl+S over a project window saves nothing and shows no box.
TEST_F(ShellTest, TheFileMenuFollowsTheActiveWindow) {
    RegisterEverything();
    Build();
    // Making the main window active lets the Ctrl+S key click below reach the window's shortcuts.
    QApplication::setActiveWindow(main.get());
    auto saveItems = [&] {
        QString s;
        for (QAction* a : {main->mnuSave, main->mnuSaveAs, main->mnuSaveProject, main->mnuSaveProjectAs})
            s += a->isEnabled() ? '1' : '0';
        return s;
    };
    frmZR4ModuleWizard* connection = main->OpenConnectionWindow(true, "ZR4Config1.txt");
    EXPECT_EQ(saveItems(), "1100");
    main->mnuNewProject_Click();
    // The menu was never opened here, so the change came from the active window changing, not from
    // the menu's click handler.
    EXPECT_EQ(saveItems(), "0011") << "the menu was never opened";
    // Save is disabled over a project window, so its shortcut does nothing.
    QTest::keyClick(main->ActiveForm(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_TRUE(h.dialogs.Transcript().empty()) << "no box and no file dialog";

    // Switching back to the connection's sub-window enables its items again without any menu being
    // opened.
    main->mdiArea()->setActiveSubWindow(Sub(connection));
    EXPECT_EQ(saveItems(), "1100");
    main->mdiArea()->closeAllSubWindows();
    // With no child window left, all four save items are off.
    EXPECT_EQ(saveItems(), "0000");
}

TEST_F(ShellTest, ProjectSaveAsNamesTheFileAndCaption) {
    RegisterEverything();
    Build();
    main->mnuNewProject_Click();
    auto* project = dynamic_cast<FakeProject*>(main->ActiveForm());
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->loaded);
    // A new project gets the counter-based name with the zrp extension.
    EXPECT_EQ(project->fileName, "ZR4Proj1.zrp");
    // Queues the path the next save dialog will return.
    h.dialogs.AnswerSave(h.Path("plant.zrp"));
    main->mnuSaveProject_Click(); // a new project saves as
    EXPECT_EQ(h.dialogs.Transcript().back().request.title, "Save As");
    EXPECT_EQ(h.dialogs.Transcript().back().request.defaultExt, "zrp");
    EXPECT_EQ(project->saved, QStringList{h.Path("plant.zrp")});
    EXPECT_FALSE(project->isNew);
    EXPECT_EQ(project->windowTitle(), "plant.zrp - ZR4 Project");
    // The project is no longer new, so this save goes straight to SaveFile. Only the count of
    // saves is checked here.
    main->mnuSaveProject_Click();
    EXPECT_EQ(project->saved.size(), 2);
}

TEST_F(ShellTest, OpenConnectionAsksForATextFileAndCancelEndsQuietly) {
    Build();
    const QString file = WriteFile("site.txt");
    // Two queued answers: an empty one, which stands for Cancel, for the first Open, and the
    // written file for the second.
    h.dialogs.AnswerOpen("").AnswerOpen(file);
    main->mnuOpen_Click();
    // A cancelled Open opens nothing and shows no box.
    EXPECT_TRUE(main->ChildForms().isEmpty());
    main->mnuOpen_Click();
    const auto& r = h.dialogs.Transcript().back().request;
    EXPECT_EQ(r.title, "Select TXT File");
    // The filter keeps the pipe-separated form, with description and pattern pairs.
    EXPECT_EQ(r.filter, "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(r.defaultExt, "txt");
    EXPECT_EQ(Captions(), QStringList{"site.txt - ZR4configure Wizard"});
}

TEST_F(ShellTest, ExitWritesTheReopenListOfWindowsWithFiles) {
    // Stale entries are written first to show that the exit replaces the whole list rather than
    // adding to it.
    Settings().SetString("ZR4File0", h.Path("old0.txt"));
    Settings().SetString("ZR4File1", h.Path("old1.txt"));
    Settings().SetString("ZR4File2", h.Path("old2.txt"));
    Settings().SetString("ZR4Proj0", h.Path("old.zrp"));
    Build();
    const QString a = WriteFile("a.txt");
    const QString b = WriteFile("b.txt");
    main->OpenConnectionWindow(false, a);
    // This window was never saved and has no file, so it gets no entry; b therefore lands in
    // ZR4File1, not ZR4File2.
    main->mnuNewConnection_Click(); // never saved: not listed
    main->OpenConnectionWindow(false, b);
    main->mnuExit->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(main->ChildForms().isEmpty());
    EXPECT_EQ(Settings().GetString("ZR4File0"), a);
    EXPECT_EQ(Settings().GetString("ZR4File1"), b);
    // The old third entry and the old project entry are gone because the exit deleted the previous
    // list before writing.
    EXPECT_FALSE(Settings().Contains("ZR4File2"));
    EXPECT_FALSE(Settings().Contains("ZR4Proj0"));
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(ShellTest, CancelInTheSecondSavePromptKeepsEverythingOpenAndTheListDeleted) {
    Settings().SetString("ZR4File0", h.Path("old0.txt"));
    Build();
    auto* first = main->OpenConnectionWindow(false, WriteFile("a.txt"));
    auto* second = main->OpenConnectionWindow(false, WriteFile("b.txt"));
    // Typing into the module names leaves both windows with unsaved data, so each one asks at
    // exit.
    first->txtModName->setText("FIRST");
    second->txtModName->setText("SECOND");
    // No for the first question, Cancel for the second.
    h.dialogs.Answer(MsgAnswer::No).Answer(MsgAnswer::Cancel);
    main->mnuExit->trigger();
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList({"Do you want to save changes to a?", "Do you want to save changes to b?"}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->ChildForms().size(), 2);
    // The old list was deleted before the questions, and Cancel stops the exit before anything is
    // written, so the store holds no list.
    EXPECT_FALSE(Settings().Contains("ZR4File0"));
    EXPECT_FALSE(main->SaveSessionList);
    // The listing state is reset, so a later exit starts numbering from 0 again.
    EXPECT_EQ(main->SessionFileIndex, 0);

    // The next exit writes the list again from the windows that close then.
    h.dialogs.Answer(MsgAnswer::No).Answer(MsgAnswer::No);
    main->mnuExit->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(Settings().GetString("ZR4File0"), h.Path("a.txt"));
    // No for both closes the windows without saving, but both still have files, so both are
    // listed.
    EXPECT_EQ(Settings().GetString("ZR4File1"), h.Path("b.txt"));
}

// On a desktop (the keys through the X server, a window manager giving each box the keyboard),
// Enter answers each question of a run however soon after the one before: the tap that answered
// the first question was let go while the window manager had not yet given the next box the
// keyboard, and the toolkit dropped its release at the window the box blocked.
class MainWindowDesktopTest : public ShellTest {
  protected:
    void SetUp() override { ZR4_REQUIRE_DESKTOP(); }
};

TEST_F(MainWindowDesktopTest, EnterTapsAnswerTheExitsQuestionsHoweverSoonAfterEachOther) {
    Build();
    const QString a = WriteFile("a.txt");
    const QString b = WriteFile("b.txt");
    // Each window gets unsaved data so that the exit asks one question per window.
    main->OpenConnectionWindow(false, a)->txtModName->setText("FIRST");
    main->OpenConnectionWindow(false, b)->txtModName->setText("SECOND");
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const RealDialogs boxes(h.dialogs);
    DesktopKeys keys;
    // The first lambda starts the run by triggering Exit, and the second says when it is over,
    // once the main window is hidden. The questions asked come back in order.
    const QStringList asked = TapThroughTheBoxes(
        keys, Qt::Key_Return, 300, [&] { main->mnuExit->trigger(); }, [&] { return !main->isVisible(); });
    EXPECT_EQ(asked, QStringList({"Do you want to save changes to a?", "Do you want to save changes to b?"}));
    EXPECT_FALSE(main->isVisible());
    // Enter takes the default answer, Yes, so each file was written again by the exit.
    for (const QString& path : {a, b}) { // Yes: saved
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(file.readAll(), "//Connection=\r\n\r\n") << path.toStdString();
    }
}

// Ctrl+O held opens the file dialog; the user lets go of Ctrl before the O, whose repeats then reach
// the dialog as plain presses of O: they type nothing into its file name, and a new key (Escape)
// answers it.
TEST_F(MainWindowDesktopTest, CtrlOHeldTypesNothingIntoTheFileDialogItOpens) {
    Build();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const RealDialogs boxes(h.dialogs);
    DesktopKeys keys;
    std::optional<QString> nameAtFirst;     // the dialog's file name once it had the keyboard
    std::optional<QString> nameAfterTheKey; // and once the O was let go
    int pressesOnceCtrlUp = -1;
    // Polled every 5 ms, this drives the keys in steps. While Ctrl is down, it records the field
    // and lets go of Ctrl. While O is down, it lets O repeat 20 more times and then releases it.
    // After that, it records the field again and taps Escape.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Waits until a file dialog is modal, holds the keyboard and the last key has been
        // handled. Once the second name is recorded it does nothing more, so Escape is tapped only
        // once.
        if (!dialog || !HasTheKeyboard(dialog) || !keys.Handled() || nameAfterTheKey)
            return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            ADD_FAILURE() << "no file name field";
            // Closing the dialog ends the wait below instead of leaving it open until the timeout.
            dialog->reject();
            return;
        }
        if (keys.IsDown(Qt::Key_Control)) {
            nameAtFirst = name->text();
            keys.Up(Qt::Key_Control);
        } else if (keys.IsDown(Qt::Key_O)) {
            if (pressesOnceCtrlUp < 0)
                pressesOnceCtrlUp = keys.Presses(Qt::Key_O);
            if (keys.Presses(Qt::Key_O) >= pressesOnceCtrlUp + 20)
                keys.Up(Qt::Key_O);
        } else {
            nameAfterTheKey = name->text();
            keys.Tap(Qt::Key_Escape);
        }
    });
    watch.start();
    const CloseABoxLeftOpen giveUp(20000);
    keys.Down(Qt::Key_Control);
    keys.Down(Qt::Key_O);
    // Up to 30000 ms for the second name to be recorded and the dialog to be gone.
    EXPECT_TRUE(keys.WaitFor([&] { return nameAfterTheKey && !QApplication::activeModalWidget(); }, 30000));
    ASSERT_TRUE(nameAtFirst && nameAfterTheKey) << "the file dialog never had the keyboard";
    EXPECT_GE(pressesOnceCtrlUp, 0);
    // An unchanged field shows the repeated O presses typed nothing.
    EXPECT_EQ(*nameAfterTheKey, *nameAtFirst);
    EXPECT_TRUE(main->ChildForms().isEmpty()) << "nothing opened";
}

// Another instance of the program (a second store on the same settings file) lists its windows at
// its exit while this one runs: this one's exit lists its own windows only, and the next start
// opens no file this instance never had open.
TEST_F(ShellTest, TheExitListsThisInstancesWindowsOnly) {
    Build();
    const QString a = WriteFile("a.txt");
    main->OpenConnectionWindow(false, a);
    {
        // A second store on the same settings file writes an older-looking list of three files and
        // a project. The block ends it before this instance exits.
        SettingsStore other(h.Path("settings.ini"));
        for (int n = 0; n < 3; ++n)
            other.SetString(QStringLiteral("ZR4File%1").arg(n), h.Path(QStringLiteral("other%1.txt").arg(n)));
        other.SetString("ZR4Proj0", h.Path("other.zrp"));
    }
    main->mnuExit->trigger();
    EXPECT_FALSE(main->isVisible());
    // Reads the file directly, so the check sees what is on disk rather than any in-memory view of
    // the store.
    const QSettings read(h.Path("settings.ini"), QSettings::IniFormat);
    QStringList listed;
    for (const QString& key : read.allKeys())
        if (key.startsWith("ZR4File") || key.startsWith("ZR4Proj"))
            listed << key + "=" + read.value(key).toString();
    // Only this instance's window is listed; the other store's four entries are gone from the
    // file.
    EXPECT_EQ(listed, QStringList{"ZR4File0=" + a});
}

TEST_F(ShellTest, AWindowClosedOutsideAnExitIsNotListed) {
    Build();
    auto* w = main->OpenConnectionWindow(false, WriteFile("a.txt"));
    // The list is built from the windows that close during the exit, so a window closed before it
    // leaves no entry.
    EXPECT_TRUE(Sub(w)->close());
    main->mnuExit->trigger();
    EXPECT_FALSE(Settings().Contains("ZR4File0"));
}

TEST_F(ShellTest, WindowMenuTilesHorizontallyAndListsTheChildren) {
    Build();
    main->mnuNewConnection_Click();
    main->mnuNewConnection_Click();
    main->mnuWindowTile->trigger();
    // Each gets half the area, or its own minimum height when that is more; the full width of
    // what the area shows.
    QCoreApplication::processEvents();
    const QRect area = main->mdiArea()->contentsRect();
    QList<int> tops;
    int height = 0;
    for (QWidget* child : main->ChildForms()) {
        const QRect g = Sub(child)->geometry();
        // For two windows, each height is half the area's height, or the window's minimum height
        // when that is larger.
        height = std::max(area.height() / 2, Sub(child)->minimumSizeHint().height());
        EXPECT_EQ(g.width(),
                  std::max(main->mdiArea()->viewport()->width(), Sub(child)->minimumSizeHint().width()));
        EXPECT_EQ(g.height(), height);
        tops << g.top();
    }
    std::sort(tops.begin(), tops.end());
    // The two windows sit one above the other, starting at the top of the area.
    EXPECT_EQ(tops, QList<int>({0, height}));

    // Emitting aboutToShow makes the Window menu rebuild its list of children, as opening it
    // would.
    emit main->mnuWindow->aboutToShow();
    const QStringList items = ItemTexts(main->mnuWindow);
    EXPECT_EQ(items.mid(0, 2), QStringList({"&Tile", "&Cascade"}));
    // Children are listed after Tile and Cascade, numbered with an ampersand and shown with their
    // captions.
    EXPECT_TRUE(items.contains("&1 ZR4Config1 - ZR4configure Wizard"));
    EXPECT_TRUE(items.contains("&2 ZR4Config2 - ZR4configure Wizard"));
}

// Tiling never makes a window smaller than its minimum: with more windows than fit, each keeps
// its minimum height and the area scrolls.
TEST_F(ShellTest, TilingNeverSquashesAWindowBelowItsMinimum) {
    Build();
    // Adds one window per pass and tiles again, from 1 to 5, until the windows no longer fit and
    // the area scrolls.
    for (int count = 1; count <= 5; ++count) {
        SCOPED_TRACE(count);
        main->mnuNewConnection_Click();
        main->mnuWindowTile->trigger();
        QList<QRect> frames;
        for (QWidget* child : main->ChildForms()) {
            QMdiSubWindow* sub = Sub(child);
            // The least size is the larger of the size hint and any minimum set on the sub-window.
            const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
            EXPECT_GE(sub->height(), least.height());
            EXPECT_GE(sub->width(), least.width());
            EXPECT_GE(child->height(), child->minimumSizeHint().height());
            frames << sub->geometry();
        }
        std::sort(frames.begin(), frames.end(),
                  [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        for (int i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].top(), frames[i - 1].bottom() + 1) << "one below the other, no overlap";
        // The full height of the stack, from the first top to the last bottom.
        const int needed = frames.back().bottom() - frames.front().top() + 1;
        QCoreApplication::processEvents();
        // The scroll bar is checked only when the stack is taller than the viewport, after events
        // have let it appear.
        if (needed > main->mdiArea()->viewport()->height()) {
            EXPECT_TRUE(main->mdiArea()->verticalScrollBar()->isVisible()) << "the area scrolls";
        }
        const int leastWidth = Sub(main->ChildForms().front())->minimumSizeHint().width();
        // Width is the viewport's width unless the window's minimum is wider, which is the only
        // case that scrolls sideways.
        EXPECT_EQ(frames.front().width(), std::max(main->mdiArea()->viewport()->width(), leastWidth))
            << "sideways scrolling only for a window wider than the area";
    }
}

// Cascade after a Tile that made the area scroll, scrolled down or not: the windows start at the
// top of what is seen, with no blank band above them.
TEST_F(ShellTest, CascadeAfterAScrollingTileStartsAtTheTop) {
    Build();
    // Five windows are enough to make a tile overflow the area, as the ASSERT below requires.
    for (int count = 0; count < 5; ++count)
        main->mnuNewConnection_Click();
    QScrollBar* bar = main->mdiArea()->verticalScrollBar();
    for (bool scrolledDown : {false, true}) {
        SCOPED_TRACE(scrolledDown ? "scrolled down" : "as tiled");
        main->mnuWindowTile->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(bar->isVisible()) << "the tiles need more height than the area has";
        // The second pass scrolls to the bottom before Cascade to show that the scroll position is
        // also reset.
        if (scrolledDown)
            bar->setValue(bar->maximum());
        main->mnuWindowCascade->trigger();
        QCoreApplication::processEvents();
        int top = INT_MAX;
        for (QWidget* child : main->ChildForms())
            top = std::min(top, Sub(child)->geometry().top());
        // Cascade places the first window at the top of the area and brings the scroll bar back to
        // its start.
        EXPECT_EQ(top, 0);
        EXPECT_EQ(bar->value(), bar->minimum());
    }
}

TEST_F(ShellTest, HelpOpensTheManualWhereTheProgramKeepsItsFiles) {
    // Beside the program (the build folder) and in the installed data folder.
    const QString bin = QCoreApplication::applicationDirPath();
    // By default the folders searched are the program's own and ../share/zr4configure next to it,
    // in that order.
    EXPECT_EQ(ProgramDataFolders(), QStringList({bin, QDir::cleanPath(bin + "/../share/zr4configure")}));

    const QString beside = h.Path("bin");
    const QString installed = h.Path("share");
    QDir().mkpath(beside);
    QDir().mkpath(installed);
    // Two empty temporary folders replace the defaults so that the test decides where the manual
    // is.
    SetProgramDataFolders({beside, installed});
    // The desktop's opener is the one in this folder, or none.
    const QString openers = h.Path("openers");
    QDir().mkpath(openers);
    // Puts PATH back when the test ends, including on an ASSERT return.
    struct PathBack {
        QByteArray path = qgetenv("PATH");
        ~PathBack() { qputenv("PATH", path); }
    } pathBack;
    // With PATH holding only this folder, xdg-open is found only once the test writes one there.
    qputenv("PATH", openers.toLocal8Bit());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    Build();

    // No manual: a box says so and where it was looked for; nothing is opened.
    h.dialogs.Answer(MsgAnswer::OK);
    main->mnuManualHelp->trigger();
    EXPECT_TRUE(catcher.urls.isEmpty());
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    const QString box = h.dialogs.Messages()[0];
    EXPECT_TRUE(box.contains("The manual ZR4configure_Manual.pdf was not found.")) << box.toStdString();
    // The box names both folders that were searched.
    EXPECT_TRUE(box.contains(beside) && box.contains(installed)) << box.toStdString();
    EXPECT_TRUE(box.contains("not part of this program")) << box.toStdString();

    // The manual in the installed folder is found there and opened; without the desktop's
    // opener, through the desktop services.
    h.dialogs.Clear();
    QFile manual(installed + "/ZR4configure_Manual.pdf");
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    main->mnuManualHelp->trigger();
    // The handler is removed before the opener cases, which must go through the opener instead.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(manual.fileName()));
    EXPECT_TRUE(h.dialogs.Transcript().empty());

    // The desktop's opener, which ends with 0 when a program took the file and with 3 when no
    // program for PDF files was found: then a box says so and where the manual is.
    const QString opened = h.Path("opened.txt");
    for (int status : {0, 3}) {
        SCOPED_TRACE(status);
        h.dialogs.Clear();
        QFile::remove(opened);
        QFile opener(openers + "/xdg-open");
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script writes its first argument to opened.txt and exits with the given status.
        opener.write(
            QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n").arg(opened).arg(status).toUtf8());
        opener.close();
        // The script must be executable to be found and run on PATH.
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Only status 3 shows a box, so only then is an answer queued.
        if (status != 0)
            h.dialogs.Answer(MsgAnswer::OK);
        main->mnuManualHelp->trigger();
        // The busy pointer shows while the opener runs, and goes when it has ended.
        EXPECT_TRUE(BusyPointerShown());
        // The opener runs as a QProcess child of the main window, which goes away once the script
        // has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return main->findChildren<QProcess*>().isEmpty(); }, 20000))
            << "the opener ended";
        EXPECT_FALSE(BusyPointerShown());
        QFile told(opened);
        ASSERT_TRUE(told.open(QIODevice::ReadOnly));
        // The opener was given the manual's full path.
        EXPECT_EQ(told.readAll().trimmed(), manual.fileName().toLocal8Bit());
        if (status == 0) {
            EXPECT_TRUE(h.dialogs.Transcript().empty());
        } else {
            ASSERT_EQ(h.dialogs.Messages().size(), 1);
            const QString said = h.dialogs.Messages()[0];
            EXPECT_TRUE(said.startsWith("No program could open the manual")) << said.toStdString();
            EXPECT_TRUE(said.contains(manual.fileName())) << said.toStdString();
        }
    }

    // An opener that runs the viewer itself ends when the viewer closes: once the viewer's window
    // has taken over from the program, the busy pointer goes.
    h.dialogs.Clear();
    const QString release = h.Path("release");
    QFile opener(openers + "/xdg-open");
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This opener keeps running until the release file exists, as a viewer that stays open would.
    opener.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\nexit 0\n")
                     .arg(release)
                     .toUtf8());
    opener.close();
    main->mnuManualHelp->trigger();
    EXPECT_TRUE(BusyPointerShown());
    // Emitting an inactive application state stands in for the viewer's window taking over, and
    // that alone takes the busy pointer away.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(BusyPointerShown());
    EXPECT_FALSE(main->findChildren<QProcess*>().isEmpty()) << "the viewer is still open";
    // Creating the release file lets the script end, and the process then goes.
    QFile(release).open(QIODevice::WriteOnly);
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->findChildren<QProcess*>().isEmpty(); }, 20000));
    EXPECT_TRUE(h.dialogs.Transcript().empty());
    // Set back so that later tests do not search these temporary folders.
    SetProgramDataFolders({});
}

TEST_F(ShellTest, AboutShowsTheProgramAndItsVersion) {
    frmAbout box;
    EXPECT_EQ(box.windowTitle(), "About ZR4configure");
    EXPECT_EQ(box.lblProdName->text(), "ZR4configure");
    // The version is three dot-separated non-negative numbers with no leading zeros, for example
    // "Version 1.0.12".
    EXPECT_TRUE(QRegularExpression("^Version (0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
                    .match(box.lblProdVersion->text())
                    .hasMatch())
        << box.lblProdVersion->text().toStdString();
    EXPECT_EQ(box.cmdClose->text(), "Close");
    box.show();
    box.cmdClose->click();
    EXPECT_FALSE(box.isVisible());
}

#include "MainWindowTest.moc"
