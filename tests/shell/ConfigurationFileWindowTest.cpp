#include "BoardWindowFixture.h"

#include "ProjectTestSupport.h"
#include "model/ModelTestHelpers.h"
#include "shell/ConnectionFile.h"
#include "support/FileSizeLimit.h"

#include <sys/stat.h>

using namespace zr4;
using namespace zr4::test;

namespace {

// The file's bytes as they are, a byte-order mark included.
QByteArray Bytes(const QString& path) {
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(ReadUserFile(path, kFpgaImageKind, &bytes, &error)) << error.toStdString();
    return bytes;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The fixture's lines with one more line put in before line `at` (counted from 0).
QByteArray WithLineAt(const QString& fixture, int at, const QByteArray& extra) {
    QList<QByteArray> lines = Bytes(fixture).split('\n');
    lines.insert(at, extra);
    return lines.join("\r\n");
}

TEST_F(BoardWindowTest, SaveOfANewWindowAsksForTheNameWithTheSaveAsDialog) {
    frmZR4ModuleWizard* w = NewWindow(0);
    w->DataChanged();
    h.dialogs.AnswerSave("");
    w->cwbSaveFile->click();
    ASSERT_EQ(h.dialogs.Transcript().size(), 1u);
    const FileDialogRequest& r = h.dialogs.Transcript()[0].request;
    EXPECT_EQ(h.dialogs.Transcript()[0].kind, ScriptedDialogs::Kind::Save);
    EXPECT_EQ(r.title, "Save As");
    EXPECT_EQ(r.filter, "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(r.defaultExt, "txt");
    EXPECT_EQ(r.initialPath, "ZR4Config1.txt");
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_TRUE(w->IsNew) << "cancelled: still new and unsaved";
    EXPECT_TRUE(w->UnsavedData);

    const QString path = h.Path("first.txt");
    h.dialogs.AnswerSave(path);
    w->cwbSaveFile->click();
    EXPECT_FALSE(w->IsNew);
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_EQ(w->MixerFileName, path);
    EXPECT_EQ(w->windowTitle(), "first.txt - ZR4configure Wizard");
    EXPECT_TRUE(Bytes(path).startsWith("//Connection=\r\n")) << "no connection was ever chosen";

    w->DataChanged();
    EXPECT_EQ(w->windowTitle(), "first.txt* - ZR4configure Wizard");
    w->cwbSaveFile->click(); // under its name, no dialog
    EXPECT_EQ(w->windowTitle(), "first.txt - ZR4configure Wizard");
    EXPECT_EQ(h.dialogs.Transcript().size(), 2u);
}

TEST_F(BoardWindowTest, BoardSettingsSavedOpenedAndSavedAgainGiveTheSameBytes) {
    for (const zr4sim::Firmware fw : {zr4sim::Firmware{6, 13}, zr4sim::Firmware{5, 2}}) {
        const bool older = fw.major < 6;
        SCOPED_TRACE(older ? "older board" : "newer board");
        h.dialogs.Clear();
        zr4sim::Simulator& sim = StartBoard(kPortA, fw);
        std::vector<std::string> lines = CommandLinesOf(Fixture("board_v6.txt"));
        // What the older board knows of the fixture.
        if (older)
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const std::string& l) {
                                           return l.rfind("ZR4 VID", 0) == 0 ||
                                                  l.rfind("ZR4 OSDOpt2", 0) == 0 ||
                                                  l.rfind("ZR4 OSDOpt3", 0) == 0 ||
                                                  l.rfind("ZR4 OSD2", 0) == 0 || l.rfind("ZR4 OSD3", 0) == 0;
                                       }),
                        lines.end());
        Preset(sim, lines);
        frmZR4ModuleWizard* board = NewWindow(kPortA);
        Press(board->cwbComm, {MsgAnswer::Yes});
        const QString first = h.Path("first.txt"), second = h.Path("second.txt");
        h.dialogs.AnswerSave(first);
        board->cwbSaveAs->click();

        const QByteArray written = Bytes(first);
        EXPECT_TRUE(written.startsWith("//Connection=9\r\n"));
        EXPECT_TRUE(written.endsWith("\r\n\r\n\r\n"));
        EXPECT_EQ(written.contains("ZR4 BLPD="), older);
        EXPECT_EQ(written.contains("ZR4 VIDL="), !older);
        EXPECT_EQ(written.contains("ZR4 OSD2="), !older) << "one message for the older style";

        // A file has one window: the board's window goes before another window opens the file.
        Sub(board)->close();
        frmZR4ModuleWizard* opened = OpenWindow(first);
        EXPECT_EQ(opened->windowTitle(), "first.txt - ZR4configure Wizard");
        EXPECT_EQ(opened->ZR4board, older ? 1 : 0);
        EXPECT_TRUE(opened->optConnection[1]->isChecked());
        EXPECT_EQ(opened->PortList1->Port(), kPortA);
        EXPECT_FALSE(opened->UnsavedData);
        h.dialogs.AnswerSave(second);
        opened->cwbSaveAs->click();
        EXPECT_EQ(Bytes(second), written);

        // The same file with line feeds alone reads the same.
        const QString lf = h.Path("lf.txt");
        Write(lf, QByteArray(written).replace("\r\n", "\n"));
        frmZR4ModuleWizard* lfWindow = OpenWindow(lf);
        EXPECT_EQ(Snapshot(lfWindow->Moduleinfo), Snapshot(opened->Moduleinfo));
        EXPECT_EQ(lfWindow->windowTitle(), "lf.txt - ZR4configure Wizard");

        // And so does one that starts with a byte-order mark, as many editors save "UTF-8".
        const QString bom = h.Path("bom.txt");
        Write(bom, "\xEF\xBB\xBF" + written);
        frmZR4ModuleWizard* bomWindow = OpenWindow(bom);
        EXPECT_EQ(Snapshot(bomWindow->Moduleinfo), Snapshot(opened->Moduleinfo));
        EXPECT_EQ(bomWindow->PortList1->Port(), kPortA) << "the first line is read";
        bomWindow->cwbSaveFile->click();
        EXPECT_EQ(Bytes(bom), "\xEF\xBB\xBF" + written) << "saved in the form it was read, mark and all";
        EXPECT_TRUE(h.dialogs.Unexpected().isEmpty());

        CloseWindows();
        boards.clear();
    }
}

TEST_F(BoardWindowTest, ConnectionLineSelectsOnlyAWholePortNumber) {
    struct Case {
        const char* value;
        bool usb;
        int port;
    };
    const Case cases[] = {
        {"12", false, 12}, {"255", true, 0},  {"", false, 0},
        {"0", false, 0},   {"7.5", false, 0}, {"300", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QString path = h.Path("connection.txt");
        Write(path, QByteArray("//Connection=") + c.value + "\r\n\r\n\r\n");
        frmZR4ModuleWizard* w = OpenWindow(path);
        EXPECT_EQ(w->optConnection[0]->isChecked(), c.usb);
        EXPECT_EQ(w->PortList1->isVisibleTo(w), !c.usb);
        EXPECT_EQ(w->PortList1->Port(), c.port);
        EXPECT_FALSE(w->UnsavedData);
        CloseWindows();
    }
}

// The port the chooser shows is the one Connect opens, so it is the one a save keeps: also when
// the chooser preselected it, in a new window and in one whose file names no port.
TEST_F(BoardWindowTest, ThePortAWindowShowsIsThePortItSaves) {
    StartBoard(kPortA, {6, 13});
    const QString none = h.Path("none.txt");
    Write(none, "//Connection=\r\n\r\n\r\n");
    const QString saved = h.Path("saved.txt");
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "file naming no port" : "new window");
        h.dialogs.Clear();
        frmZR4ModuleWizard* w = opened ? OpenWindow(none) : NewWindow(0);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->PortList1->Port(), kPortA);
        EXPECT_FALSE(w->UnsavedData);
        Press(w->cwbComm, {MsgAnswer::No});
        EXPECT_TRUE(w->cwbComm->isChecked());
        h.dialogs.AnswerSave(saved);
        w->cwbSaveAs->click();
        EXPECT_TRUE(Bytes(saved).startsWith("//Connection=9\r\n"));
        CloseWindows();
    }
}

TEST_F(BoardWindowTest, InvalidLineAnsweredOkSkipsItAndCancelStopsReading) {
    const QString path = h.Path("invalid.txt");
    // Before the on-screen-display texts: they tell whether reading went on.
    Write(path, WithLineAt(Fixture("board_v6.txt"), 30, "ZR4 NOSUCH=1"));
    const QString box = "Invalide Line:  ZR4 NOSUCH=1";

    h.dialogs.Answer(MsgAnswer::OK);
    frmZR4ModuleWizard* ok = OpenWindow(path);
    ASSERT_EQ(h.dialogs.Transcript().size(), 1u);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{box});
    EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::OKCancel);
    EXPECT_EQ(ok->Moduleinfo.OSD1Message(0), "SIGNAL LOST");
    EXPECT_EQ(ok->windowTitle(), "invalid.txt - ZR4configure Wizard");
    EXPECT_EQ(ok->cwbOutput()->OffColor(), frmZR4ModuleWizard::Green());
    EXPECT_EQ(ok->PortList1->Port(), kPortA);
    Sub(ok)->close(); // a file has one window

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Cancel);
    frmZR4ModuleWizard* cancel = OpenWindow(path);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{box});
    EXPECT_EQ(cancel->Moduleinfo.OSD1Message(0), "") << "lines after it are not read";
    EXPECT_EQ(cancel->Moduleinfo.OutputHTotal(0), "1688") << "lines before it are kept";
    // Not tied to the file it did not read whole: a new window, whose Save asks for a name.
    EXPECT_TRUE(cancel->IsNew);
    EXPECT_EQ(cancel->windowTitle(), "ZR4Config1 - ZR4configure Wizard");
    EXPECT_FALSE(cancel->cwbOutput()->OffColor().isValid()) << "colours left as they were";
    EXPECT_EQ(cancel->PortList1->Port(), 0) << "connection choice left as it was";
    // The flags describe what was read, although the colours are not refreshed.
    EXPECT_TRUE(cancel->Moduleinfo.OutputValid(0));
}

// On a path too long for a box line, the box still says why and gives the error number.
TEST_F(BoardWindowTest, AMissingFileOnALongPathIsReportedWithItsReason) {
    QString path = h.Path("");
    for (int i = 0; i < 12; ++i)
        path += QStringLiteral("/a-folder-whose-name-is-long-%1").arg(i);
    path += "/gone.txt";
    h.dialogs.Answer(MsgAnswer::OK);
    OpenWindow(path);
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    const QString box = h.dialogs.Messages()[0];
    EXPECT_TRUE(box.startsWith("The file \"" + path.left(10))) << box.toStdString();
    EXPECT_TRUE(box.endsWith("/gone.txt\" does not exist.\r\rError number = 0x80040006"))
        << box.toStdString();
}

TEST_F(BoardWindowTest, MissingFileIsReportedAndNotCreated) {
    const QString path = h.Path("gone.txt");
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_FALSE(OpenWindow(path)) << "a window that read nothing of its file does not open";
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"The file \"" + path + "\" does not exist.\r\rError number = 0x80040006"});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(main->ChildForms().isEmpty());
}

TEST_F(BoardWindowTest, ASaveThatCannotBeWrittenLeavesTheOldFileIntact) {
    const QString path = h.Path("keep.txt");
    QFile::copy(Fixture("board_v6.txt"), path);
    frmZR4ModuleWizard* w = OpenWindow(path);
    const QByteArray before = Bytes(path);

    // A value the generator cannot read: the file is not touched.
    w->Moduleinfo.OutputScanType(0, "INTERLACED");
    w->Moduleinfo.OutputVTotal(0, "many");
    w->DataChanged();
    h.dialogs.Answer(MsgAnswer::OK);
    w->cwbSaveFile->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Type mismatch\r\rError number = 0xD"});
    EXPECT_EQ(Bytes(path), before);
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_EQ(w->windowTitle(), "keep.txt* - ZR4configure Wizard");

    // A folder that does not exist.
    w->Moduleinfo.OutputVTotal(0, "1066");
    h.dialogs.Clear();
    const QString nowhere = h.Path("missing/folder/x.txt");
    h.dialogs.AnswerSave(nowhere).Answer(MsgAnswer::OK);
    w->cwbSaveAs->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains(nowhere));
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("\r\rError number = 0x80040006"));
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_EQ(w->windowTitle(), "keep.txt* - ZR4configure Wizard");
    EXPECT_EQ(Bytes(path), before);
    w->UnsavedData = false;

    // A file marked read-only is not forced, whoever runs the program.
    const QString readOnly = h.Path("locked.txt");
    Write(readOnly, "//Connection=3\r\n\r\n\r\n");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    h.dialogs.Clear();
    h.dialogs.AnswerSave(readOnly).Answer(MsgAnswer::OK);
    w->UnsavedData = true;
    w->cwbSaveAs->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains(readOnly));
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("read-only"));
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("\r\rError number = 0x80040006"));
    EXPECT_EQ(Bytes(readOnly), "//Connection=3\r\n\r\n\r\n");
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_TRUE(w->windowTitle().startsWith("keep.txt*"));
    w->UnsavedData = false;

    // A file whose name is as long as the file system allows is saved again: the temporary file
    // beside it has a short name of its own.
    const QString longName = h.Path(QString(251, 'c') + ".txt");
    QFile::copy(Fixture("board_v6.txt"), longName);
    frmZR4ModuleWizard* v = OpenWindow(longName);
    v->Moduleinfo.ContrastControl(0, "NONE");
    v->DataChanged();
    h.dialogs.Clear();
    v->cwbSaveFile->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_TRUE(Bytes(longName).contains("ZR4 CTRST=NONE")) << Bytes(longName).toStdString();
    EXPECT_FALSE(v->UnsavedData);
    v->UnsavedData = false;
}

} // namespace

// A full disk (a file-size limit here) during Save and Save As: the error box names the file, the
// old file stays byte for byte, and the window stays as before the save: unsaved, its caption,
// its file name.
TEST_F(BoardWindowTest, ASaveOnAFullDiskShowsTheErrorAndLeavesFileAndWindowAsTheyWere) {
    const QString path = h.Path("keep.txt");
    QFile::copy(Fixture("board_v6.txt"), path);
    const QString other = h.Path("other.txt");
    QFile::copy(Fixture("board_v6.txt"), other);
    frmZR4ModuleWizard* w = OpenWindow(path);
    const QByteArray before = Bytes(path);
    w->Moduleinfo.ContrastControl(0, "NONE");
    w->DataChanged();
    {
        test::FileSizeLimit limit(64);
        h.dialogs.Answer(MsgAnswer::OK);
        w->cwbSaveFile->click();
        h.dialogs.AnswerSave(other).Answer(MsgAnswer::OK);
        w->cwbSaveAs->click();
    }
    const QStringList boxes = h.dialogs.Messages();
    ASSERT_EQ(boxes.size(), 2);
    for (const auto& [box, file] : {std::pair{boxes[0], path}, std::pair{boxes[1], other}}) {
        EXPECT_TRUE(box.startsWith("Cannot write \"" + file + "\": ")) << box.toStdString();
        EXPECT_TRUE(box.endsWith("\r\rError number = 0x80040006")) << box.toStdString();
    }
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(Bytes(other), before);
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_FALSE(w->IsNew);
    EXPECT_EQ(w->MixerFileName, path) << "a failed Save As keeps the window's file";
    EXPECT_EQ(w->windowTitle(), "keep.txt* - ZR4configure Wizard");

    // The disk has room again: the same Save writes the file.
    h.dialogs.Clear();
    w->cwbSaveFile->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_EQ(w->windowTitle(), "keep.txt - ZR4configure Wizard");
    EXPECT_NE(Bytes(path), before);
}

// A picture's path holding a line break would split its line: it is not written. A path that code
// page 1252 cannot keep (a folder named in Cyrillic) is saved, the file then UTF-8 with its mark,
// and reads back as the same file's name.
TEST_F(BoardWindowTest, APicturePathTheFileCannotKeepIsRefused) {
    const QString path = h.Path("pic.txt");
    QFile::copy(Fixture("board_v6.txt"), path);
    frmZR4ModuleWizard* w = OpenWindow(path);
    const QByteArray before = Bytes(path);
    // The line break is a control character, which the command generation already refuses.
    const struct {
        std::string picture;
        QString start, end;
    } cases[] = {
        {"/pics/a\nZR4 SAVE=1", "Invalide Line:  //ZR4 PICTUREA=/pics/a", "\r\rError number = 0x80040004"},
    };
    for (const auto& [picture, start, end] : cases) {
        SCOPED_TRACE(picture);
        h.dialogs.Clear();
        w->Moduleinfo.AOIPictureFile(0, picture);
        w->DataChanged();
        h.dialogs.Answer(MsgAnswer::OK);
        w->cwbSaveFile->click();
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        const QString box = h.dialogs.Messages()[0];
        EXPECT_TRUE(box.startsWith(start)) << box.toStdString();
        EXPECT_TRUE(box.endsWith(end)) << box.toStdString();
        EXPECT_EQ(Bytes(path), before);
        EXPECT_TRUE(w->UnsavedData);
    }
    h.dialogs.Clear();
    const std::string documents =
        "/home/u/\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B/p.bmp";
    w->Moduleinfo.AOIPictureFile(0, documents);
    w->DataChanged();
    w->cwbSaveFile->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_TRUE(Bytes(path).startsWith("\xEF\xBB\xBF//Connection="));
    EXPECT_TRUE(Bytes(path).contains("//ZR4 PICTUREA=" + QByteArray::fromStdString(documents) + "\r\n"));
    clsQYModuleProperties back;
    ASSERT_TRUE(ParseConnectionText(ReadConnectionFileText(path), back, [](const ZrError&) {
                    return false;
                }).complete);
    EXPECT_EQ(back.AOIPictureFile(0), documents);

    // Characters of the code page itself are kept, and a text that fits is code page 1252 again.
    h.dialogs.Clear();
    w->Moduleinfo.AOIPictureFile(0, "/pics/caf\xC3\xA9 \xE2\x82\xAC.bmp");
    w->cwbSaveFile->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_TRUE(Bytes(path).contains("//ZR4 PICTUREA=/pics/caf\xE9 \x80.bmp\r\n"));
}

// A pipe or a device chosen as a configuration file is refused at once (reading either would
// never end), and so is a file far larger than any configuration file.
TEST_F(BoardWindowTest, APipeADeviceAHugeOrAUtf16FileIsRefusedBeforeItIsRead) {
    const QString pipe = h.Path("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = h.Path("huge.txt");
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(100 << 20)); // sparse: costs no disk
    f.close();
    // A copy an editor saved as "Unicode" (UTF-16 with its mark) is no configuration file either.
    const QString unicode = h.Path("unicode.txt");
    QFile u(unicode);
    ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    u.write(QByteArray("\xFF\xFE/\0/\0C\0o\0n\0n\0e\0c\0t\0i\0o\0n\0=\0\x39\0\r\0\n\0", 34));
    u.close();
    const QString notRegular =
        "\" is not a regular file (it is a folder, a device or a pipe) and cannot be read as a configuration file. Choose another file.\r\rError number = 0x80040006";
    const struct {
        QString path, box;
    } cases[] = {
        {pipe, "\"" + pipe + notRegular},
        {"/dev/zero", "\"/dev/zero" + notRegular},
        {huge,
         "\"" + huge +
             "\" is too large for a configuration file: it holds more than 256 KB, the most a configuration file may hold. Choose another file.\r\rError number = 0x80040006"},
        {unicode,
         "The configuration file is invalid. \"" + unicode +
             "\" starts with a UTF-16 byte-order mark; the program reads text in code page 1252, or in "
             "UTF-8 after a byte-order mark.\r\rError number = 0x80040006"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(c.path).Answer(MsgAnswer::OK);
        main->mnuOpen_Click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{c.box});
        EXPECT_TRUE(main->ChildForms().isEmpty()) << "no window holds a file it did not read";
    }
}

// A refused line is shown cut to a readable length, whatever its length in the file.
TEST_F(BoardWindowTest, ARefusedLongLineShowsAShortBox) {
    const QString path = h.Path("long.txt");
    Write(path, WithLineAt(Fixture("board_v6.txt"), 30, "ZR4 NOSUCH=" + QByteArray(200000, '1')));
    h.dialogs.Answer(MsgAnswer::OK);
    frmZR4ModuleWizard* w = OpenWindow(path);
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_EQ(h.dialogs.Messages()[0],
              "Invalide Line:  ZR4 NOSUCH=" + QString(kMaxBoxLineChars - 27, '1') + QChar(0x2026));
    EXPECT_EQ(w->windowTitle(), "long.txt - ZR4configure Wizard")
        << "OK skipped the line and reading went on";
}

// A name holding a line break is refused where it is chosen; nothing is written.
TEST_F(BoardWindowTest, ASaveAsNameWithALineBreakIsRefused) {
    frmZR4ModuleWizard* w = NewWindow(0);
    w->DataChanged();
    const QString bad = h.Path("a\nb.txt");
    h.dialogs.AnswerSave(bad).Answer(MsgAnswer::OK);
    w->cwbSaveAs->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("holds a line break"));
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_TRUE(w->IsNew);
    EXPECT_TRUE(w->UnsavedData);
}

// A window without changes of its own whose file another writer changed into text it cannot read
// whole keeps what it shows, and says that it no longer is its file's: a later Save, or Yes at
// the close question, writes it back whole once the user says to save over the changed file.
TEST_F(BoardWindowTest, AWindowThatCannotReadItsRewrittenFileIsMarkedChanged) {
    const QString path = h.Path("shared.txt");
    Write(path, Bytes(Fixture("board_v6.txt")));
    frmZR4ModuleWizard* window = OpenWindow(path);
    ASSERT_FALSE(window->UnsavedData);
    const auto shown = Snapshot(window->Moduleinfo);

    Write(path, "//Connection=9\r\nnot a command line\r\n");
    FileWritten(path, nullptr);

    EXPECT_EQ(Snapshot(window->Moduleinfo), shown);
    EXPECT_TRUE(window->UnsavedData);
    EXPECT_EQ(window->windowTitle(), "shared.txt* - ZR4configure Wizard");
    EXPECT_TRUE(h.dialogs.Unexpected().isEmpty());
}

namespace {

// What a text editor leaves after changing input A's red gain in a configuration file: the whole
// file written under another name and renamed over the old one.
void EditGainOutside(const QString& path, const char* gain) {
    clsQYModuleProperties m;
    ParseConnectionText(ReadConnectionFileText(path), m, [](const ZrError&) { return true; });
    m.InputADCRGain(0, gain);
    WriteConnectionFileTo(path + ".edit", m, false);
    ASSERT_EQ(::rename(QFile::encodeName(path + ".edit").constData(), QFile::encodeName(path).constData()),
              0);
}

std::string GainInFile(const QString& path) {
    clsQYModuleProperties m;
    ParseConnectionText(ReadConnectionFileText(path), m, [](const ZrError&) { return true; });
    return m.InputADCRGain(0);
}

const QString kChanged = "changed since it was opened or saved, by another window or another program.";

QString ReadAgainQuestion(const QString& path) {
    return "The file \"" + path + "\" " + kChanged +
           "  Do you want to read it again and lose the changes in this window?  No keeps them.";
}

QString SaveOverQuestion(const QString& path) {
    return "The file \"" + path + "\" " + kChanged +
           "  Do you want to save over it?  No keeps the file as it is and the changes in this window.";
}

} // namespace

// Open Connection on a file whose window is open shows what the file holds now: a window without
// changes reads a file that changed outside again, silently, and a later Save writes what it shows
// (which is what the file holds) without a question.
TEST_F(BoardWindowTest, OpenReadsAgainAFileChangedOutsideItsWindow) {
    const QString path = h.Path("a.txt");
    WriteConnectionFileTo(path, clsQYModuleProperties(), false);
    frmZR4ModuleWizard* w = OpenWindow(path);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Moduleinfo.InputADCRGain(0), "0");

    EditGainOutside(path, "77");
    h.dialogs.AnswerOpen(path);
    main->mnuOpen_Click();
    EXPECT_EQ(main->ChildForms(), QList<QWidget*>({w}));
    EXPECT_EQ(w->Moduleinfo.InputADCRGain(0), "77");
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_EQ(w->windowTitle(), "a.txt - ZR4configure Wizard");

    // The window remembers what it read again: saving it asks nothing and keeps the 77.
    EXPECT_TRUE(w->cwbSaveFile_ValueChanged(true));
    EXPECT_EQ(GainInFile(path), "77");
    // Opened again with nothing changed, the window reads nothing and asks nothing.
    w->Moduleinfo.InputADCGGain(0, "5");
    w->DataChanged();
    h.dialogs.AnswerOpen(path);
    main->mnuOpen_Click();
    EXPECT_EQ(w->Moduleinfo.InputADCGGain(0), "5");
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_EQ(h.dialogs.Messages(), QStringList());
}

// A window that reads its changed file again takes the file's port as its first read took it, so
// that its next save does not put the old port back. A connected window keeps the port it talks
// through, and then holds another port than its file: it is marked changed.
TEST_F(BoardWindowTest, AFileReadAgainTakesItsPortUnlessTheWindowIsConnected) {
    const QString path = h.Path("a.txt");
    const auto writeNaming = [&](int port) {
        clsQYModuleProperties m;
        m.Connection(std::to_string(port));
        WriteConnectionFileTo(path, m, false);
    };
    const auto openAgain = [&] {
        h.dialogs.AnswerOpen(path);
        main->mnuOpen_Click();
    };
    writeNaming(kPortA);
    frmZR4ModuleWizard* w = OpenWindow(path);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->PortList1->Port(), kPortA);

    writeNaming(kPortB);
    openAgain();
    EXPECT_EQ(w->PortList1->Port(), kPortB);
    EXPECT_EQ(w->Moduleinfo.Connection(), std::to_string(kPortB));
    EXPECT_FALSE(w->UnsavedData);
    ASSERT_TRUE(w->cwbSaveFile_ValueChanged(true));
    EXPECT_TRUE(FileBytes(path).startsWith("//Connection=" + QByteArray::number(kPortB) + "\r\n"));

    StartBoard(kPortB, {6, 13});
    Press(w->cwbComm, {MsgAnswer::No});
    ASSERT_TRUE(PortOpen(w));
    writeNaming(kPortA);
    openAgain();
    EXPECT_EQ(w->PortList1->Port(), kPortB) << "the port it is connected through";
    EXPECT_EQ(w->Moduleinfo.Connection(), std::to_string(kPortB));
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_EQ(w->windowTitle(), "a.txt* - ZR4configure Wizard");
    EXPECT_TRUE(h.dialogs.AllAnswered());
    CloseWindows();
}

// A window with changes of its own never loses them, nor the file another program wrote, without
// the user's word: Open asks whether to read the file again, and Save whether to save over it.
// No keeps both, the window's changes and the file.
TEST_F(BoardWindowTest, AWindowWithChangesAsksBeforeItReadsOrSavesOverAChangedFile) {
    const QString path = h.Path("a.txt");
    WriteConnectionFileTo(path, clsQYModuleProperties(), false);
    frmZR4ModuleWizard* w = OpenWindow(path);
    ASSERT_TRUE(w);
    w->Moduleinfo.InputADCGGain(0, "5");
    w->DataChanged();
    EditGainOutside(path, "77");

    h.dialogs.AnswerOpen(path).Answer(MsgAnswer::No);
    main->mnuOpen_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList(ReadAgainQuestion(path)));
    EXPECT_EQ(w->Moduleinfo.InputADCRGain(0), "0");
    EXPECT_EQ(w->Moduleinfo.InputADCGGain(0), "5");
    EXPECT_TRUE(w->UnsavedData);

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::No);
    EXPECT_FALSE(w->cwbSaveFile_ValueChanged(true));
    EXPECT_EQ(h.dialogs.Messages(), QStringList(SaveOverQuestion(path))) << "no error box after No";
    EXPECT_EQ(GainInFile(path), "77");
    EXPECT_TRUE(w->UnsavedData);
    EXPECT_EQ(w->windowTitle(), "a.txt* - ZR4configure Wizard");

    // Yes saves over it; the window then knows the file as it wrote it and asks no more.
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(w->cwbSaveFile_ValueChanged(true));
    EXPECT_EQ(GainInFile(path), "0");
    EXPECT_FALSE(w->UnsavedData);
    w->DataChanged();
    EXPECT_TRUE(w->cwbSaveFile_ValueChanged(true));
    EXPECT_EQ(h.dialogs.Messages(), QStringList(SaveOverQuestion(path)));

    // Save As onto its own file asks in the same way; Yes at Open reads the file again.
    EditGainOutside(path, "78");
    w->DataChanged();
    h.dialogs.Clear();
    h.dialogs.AnswerSave(path).Answer(MsgAnswer::No);
    EXPECT_FALSE(w->cwbSaveAs_ValueChanged(true));
    EXPECT_EQ(h.dialogs.Messages(), QStringList(SaveOverQuestion(path)));
    EXPECT_EQ(GainInFile(path), "78");
    h.dialogs.Clear();
    h.dialogs.AnswerOpen(path).Answer(MsgAnswer::Yes);
    main->mnuOpen_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList(ReadAgainQuestion(path)));
    EXPECT_EQ(w->Moduleinfo.InputADCRGain(0), "78");
    EXPECT_EQ(w->Moduleinfo.InputADCGGain(0), "5") << "the window's own save, kept by the edit";
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_TRUE(h.dialogs.AllAnswered());
}

// A file changed outside into text the window cannot read whole: Open says so, and the window
// keeps what it shows, marked as not saved; saving it over the file still asks first.
TEST_F(BoardWindowTest, OpenSaysWhenAChangedFileCannotBeReadAgain) {
    const QString path = h.Path("a.txt");
    WriteConnectionFileTo(path, clsQYModuleProperties(), false);
    frmZR4ModuleWizard* w = OpenWindow(path);
    ASSERT_TRUE(w);
    const auto shown = Snapshot(w->Moduleinfo);
    Write(path, "//Connection=9\r\nnot a command line\r\n");

    h.dialogs.AnswerOpen(path).Answer(MsgAnswer::OK);
    main->mnuOpen_Click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(
        "The file \"" + path +
        "\" changed since it was opened or saved and cannot be read again.  The window keeps what it shows, "
        "marked as not saved.\n\nInvalide Line:  not a command line"))
        << h.dialogs.Messages()[0].toStdString();
    EXPECT_EQ(Snapshot(w->Moduleinfo), shown);
    EXPECT_TRUE(w->UnsavedData);

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::No);
    EXPECT_FALSE(w->cwbSaveFile_ValueChanged(true));
    EXPECT_EQ(h.dialogs.Messages(), QStringList(SaveOverQuestion(path)));
    EXPECT_EQ(Bytes(path), "//Connection=9\r\nnot a command line\r\n");
}

// A window that reads its file again takes the file's sequence style, as its first read does: a
// file without the older sequence lines that another window saved is read, and saved again, in
// the newer style.
TEST_F(BoardWindowTest, AWindowReadingItsFileAgainTakesTheFilesSequenceStyle) {
    const QString path = h.Path("a.txt");
    clsQYModuleProperties m;
    ParseConnectionText(ReadConnectionFileText(Fixture("board_v6.txt")), m,
                        [](const ZrError&) { return true; });
    WriteConnectionFileTo(path, m, true);
    frmZR4ModuleWizard* w = OpenWindow(path);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ZR4board, 1);

    WriteConnectionFileTo(path, m, false);
    const QByteArray newer = Bytes(path);
    ASSERT_FALSE(newer.contains("BLPU"));
    FileWritten(path, nullptr);
    EXPECT_EQ(w->ZR4board, 0);
    EXPECT_FALSE(w->UnsavedData);

    w->DataChanged();
    EXPECT_TRUE(w->cwbSaveFile_ValueChanged(true));
    EXPECT_EQ(Bytes(path), newer);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// A window without changes reads its file again after another writer saved it, and keeps what its
// board's probe read: the board's status is no part of the file, and the steps that follow it
// (the input adjustments the board reports as made) stay as the board says.
TEST_F(BoardWindowTest, AFileReadAgainKeepsTheBoardsStatus) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 ADJA=1 0 0 0"}); // the board's input adjustments are made
    const QString path = h.Path("board.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
    frmZR4ModuleWizard* w = OpenWindow(path);
    Press(w->cwbComm, {MsgAnswer::No});
    ASSERT_TRUE(w->cwbComm->isChecked());
    w->UnsavedData = false;
    ASSERT_EQ(w->Moduleinfo.Adjusted(0), "1");
    ASSERT_EQ(w->Moduleinfo.FWRev(0), "0D");

    clsQYModuleProperties other = w->Moduleinfo;
    other.OutputHBackPorch(0, "151");
    WriteConnectionFileTo(path, other, false);
    w->FileWrittenElsewhere(path);

    EXPECT_EQ(w->Moduleinfo.OutputHBackPorch(0), "151") << "the file was read again";
    EXPECT_EQ(w->Moduleinfo.Adjusted(0), "1");
    EXPECT_EQ(w->Moduleinfo.FWRev(0), "0D");
    EXPECT_EQ(w->cwbInputAdjustmentsA()->OffColor(), frmZR4ModuleWizard::Green()) << "adjustments made";
    CloseWindows();
}
