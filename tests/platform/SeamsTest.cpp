#include "platform/AnsiFile.h"
#include "platform/Dialogs.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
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

const QString kCannotWrite =
    "The program's settings cannot be written to \"%1\": %2. The file keeps the settings it had; changes made "
    "now are kept until the program ends, and are written with the first change after that is put right.";

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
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
        QString reason;
    } cases[] = {
        {"no folder for it", h.Path("file/settings.ini"), RLIM_INFINITY, SystemReason(ENOTDIR)},
        {"full disk", h.Path("full.ini"), 4, SystemReason(EFBIG)},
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
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kCannotWrite.arg(c.file, c.reason)});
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

// A disk that takes a small file but not the settings (a file-size limit here: one that lets a
// 91-byte lock file through, one that cuts the settings in the middle of a line) never empties or
// cuts the settings file: it stays whole, the failure is said once, the changes stay for the run,
// and the first write that succeeds afterwards keeps every key, the old ones and the new.
TEST(Seams, SettingsAreNeverEmptiedOrCutByAFullDisk) {
    test::UiHarness h;
    QMap<QString, QVariant> keys;
    for (int n = 0; n < 60; ++n)
        keys.insert(QStringLiteral("Port%1").arg(n),
                    QStringLiteral("/dev/serial/by-id/usb-FTDI_%1-if00").arg(n));
    for (int n = 0; n < 59; ++n)
        keys.insert(QStringLiteral("ZR4File%1").arg(n),
                    QStringLiteral("/home/user/boards/table %1.txt").arg(n));
    keys.insert("ConfigureEnable", "ZRSERVICING");
    keys.insert("FPGAspeed", "2");
    keys.insert("FeedBackLevel", "0");
    const QByteArray original = SettingsFileBytes(keys);
    ASSERT_GT(original.size(), 4000);
    for (const rlim_t limit : {rlim_t(200), rlim_t(1024)}) {
        SCOPED_TRACE(limit);
        const QString file = h.Path(QStringLiteral("ZR4-%1.conf").arg(limit));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        SettingsStore store(file);
        EXPECT_EQ(store.GetString("ConfigureEnable"), "ZRSERVICING");
        {
            test::FileSizeLimit full(limit);
            store.SetNumber("FeedBackLevel", 1);
            store.Delete("ZR4File58");
            store.SetString("ZR4Proj0", "/home/user/lab.zrp");
            store.Sync();
        }
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kCannotWrite.arg(file, SystemReason(EFBIG))});
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), original) << "the file stays whole";
        f.close();
        EXPECT_EQ(store.GetNumber("FeedBackLevel"), 1) << "the change stays for the run";
        EXPECT_EQ(QDir(h.dir.path()).entryList({".zr4-*"}, QDir::Files | QDir::Hidden), QStringList());

        store.SetString("ZR4File0", "/home/user/first.txt");
        EXPECT_EQ(h.dialogs.Messages().size(), 1);
        QSettings written(file, QSettings::IniFormat);
        QMap<QString, QVariant> expected = keys;
        expected.insert("FeedBackLevel", "1");
        expected.remove("ZR4File58");
        expected.insert("ZR4Proj0", "/home/user/lab.zrp");
        expected.insert("ZR4File0", "/home/user/first.txt");
        EXPECT_EQ(written.allKeys().size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(written.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
}

namespace {
// Dialogs that look, as each box opens, whether another instance could take the settings' lock.
class LockWatchingDialogs : public ScriptedDialogs {
  public:
    QString lockName;
    QList<bool> lockFree;
    MsgAnswer MsgBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon) override {
        QLockFile other(lockName);
        const bool free = other.tryLock(0);
        if (free)
            other.unlock();
        lockFree << free;
        return ScriptedDialogs::MsgBox(text, buttons, title, icon);
    }
};
} // namespace

// A settings write that fails is said with the writer's own reason (a read-only file in a folder
// that can be written is no full disk), and only after the lock is let go: another instance
// writing its settings meanwhile does not wait on the box.
TEST(Seams, AFailedSettingsWriteIsSaidWithItsReasonAndHoldsNoLockWhileSaid) {
    test::UiHarness h;
    const QString file = h.Path("ZR4.conf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nConfigureEnable=ZRSERVICING\n");
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    LockWatchingDialogs dialogs;
    dialogs.onUnexpected = [](const QString& what) { ADD_FAILURE() << "unexpected " << what.toStdString(); };
    dialogs.lockName = file + ".lock";
    dialogs.Answer(MsgAnswer::OK);
    SetDialogs(&dialogs);
    {
        SettingsStore store(file);
        store.SetNumber("FeedBackLevel", 1);
        store.SetString("ZR4File0", "/home/user/a.txt");
        EXPECT_EQ(store.GetNumber("FeedBackLevel"), 1);
    }
    SetDialogs(&h.dialogs);
    EXPECT_EQ(dialogs.Messages(), QStringList{kCannotWrite.arg(file, "the file is read-only")});
    EXPECT_EQ(dialogs.lockFree, QList<bool>{true});
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).allKeys(), QStringList{"ConfigureEnable"});
}

// The reopen list is the exiting instance's own. Two instances of the program are two stores on
// one file: whichever exits last lists its own windows only, never the other's entries beyond
// its own, whatever the order of the writes; a list given back after a cancelled exit is no
// longer this instance's, and what another instance lists then stays.
TEST(Seams, TheReopenListIsTheExitingInstancesOwn) {
    test::UiHarness h;
    const QString file = h.Path("ZR4.conf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nZR4File0=/old/0.txt\nZR4File1=/old/1.txt\nZR4File5=/old/5.txt\n"
                "ZR4Filex=kept\nZR4Proj0=/old/p.zrp\n");
    }
    auto list = [&] {
        QSettings read(file, QSettings::IniFormat);
        QStringList entries;
        for (const QString& key : read.allKeys())
            if (key.startsWith("ZR4File"))
                entries << key + "=" + read.value(key).toString();
        return entries;
    };
    {
        SettingsStore first(file);
        SettingsStore last(file);
        // The first instance exits with three windows, the last one with one.
        first.TakeList("ZR4File");
        first.SetString("ZR4File0", "/first/a.txt");
        first.SetString("ZR4File1", "/first/b.txt");
        first.SetString("ZR4File2", "/first/c.txt");
        last.SetNumber("FeedBackLevel", 1);
        last.TakeList("ZR4File");
        last.SetString("ZR4File0", "/last/a.txt");
        EXPECT_EQ(list(), (QStringList{"ZR4File0=/last/a.txt", "ZR4Filex=kept"}));
        EXPECT_EQ(last.GetString("ZR4File1"), "");
    }
    {
        // Both exit at once: every write leaves one instance's list.
        SettingsStore one(file);
        SettingsStore two(file);
        one.TakeList("ZR4File");
        two.TakeList("ZR4File");
        one.SetString("ZR4File0", "/one/a.txt");
        two.SetString("ZR4File0", "/two/a.txt");
        two.SetString("ZR4File1", "/two/b.txt");
        one.SetString("ZR4File1", "/one/b.txt");
        EXPECT_EQ(list(), (QStringList{"ZR4File0=/one/a.txt", "ZR4File1=/one/b.txt", "ZR4Filex=kept"}));
        // A cancelled exit gives the list back: the other instance's later exit keeps its list.
        one.LeaveList("ZR4File");
        two.SetString("ZR4File2", "/two/c.txt");
        one.SetNumber("FeedBackLevel", 0);
        EXPECT_EQ(list(), (QStringList{"ZR4File0=/two/a.txt", "ZR4File1=/two/b.txt", "ZR4File2=/two/c.txt",
                                       "ZR4Filex=kept"}));
    }
    QSettings read(file, QSettings::IniFormat);
    EXPECT_EQ(read.value("ZR4Proj0").toString(), "/old/p.zrp");
    EXPECT_EQ(read.value("FeedBackLevel").toString(), "0");
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// Values of QSettings' own types in a file written by hand or by QSettings (a rectangle, a size,
// a point, bytes, a date, a streamed list, typed entries of a list) are read as those values and
// written back as the same values at the program's next write, never emptied or turned into text.
TEST(Seams, TypedValuesInTheSettingsFileAreKeptAsRead) {
    test::UiHarness h;
    const QString file = h.Path("ZR4.conf");
    const QMap<QString, QVariant> typed = {
        {"Window/Geometry", QRect(10, -20, 640, 480)},
        {"Window/Size", QSize(800, 600)},
        {"Window/Position", QPoint(-5, 7)},
        {"Raw", QByteArray("a\0b\x01\xFF\x80 ,;=\"\\\xC3\xA9", 14)},
        {"Text", QByteArray("@ByteArray(x)")},
        {"When", QDateTime(QDate(2026, 12, 15), QTime(9, 45, 1), Qt::UTC)},
        {"Numbers", QVariant(QVariantList{1, 2.5, QString("three")})},
        {"Mixed", QVariant(QVariantList{QRect(1, 2, 3, 4), QString("plain"), QByteArray("\x7F")})},
    };
    {
        // Written under another name: QSettings keeps what it wrote in memory for that name, and
        // the values are to come from a reading of the file.
        QSettings writer(h.Path("byqt.conf"), QSettings::IniFormat);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            writer.setValue(it.key(), it.value());
        writer.setValue("ConfigureEnable", "ZRSERVICING");
    }
    ASSERT_TRUE(QFile::copy(h.Path("byqt.conf"), file));
    QMap<QString, QVariant> asRead;
    {
        const QSettings before(file, QSettings::IniFormat);
        for (const QString& key : before.allKeys())
            asRead.insert(key, before.value(key));
    }
    SettingsStore store(file);
    store.SetNumber("FeedBackLevel", 1);
    const QSettings after(file, QSettings::IniFormat);
    EXPECT_EQ(after.allKeys().size(), asRead.size() + 1);
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(after.value(it.key()), it.value());
        EXPECT_EQ(after.value(it.key()).metaType(), it.value().metaType());
    }
    EXPECT_EQ(after.value("Window/Geometry").toRect(), QRect(10, -20, 640, 480));
    EXPECT_EQ(after.value("Raw").toByteArray(), typed["Raw"].toByteArray());
    // A file written by hand reads the same way.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nGeometry=@Rect(1 2 3 4)\nSize=@Size(5 6)\nBytes=@ByteArray(\\x1\\xff)\n"
                "At=@@text\n");
    }
    SettingsStore byHand(file);
    byHand.SetNumber("FeedBackLevel", 0);
    const QSettings read(file, QSettings::IniFormat);
    EXPECT_EQ(read.value("Geometry"), QVariant(QRect(1, 2, 3, 4)));
    EXPECT_EQ(read.value("Size"), QVariant(QSize(5, 6)));
    EXPECT_EQ(read.value("Bytes"), QVariant(QByteArray("\x01\xFF")));
    EXPECT_EQ(read.value("At"), QVariant(QString("@text")));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// The settings file is the INI file that QSettings writes and reads: a file written by hand as
// the README says ("[General]" and "ConfigureEnable=...") is read, what another instance wrote
// meanwhile stays, and every value, however odd its characters, reads back as it was written.
TEST(Seams, TheSettingsFileIsQSettingsIniForm) {
    test::UiHarness h;
    const QString file = h.Path("Kelvor/ZR4.conf");
    ASSERT_TRUE(QDir().mkpath(h.Path("Kelvor")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nConfigureEnable=ZRSERVICING\n");
    }
    SettingsStore store(file);
    EXPECT_EQ(store.GetString("ConfigureEnable"), "ZRSERVICING");
    const QStringList odd = {
        "/home/user/a b.txt",
        " lead and trail ",
        "a,b;c=d",
        "quote \" and \\ back",
        "@at",
        QString::fromUtf8("\xC5\x82\xC3\xB3"
                          "d\xC5\xBA \xF0\x9F\x98\x80"),
        "tab\there\nline\r\x01"
        "1f",
        "",
        "C:\\cfg\\a.txt",
        "%25 [x] #;",
    };
    for (int i = 0; i < odd.size(); ++i)
        store.SetString(QStringLiteral("Odd%1").arg(i), odd[i]);
    store.SetNumber("FeedBackLevel", 1);
    {
        // Another instance writes its own key meanwhile.
        QSettings other(file, QSettings::IniFormat);
        other.setValue("Port3", "/dev/ttyUSB0");
        other.setValue("Group/Key x", QStringList{"a", "b, c"});
    }
    store.SetString("ZR4File0", "/home/user/t.txt");
    QSettings read(file, QSettings::IniFormat);
    EXPECT_EQ(read.value("ConfigureEnable").toString(), "ZRSERVICING");
    EXPECT_EQ(read.value("Port3").toString(), "/dev/ttyUSB0");
    EXPECT_EQ(read.value("Group/Key x").toStringList(), (QStringList{"a", "b, c"}));
    EXPECT_EQ(read.value("FeedBackLevel").toInt(), 1);
    EXPECT_EQ(read.value("ZR4File0").toString(), "/home/user/t.txt");
    for (int i = 0; i < odd.size(); ++i)
        EXPECT_EQ(read.value(QStringLiteral("Odd%1").arg(i)).toString(), odd[i]) << i;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("[General]\nConfigureEnable=ZRSERVICING\n"));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

namespace {
QString g_otherInstancesFile;
bool g_otherInstanceWrote = false;

// The other instance writes its key with QSettings, which takes the settings' lock, the moment
// it can have that lock: here, while the store syncs its new file, if the store holds no lock.
void OtherInstanceWrites() {
    QSettings other(g_otherInstancesFile, QSettings::IniFormat);
    other.setValue("PortDevice3", "/dev/ttyUSB0");
    other.sync();
    g_otherInstanceWrote = true;
}

int SyncWhileAnotherInstanceTriesToWrite(int fd) {
    if (!g_otherInstanceWrote) {
        QLockFile lock(g_otherInstancesFile + ".lock");
        if (lock.tryLock(0)) {
            lock.unlock();
            OtherInstanceWrites();
        }
    }
    return ::fsync(fd);
}
} // namespace

// Two instances writing the settings at the same moment: the second reads the file only once the
// first has put its new file in place, so the keys of neither are lost.
TEST(Seams, SettingsWrittenByTwoInstancesAtOnceKeepBothKeys) {
    test::UiHarness h;
    g_otherInstancesFile = h.Path("ZR4.conf");
    g_otherInstanceWrote = false;
    {
        QFile f(g_otherInstancesFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nConfigureEnable=ZRSERVICING\n");
    }
    SettingsStore store(g_otherInstancesFile);
    SetFileSyncForTests(SyncWhileAnotherInstanceTriesToWrite);
    store.SetNumber("FeedBackLevel", 1);
    SetFileSyncForTests(nullptr);
    if (!g_otherInstanceWrote)
        OtherInstanceWrites(); // it waited for the store's lock
    QSettings read(g_otherInstancesFile, QSettings::IniFormat);
    EXPECT_EQ(read.value("ConfigureEnable").toString(), "ZRSERVICING");
    EXPECT_EQ(read.value("FeedBackLevel").toString(), "1");
    EXPECT_EQ(read.value("PortDevice3").toString(), "/dev/ttyUSB0");
    EXPECT_FALSE(QFileInfo::exists(g_otherInstancesFile + ".lock"));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());

    // A lock name that is no regular file is no lock: the write does not wait on a pipe there,
    // and goes through past a folder. In a child process with a deadline, because the fault is a
    // hang.
    const QString lockName = g_otherInstancesFile + ".lock";
    ASSERT_EQ(::mkfifo(QFile::encodeName(lockName).constData(), 0600), 0);
    for (const char* what : {"pipe", "folder"}) {
        SCOPED_TRACE(what);
        if (QByteArray(what) == "folder") {
            ASSERT_EQ(::unlink(QFile::encodeName(lockName).constData()), 0);
            ASSERT_TRUE(QDir().mkdir(lockName));
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60); // a deadline for a hang, not a measure of speed
            store.SetString("ZR4File0", what);
            ::_exit(QSettings(g_otherInstancesFile, QSettings::IniFormat).value("ZR4File0") == what ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (SIGALRM: it hangs)";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// A settings file that is a pipe (or a device, or a folder) is never opened, since a pipe without
// a writer would hold the start-up for ever: the program starts with its defaults, keeps what
// changes for the run and says so once. Run in a child process with a deadline, because the
// fault is a hang.
TEST(Seams, ASettingsFileThatIsNoRegularFileIsPassedOverAndSaidOnce) {
    test::UiHarness h;
    const QString pipe = h.Path("ZR4.conf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A folder of a long path with blanks: the box still ends with its advice.
    QString deep = h.dir.path();
    for (int i = 0; i < 8; ++i)
        deep += QStringLiteral("/a long folder name %1").arg(i);
    deep += "/ZR4.conf";
    ASSERT_TRUE(QDir().mkpath(deep));
    for (const QString& file : {pipe, h.dir.path(), deep}) {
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
                said.size() == 1 && said[0].startsWith("The settings file \"") &&
                said[0].contains("\" is no regular file (a folder, a device or a pipe). The program "
                                 "starts with its default settings and keeps no change. Remove it or put a "
                                 "file in its place.") &&
                said[0].endsWith("Remove it or put a file in its place.") &&
                said[0].size() <= kMaxBoxLineChars;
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
