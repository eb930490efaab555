#include "ContrastFixture.h"

#include "pages/contrast/ProfileText.h"
#include "pages/contrast/ctlContrastTableAdjust.h"
#include "pages/contrast/frmContrastTable.h"
#include "support/FileSizeLimit.h"

#include <QFileInfo>
#include <QScrollBar>
#include <sys/stat.h>
#include <unistd.h>

using namespace zr4;
using namespace zr4::test;

namespace {

const QString kTitle = "ZR4 Contrast Table Editor";

class ContrastTableFile : public ContrastTest {
  protected:
    void SetUp() override {
        ContrastTest::SetUp();
        Unconnected();
        editor = std::make_unique<frmContrastTable>(main.get());
    }
    void TearDown() override {
        editor.reset();
        ContrastTest::TearDown();
    }

    QByteArray Read(const QString& path) {
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(ReadUserFile(path, kContrastTableFileKind, &bytes, &error)) << error.toStdString();
        return bytes;
    }
    // `failing`: the load or save is expected to end with an error box.
    void Load(const QString& path, bool failing = false) {
        h.dialogs.AnswerOpen(path);
        if (failing)
            h.dialogs.Answer(MsgAnswer::OK);
        editor->cmdLoadFile->click();
    }
    void Save(const QString& path, bool failing = false) {
        h.dialogs.AnswerSave(path);
        if (failing)
            h.dialogs.Answer(MsgAnswer::OK);
        editor->cmdSave->click();
    }
    std::vector<int> All() const {
        std::vector<int> out;
        for (int t = 1; t <= 3; ++t)
            for (int k = 0; k < (t == 2 ? 16 : 32); ++k)
                out.push_back(editor->Column(t)->EncodedGain(k));
        return out;
    }

    std::unique_ptr<frmContrastTable> editor;
};

TEST_F(ContrastTableFile, SavedDefaultsLoadBackToTheSamePositions) {
    const QString path = h.Path("curves.cts");
    Save(path);
    const auto& request = h.dialogs.Transcript().back().request;
    EXPECT_EQ(request.title, "Save As");
    EXPECT_EQ(request.filter, "ZR4 Contrast Tables (*.cts)|*.cts|");
    // The save merges its keys into an existing file: the dialog asks nothing before it.
    EXPECT_FALSE(request.overwritePrompt);
    EXPECT_EQ(request.defaultExt, "cts");
    const QByteArray bytes = Read(path);
    EXPECT_TRUE(bytes.startsWith("[ZR4 Contrast Table 1]\r\nGain1=199.8\r\nGain2=193.8\r\nGain3=187.5\r\n"
                                 "Gain4=181.2\r\n"));
    EXPECT_TRUE(bytes.contains("Gain32=6.2\r\n[ZR4 Contrast Table 2]\r\nGain1=199.8\r\nGain2=193.2\r\n"));
    EXPECT_TRUE(bytes.endsWith("Gain31=12.5\r\nGain32=6.2\r\n"));
    EXPECT_EQ(bytes.count('\n'), 83);

    const std::vector<int> saved = All();
    for (int t = 1; t <= 3; ++t)
        for (int k = 0; k < (t == 2 ? 16 : 32); ++k)
            editor->Column(t)->Gain(k, 50);
    Load(path);
    EXPECT_EQ(h.dialogs.Transcript().back().request.title, "Open");
    EXPECT_EQ(All(), saved);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});

    // Saving the same tables again leaves the file as it was.
    Save(path);
    EXPECT_EQ(Read(path), bytes);
}

// Rows the file does not hold are set to 100 %, and the box names them by their step numbers.
TEST_F(ContrastTableFile, MissingKeysReadAsFullGainAndValuesReadLeniently) {
    const QString path = WriteFile("t2.cts", "[zr4 contrast table 2]\r\n"
                                             "gain1=abc\r\n"
                                             "Gain2 = 199,8\r\n"
                                             "Gain3=\r\n"
                                             "Gain4=199.9\r\n"
                                             "Gain5=  \"12.5\"  \r\n"
                                             "Gain6=&H32\r\n"
                                             "Gain7=1 0 0\r\n"
                                             "Gain9=100\r\n");
    Load(path, true);
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            "\"" + path +
            "\" holds no gain for table 1, steps 1 to 32; table 2, steps 1 to 7 and 9; table 3, steps 1 to 32. These rows were set to 100 %."});
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(editor->Column(1)->EncodedGain(k), 512) << k;
        EXPECT_EQ(editor->Column(3)->EncodedGain(k), 512) << k;
    }
    // Letters and the empty value read 0; the comma ends the number (199); blanks inside a
    // number are skipped ("1 0 0" is 100); &H is hexadecimal (&H32 is 50); quotes are dropped.
    const int expected[16] = {0, 1019, 0, 1023, 64, 256, 512, 512, 512, 512, 512, 512, 512, 512, 512, 512};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(editor->Column(2)->EncodedGain(k), expected[k]) << k;

    const QString out = h.Path("out.cts");
    Save(out);
    EXPECT_TRUE(
        Read(out).contains("[ZR4 Contrast Table 2]\r\nGain1=0\r\nGain2=199\r\nGain3=0\r\nGain4=199.8\r\n"));
}

// A byte-order mark at the start (as many editors save "UTF-8") is no part of the first section's
// name; a file that holds none of the gains (another kind of file) changes nothing.
TEST_F(ContrastTableFile, AByteOrderMarkIsReadPastAndAFileOfNoGainsIsRefused) {
    const QString plain = h.Path("plain.cts");
    Save(plain);
    const QByteArray saved = Read(plain);
    const std::vector<int> defaults = All();
    const QString marked = WriteFile("marked.cts", "\xEF\xBB\xBF" + saved);
    for (int t = 1; t <= 3; ++t)
        for (int k = 0; k < (t == 2 ? 16 : 32); ++k)
            editor->Column(t)->Gain(k, 50);
    Load(marked);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    EXPECT_EQ(All(), defaults);

    const QString other = WriteFile("board.cts", "\xEF\xBB\xBFZR4 ICA=0\r\n[Other]\r\nGain1=5\r\n");
    Load(other, true);
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            "\"" + other +
            "\" holds none of the gains of a contrast table file (sections \"ZR4 Contrast Table 1\" to \"ZR4 Contrast Table 3\", keys Gain1 and on). Nothing was loaded."});
    EXPECT_EQ(All(), defaults);
}

TEST_F(ContrastTableFile, AGainOutsideTheBarStopsTheLoadAtThatKey) {
    const std::vector<int> before = All();
    Load(WriteFile("bad1.cts", "[ZR4 Contrast Table 1]\r\nGain1=250\r\nGain2=50\r\n"), true);
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_EQ(h.dialogs.Transcript().back().text.left(21), "Invalid property valu");
    EXPECT_EQ(All(), before);

    h.dialogs.Clear();
    Load(WriteFile("bad3.cts", "[ZR4 Contrast Table 1]\r\nGain1=50\r\nGain2=50\r\nGain3=-1\r\nGain4=50\r\n"),
         true);
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
    std::vector<int> now = All();
    EXPECT_EQ(now[0], 256);
    EXPECT_EQ(now[1], 256);
    now[0] = before[0];
    now[1] = before[1];
    EXPECT_EQ(now, before); // the failing row and every later one keep their gains
}

TEST_F(ContrastTableFile, SavingKeepsWhatElseTheFileHolds) {
    const QString path = WriteFile("mixed.cts", "; notes\r\n[Other]\r\nx=1\r\n\r\n[ZR4 Contrast Table 1]\r\n"
                                                "Gain1=5\r\nGain33=77\r\n\r\n[Tail]\r\ny=2\r\n");
    Save(path);
    const QByteArray bytes = Read(path);
    EXPECT_TRUE(bytes.startsWith("; notes\r\n[Other]\r\nx=1\r\n\r\n[ZR4 Contrast Table 1]\r\nGain1=199.8\r\n"
                                 "Gain33=77\r\nGain2=193.8\r\n"));
    EXPECT_TRUE(bytes.contains("Gain32=6.2\r\n\r\n[Tail]\r\ny=2\r\n[ZR4 Contrast Table 2]\r\n"));
}

TEST_F(ContrastTableFile, CancelledDialogsChangeNothing) {
    const std::vector<int> before = All();
    Load(QString());
    Save(QString());
    EXPECT_EQ(All(), before);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

TEST_F(ContrastTableFile, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
    const QString path = WriteFile("locked.cts", "[ZR4 Contrast Table 1]\r\nGain1=5\r\n");
    QFile(path).setPermissions(QFile::ReadOwner);
    Save(path, true);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_EQ(Read(path), "[ZR4 Contrast Table 1]\r\nGain1=5\r\n");
}

// The file an open connection window stands for is never merged into: its sections would end the
// file's reading at the first of them. The window's file stays as it was, under any of its names.
// The save dialog refuses the name and stays open (cancelled here); the window the editor works on
// is named as the active one.
TEST_F(ContrastTableFile, TheFileOfAnOpenWindowIsRefused) {
    const QString cfg = h.Path("cfg.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), cfg));
    frmZR4ModuleWizard* holder = OpenWindow(cfg);
    ASSERT_TRUE(holder);
    const QString link = h.Path("link.txt");
    ASSERT_EQ(::link(QFile::encodeName(cfg).constData(), QFile::encodeName(link).constData()), 0);
    const QByteArray bytes = Read(cfg);
    for (const QString& target : {cfg, link}) {
        SCOPED_TRACE(target.toStdString());
        h.dialogs.Clear();
        h.dialogs.AnswerSave(target).Answer(MsgAnswer::OK).AnswerSave("");
        editor->cmdSave->click();
        EXPECT_EQ(
            h.dialogs.Messages(),
            QStringList("\"" + target +
                        "\" is open in the active window, \"cfg.txt - ZR4configure Wizard\".  Save under "
                        "another name."));
        EXPECT_EQ(Read(cfg), bytes);
        EXPECT_FALSE(holder->UnsavedData);
    }
}

TEST(ProfileTextTest, ValuesAreCutAtNineteenCharacters) {
    const ProfileText p("[S]\r\nk=12345678901234567890123\r\n");
    EXPECT_EQ(p.Value("s", "K", "d"), "1234567890123456789");
    EXPECT_EQ(p.Value("S", "missing", "100"), "100");
    EXPECT_EQ(p.Value("T", "k", "100"), "100");
}

// A file with a UTF-8 byte-order mark is read as UTF-8, and a save into it keeps it UTF-8, so
// that its other text keeps every character.
TEST_F(ContrastTableFile, AFileWithAByteOrderMarkStaysUtf8) {
    const QByteArray other = "[Notes]\r\nsite=caf\xC3\xA9 \xE4\xB8\xAD\r\n";
    const QString path =
        WriteFile("utf8.cts", "\xEF\xBB\xBF" + other + "[ZR4 Contrast Table 1]\r\nGain1=50\r\n");
    Save(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" + other)) << bytes.left(80).toStdString();
    const ProfileText read(bytes);
    EXPECT_EQ(read.Value("Notes", "site", ""), QString::fromUtf8("caf\xC3\xA9 \xE4\xB8\xAD"));
    EXPECT_EQ(read.Value("ZR4 Contrast Table 1", "Gain1", ""), "199.8");
}

// A file that is no text of a contrast table file (UTF-16 text, with or without its mark, a binary
// file, or bytes that are no UTF-8 after a UTF-8 mark) is refused at Load, and a Save into it is
// refused too: the file stays byte for byte as it was, rather than be rewritten as neither.
TEST_F(ContrastTableFile, AFileThatIsNoTextIsRefusedAndNeverRewritten) {
    const QString text = "[ZR4 Contrast Table 1]\r\nGain1=50\r\n[Notes]\r\nsite=x\r\n";
    QByteArray utf16le;
    for (QChar c : text)
        utf16le += QByteArray(1, static_cast<char>(c.unicode())) + QByteArray(1, '\0');
    QByteArray utf16be;
    for (QChar c : text)
        utf16be += QByteArray(1, '\0') + QByteArray(1, static_cast<char>(c.unicode()));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"le-mark.cts", "\xFF\xFE" + utf16le, "starts with a UTF-16 byte-order mark"},
        {"be-mark.cts", "\xFE\xFF" + utf16be, "starts with a UTF-16 byte-order mark"},
        {"le.cts", utf16le, "holds NUL bytes"},
        {"binary.cts", QByteArray("[ZR4 Contrast Table 1]\r\nGain1=50\r\n") + QByteArray("\0\x01\x02", 3),
         "holds NUL bytes"},
        {"stray.cts", "\xEF\xBB\xBF[Notes]\r\nsite=caf\xE9\r\n[ZR4 Contrast Table 1]\r\nGain1=50\r\n",
         "starts with the UTF-8 byte-order mark but holds bytes that are no UTF-8"},
    };
    const std::vector<int> before = All();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, c.bytes);
        const QString refusal = "The contrast table file is invalid. \"" + path + "\" " + c.why;
        h.dialogs.Clear();
        Load(path, true);
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(refusal)) << h.dialogs.Messages()[0].toStdString();
        EXPECT_EQ(All(), before);

        h.dialogs.Clear();
        Save(path, true);
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(refusal));
        EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("The file was not changed; save under another name."));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes) << "the file stays as it was";
    }
}

} // namespace

// A full disk (a file-size limit here): the box names the file and the old file stays whole.
TEST_F(ContrastTableFile, ASaveOnAFullDiskShowsTheErrorAndKeepsTheOldFile) {
    const QString path = WriteFile("old.cts", "[ZR4 Contrast Table 1]\r\nGain1=50\r\n");
    {
        test::FileSizeLimit limit(64);
        Save(path, true);
    }
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("Cannot write \"" + path + "\": "));
    EXPECT_EQ(Read(path), "[ZR4 Contrast Table 1]\r\nGain1=50\r\n");
}

// A pipe or a device is refused at once, to load from and to save into (a save reads the old
// file first, to keep its other keys).
TEST_F(ContrastTableFile, APipeOrADeviceIsRefusedAtOnce) {
    const QString pipe = h.Path("pipe.cts");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::vector<int> before = All();
    for (const QString& path : {pipe, QString("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        const QString box =
            "\"" + path +
            "\" is not a regular file (it is a folder, a device or a pipe) and cannot be read as a contrast table file. Choose another file.";
        h.dialogs.Clear();
        Load(path, true);
        Save(path, true);
        EXPECT_EQ(h.dialogs.Messages(), (QStringList{box, box}));
        EXPECT_EQ(All(), before);
    }
    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

// The dialogs offer the contrast table file's own type, even when the last file chosen in the
// program was a configuration file.
TEST_F(ContrastTableFile, TheDialogsStartFromAContrastTableName) {
    main->cdgFileName = h.Path("site.txt");
    h.dialogs.AnswerSave(QString());
    editor->cmdSave->click();
    h.dialogs.AnswerOpen(QString());
    editor->cmdLoadFile->click();
    for (const auto& shown : h.dialogs.Transcript()) {
        EXPECT_TRUE(shown.request.initialPath.endsWith("/site.cts"))
            << shown.request.initialPath.toStdString();
        EXPECT_EQ(shown.request.defaultExt, "cts");
    }
}
