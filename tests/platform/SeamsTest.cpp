#include "platform/Dialogs.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zr4;

TEST(Seams, ScriptedDialogsAnswerInOrderAndRecord) {
    test::UiHarness h;
    h.dialogs.Answer(MsgAnswer::Yes).AnswerInput(QString("alias")).AnswerSave(h.Path("a.txt"));
    EXPECT_EQ(UI().MsgBox("Save?", MsgButtons::YesNoCancel), MsgAnswer::Yes);
    EXPECT_EQ(UI().InputBox("Name:").value(), "alias");
    FileDialogRequest r{"Save Configuration", "Text (*.txt)|*.txt", "txt", {}, true};
    EXPECT_EQ(UI().GetSaveFileName(r), h.Path("a.txt"));
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Save?"});
    EXPECT_EQ(h.dialogs.Transcript().size(), 3u);
    EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::YesNoCancel);
}

TEST(Seams, UnexpectedBoxIsRecordedAndCancelled) {
    ScriptedDialogs d;
    QStringList seen;
    d.onUnexpected = [&](const QString& w) { seen << w; };
    EXPECT_EQ(d.MsgBox("Surprise", MsgButtons::YesNoCancel, {}, MsgIcon::None), MsgAnswer::Cancel);
    EXPECT_EQ(seen, QStringList{"message box: Surprise"});
}

TEST(Seams, SettingsKeepNamesAndTypes) {
    test::UiHarness h;
    Settings().SetString("ZR4File1", "/tmp/a.txt");
    Settings().SetNumber("FeedBackLevel", 1);
    EXPECT_EQ(Settings().GetString("ZR4File1"), "/tmp/a.txt");
    EXPECT_EQ(Settings().GetNumber("FeedBackLevel"), 1);
    EXPECT_EQ(Settings().GetNumber("FPGAspeed", 0), 0);
    Settings().Delete("ZR4File1");
    EXPECT_FALSE(Settings().Contains("ZR4File1"));
}

// Settings that cannot be written (a home that cannot take the file, a full disk) are said once,
// plainly, at the first write that fails; the writes after it say nothing more.
TEST(Seams, SettingsThatCannotBeWrittenAreSaidOnce) {
    test::UiHarness h;
    QFile notAFolder(h.Path("file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const struct {
        const char* what;
        QString file;
        rlim_t sizeLimit; // RLIM_INFINITY: none
    } cases[] = {
        {"no folder for it", h.Path("file/settings.ini"), RLIM_INFINITY},
        {"full disk", h.Path("full.ini"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        SettingsStore store(c.file);
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.sizeLimit != RLIM_INFINITY)
                limit.emplace(c.sizeLimit);
            store.SetString("ZR4File0", "/home/user/a.txt");
            store.SetNumber("FeedBackLevel", 1);
            store.Delete("ZR4Proj0");
            store.Sync();
        }
        EXPECT_EQ(
            h.dialogs.Messages(),
            QStringList{
                "The program's settings cannot be written to \"" + c.file +
                "\". The list of files to open at the next start, the feedback level and the port numbers will not be kept. Make sure that this folder can be written and that the disk is not full."});
        EXPECT_FALSE(QFileInfo(c.file).size() > 0);
    }
    // A store that can be written says nothing.
    h.dialogs.Clear();
    SettingsStore fine(h.Path("fine.ini"));
    fine.SetString("ZR4File0", "/home/user/a.txt");
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(QSettings(h.Path("fine.ini"), QSettings::IniFormat).value("ZR4File0").toString(),
              "/home/user/a.txt");
}

// A settings file that is a pipe (or a device, or a folder) is never opened, since a pipe without
// a writer would hold the start-up for ever: the program starts with its defaults, keeps what
// changes for the run and says so once. Run in a child process with a deadline, because the
// fault is a hang.
TEST(Seams, ASettingsFileThatIsNoRegularFileIsPassedOverAndSaidOnce) {
    test::UiHarness h;
    const QString pipe = h.Path("ZR4.conf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& file : {pipe, h.dir.path()}) {
        SCOPED_TRACE(file.toStdString());
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60); // a deadline for a hang, not a measure of speed
            ScriptedDialogs dialogs;
            SetDialogs(&dialogs);
            dialogs.Answer(MsgAnswer::OK);
            SettingsStore store(file);
            const bool defaults = store.GetString("ZR4File0", "none") == "none" &&
                                  store.GetNumber("FeedBackLevel", 7) == 7 && !store.Contains("ZR4Proj0");
            store.SetString("ZR4File0", "/home/user/a.txt");
            store.SetNumber("FeedBackLevel", 1);
            store.Sync();
            const bool kept =
                store.GetString("ZR4File0") == "/home/user/a.txt" && store.GetNumber("FeedBackLevel") == 1;
            store.Delete("ZR4File0");
            const QStringList said = dialogs.Messages();
            const bool saidOnce =
                said.size() == 1 && said[0].startsWith("The program's settings file \"" + file +
                                                       "\" is not a regular file (it is a folder, a device "
                                                       "or a pipe), so it is neither read nor written. The "
                                                       "program starts with its default settings");
            ::_exit(!defaults ? 1 : !kept ? 2 : store.Contains("ZR4File0") ? 3 : !saidOnce ? 4 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (SIGALRM: it hangs)";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    QFileInfo still(pipe);
    EXPECT_TRUE(still.exists() && !still.isFile()) << "the pipe is left as it was";
}

TEST(Seams, VbFilterBecomesQtFilter) {
    EXPECT_EQ(QtFilter("Text (*.txt)|*.txt|All Files (*.*)|*.*"), "Text (*.txt);;All Files (*)");
    EXPECT_EQ(QtFilter("Projects (*.zrp)"), "Projects (*.zrp)");
}

// The real open dialog comes up on the filter entry the request names (counted from 1).
TEST(Seams, OpenDialogPreselectsTheRequestedFilter) {
    SetDialogs(nullptr);
    FileDialogRequest r;
    r.title = "Open Picture";
    r.filter = "Bitmap files (*.bmp)|*.bmp|All Picture Files|*.bmp;*.gif|All files (*.*)|*.*";
    r.filterIndex = 2;
    QString chosenFilter;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        chosenFilter = dialog->selectedNameFilter();
        dialog->reject();
    });
    EXPECT_EQ(UI().GetOpenFileName(r), QString());
    EXPECT_EQ(chosenFilter, "All Picture Files (*.bmp *.gif)");
}
