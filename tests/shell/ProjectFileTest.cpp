#include "ProjectTestSupport.h"

#include "base/VbCompat.h"
#include "shell/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zr4;
using namespace zr4::test;

namespace {

class ProjectFileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    void WriteRaw(const QString& name, const QByteArray& bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST_F(ProjectFileTest, NewProjectWritesEightEmptySlotsNoWindowsNoPort) {
    WriteProjectFile(Path("p.zrp"), ProjectFileContent());
    EXPECT_EQ(FileBytes(Path("p.zrp")),
              QByteArray("empty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n"
                         "empty\r\n0\r\n255\r\n"));
}

TEST_F(ProjectFileTest, SlotsMaskAndPortRoundTrip) {
    ProjectFileContent c;
    c.FileNames[0] = "C:\\cfg\\a.txt";
    c.FileNames[5] = "C:\\cfg\\b.txt";
    c.OpenWindows = 33;
    c.Port = "3";
    WriteProjectFile(Path("p.zrp"), c);
    EXPECT_EQ(FileBytes(Path("p.zrp")),
              QByteArray(
                  "C:\\cfg\\a.txt\r\nempty\r\nempty\r\nempty\r\nempty\r\nC:\\cfg\\b.txt\r\nempty\r\nempty\r\n"
                  "33\r\n3\r\n"));

    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(Path("p.zrp"), read, reached);
    EXPECT_EQ(reached, ProjectReadStage::Port);
    EXPECT_EQ(read.FileNames, c.FileNames);
    EXPECT_EQ(read.OpenWindows, 33);
    EXPECT_EQ(read.Port, "3");
}

TEST_F(ProjectFileTest, PathsAreKeptInCodePage1252) {
    ProjectFileContent c;
    c.FileNames[2] = QString::fromUtf8("/home/u/caf\xC3\xA9 \xE2\x82\xAC.txt");
    WriteProjectFile(Path("p.zrp"), c);
    EXPECT_TRUE(FileBytes(Path("p.zrp")).contains("/home/u/caf\xE9 \x80.txt\r\n"));
    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(Path("p.zrp"), read, reached);
    EXPECT_EQ(read.FileNames[2], c.FileNames[2]);
}

TEST_F(ProjectFileTest, ReadingLines) {
    const QByteArray eightEmpty = "empty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n";
    const std::string linesAre =
        " A project file holds ten lines: the files of tables 0 to 7 (or \"empty\"), "
        "the open table windows and the port.";
    const std::string tooFew =
        "The project file is invalid. It holds 9 lines ended by a line break." + linesAre;
    auto emptyLine = [&](int line) {
        return "The project file is invalid. Line " + std::to_string(line) + " is empty." + linesAre;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        std::int64_t error; // 0 when the file is read
        ProjectReadStage reached;
        int mask;
        const char* port;
        std::string message = {}; // of a file refused as invalid
    };
    const Case cases[] = {
        {"nine lines", eightEmpty + "0\r\n", ErrDownload, ProjectReadStage::Nothing, 0, "255", tooFew},
        {"ten lines without final line end", eightEmpty + "0\r\n3", ErrDownload, ProjectReadStage::Nothing, 0,
         "255", tooFew},
        {"empty file", "", ErrDownload, ProjectReadStage::Nothing, 0, "255",
         "The project file is invalid. It holds 0 lines ended by a line break." + linesAre},
        {"extra lines ignored", eightEmpty + "1\r\n4\r\nmore\r\nlines\r\n", 0, ProjectReadStage::Port, 1,
         "4"},
        // A copy made on another system: its lines are the same lines.
        {"LF line ends", "a\nb\nc\nd\ne\nf\ng\nh\n5\n3\n", 0, ProjectReadStage::Port, 5, "3"},
        {"CR line ends", "a\rb\rc\rd\re\rf\rg\rh\r5\r3\r", 0, ProjectReadStage::Port, 5, "3"},
        {"mixed line ends", "a\r\nb\nc\rd\r\ne\nf\rg\r\nh\n5\r3\r\n", 0, ProjectReadStage::Port, 5, "3"},
        {"LF line ends, nine lines", "a\nb\nc\nd\ne\nf\ng\nh\n5\n3", ErrDownload, ProjectReadStage::Nothing,
         0, "255", tooFew},
        // Doubled line breaks (a copy through a tool that made each CR a line break of its own)
        // would shift every slot; the file is refused, nothing of it is taken.
        {"doubled LF", "a\n\nb\n\nc\n\nd\n\ne\n\nf\n\ng\n\nh\n\n33\n\n3\n\n", ErrDownload,
         ProjectReadStage::Nothing, 0, "255", emptyLine(2)},
        {"doubled CR", "a\r\r\nb\r\r\nc\r\r\nd\r\r\ne\r\r\nf\r\r\ng\r\r\nh\r\r\n33\r\r\n3\r\r\n", ErrDownload,
         ProjectReadStage::Nothing, 0, "255", emptyLine(2)},
        {"an empty slot line", "a\r\nb\r\nc\r\nd\r\ne\r\n\r\ng\r\nh\r\n5\r\n3\r\n", ErrDownload,
         ProjectReadStage::Nothing, 0, "255", emptyLine(6)},
        {"an empty port line", eightEmpty + "0\r\n\r\n", ErrDownload, ProjectReadStage::Nothing, 0, "255",
         emptyLine(10)},
        {"mask 256 overflows after the names", eightEmpty + "256\r\n3\r\n", ErrOverflow,
         ProjectReadStage::Names, 0, "255"},
        {"mask -1 overflows", eightEmpty + "-1\r\n3\r\n", ErrOverflow, ProjectReadStage::Names, 0, "255"},
        {"mask 2.5 rounds to even", eightEmpty + "2.5\r\n3\r\n", 0, ProjectReadStage::Port, 2, "3"},
        {"mask in hexadecimal", eightEmpty + "&H21\r\n3\r\n", 0, ProjectReadStage::Port, 33, "3"},
        {"mask text reads 0", eightEmpty + "none\r\n3\r\n", 0, ProjectReadStage::Port, 0, "3"},
        {"port COM3 reads 0", eightEmpty + "0\r\nCOM3\r\n", 0, ProjectReadStage::Port, 0, "0"},
        {"port 0 stays 0", eightEmpty + "0\r\n0\r\n", 0, ProjectReadStage::Port, 0, "0"},
        {"port with blanks", eightEmpty + "0\r\n 1 2\r\n", 0, ProjectReadStage::Port, 0, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw("p.zrp", c.bytes);
        ProjectFileContent read;
        ProjectReadStage reached = ProjectReadStage::Port;
        std::int64_t error = 0;
        std::string text;
        try {
            ReadProjectFile(Path("p.zrp"), read, reached);
        } catch (const ZrError& e) {
            error = e.number();
            text = e.description();
        }
        EXPECT_EQ(error, c.error);
        if (c.error == ErrDownload) {
            EXPECT_EQ(text, c.message);
        }
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(read.OpenWindows, c.mask);
        EXPECT_EQ(read.Port, c.port);
    }
}

TEST_F(ProjectFileTest, EmptyInAnyCaseIsAnEmptySlotAndOtherTextIsKeptAsWritten) {
    WriteRaw("p.zrp",
             "Empty\r\nEMPTY\r\neMpTy\r\n/x/lab.txt \r\nempty \r\nempty\r\nempty\r\nempty\r\n0\r\n255\r\n");
    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(Path("p.zrp"), read, reached);
    EXPECT_EQ(read.FileNames[0], "");
    EXPECT_EQ(read.FileNames[1], "");
    EXPECT_EQ(read.FileNames[2], "");
    EXPECT_EQ(read.FileNames[3], "/x/lab.txt ");
    EXPECT_EQ(read.FileNames[4], "empty ");
}

// A byte-order mark declares the file UTF-8: a path holding "é" (or any character) names its
// file. Without the mark the file is code page 1252, as the program writes it.
TEST_F(ProjectFileTest, AFileWithAByteOrderMarkIsReadAsUtf8) {
    const QString cafe = QString::fromUtf8("/home/u/caf\xC3\xA9/\xE4\xB8\xAD.txt");
    const QByteArray rest = "empty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n1\r\n3\r\n";
    for (const QByteArray& lineEnd : {QByteArray("\r\n"), QByteArray("\n")}) {
        QByteArray bytes = "\xEF\xBB\xBF" + cafe.toUtf8() + "\r\n" + rest;
        bytes.replace("\r\n", lineEnd);
        WriteRaw("p.zrp", bytes);
        ProjectFileContent read;
        ProjectReadStage reached;
        ReadProjectFile(Path("p.zrp"), read, reached);
        EXPECT_EQ(read.FileNames[0], cafe);
        EXPECT_EQ(read.OpenWindows, 1);
        EXPECT_EQ(read.Port, "3");
    }
    WriteRaw("p.zrp", "/home/u/caf\xE9.txt\r\n" + rest);
    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(Path("p.zrp"), read, reached);
    EXPECT_EQ(read.FileNames[0], QString::fromUtf8("/home/u/caf\xC3\xA9.txt"));
}

// A project read as UTF-8 after its byte-order mark is written back so, with its mark: a name that
// code page 1252 cannot hold ("łódź") saves as it was read. Without the mark the file stays code
// page 1252 byte for byte while its names fit, and becomes UTF-8 with its mark when one does not.
TEST_F(ProjectFileTest, AFileIsWrittenBackInTheFormItWasRead) {
    const QString lodz = QString::fromUtf8("/home/u/\xC5\x82\xC3\xB3"
                                           "d\xC5\xBA/t1.txt");
    const QByteArray rest = "empty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n1\r\n3\r\n";
    const QByteArray marked = "\xEF\xBB\xBF" + lodz.toUtf8() + "\r\n" + rest;
    WriteRaw("p.zrp", marked);
    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(Path("p.zrp"), read, reached);
    EXPECT_EQ(read.Form, TextForm::Utf8);
    WriteProjectFile(Path("p.zrp"), read);
    EXPECT_EQ(FileBytes(Path("p.zrp")), marked);

    WriteRaw("plain.zrp", "/home/u/caf\xE9.txt\r\n" + rest);
    ReadProjectFile(Path("plain.zrp"), read, reached);
    EXPECT_EQ(read.Form, TextForm::Ansi);
    WriteProjectFile(Path("plain.zrp"), read);
    EXPECT_EQ(FileBytes(Path("plain.zrp")), "/home/u/caf\xE9.txt\r\n" + rest);
    read.FileNames[1] = lodz;
    WriteProjectFile(Path("plain.zrp"), read);
    EXPECT_EQ(FileBytes(Path("plain.zrp")),
              "\xEF\xBB\xBF/home/u/caf\xC3\xA9.txt\r\n" + lodz.toUtf8() + "\r\n" + rest.mid(7));
}

// Every name the program accepts into a slot (a folder named in Cyrillic, a Polish file name, one
// beside a name of code page 1252) is saved in a new project and read back the same.
TEST_F(ProjectFileTest, EveryNameANewProjectTakesIsSavedAndReadBackTheSame) {
    const QStringList names = {
        QString::fromUtf8(
            "/home/u/\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B/t.txt"),
        QString::fromUtf8("\xC5\x82\xC3\xB3"
                          "d\xC5\xBA"
                          "2.txt"),
        QString::fromUtf8("/home/u/caf\xC3\xA9 \xE2\x82\xAC.txt"),
        QString::fromUtf8("/home/u/\xE4\xB8\xAD \xF0\x9F\x98\x80.txt"),
        QStringLiteral("C:\\cfg\\a.txt"),
    };
    ProjectFileContent c;
    for (int i = 0; i < names.size(); ++i)
        c.FileNames[static_cast<std::size_t>(i)] = names[i];
    c.OpenWindows = 3;
    c.Port = "4";
    WriteProjectFile(Path("new.zrp"), c);
    EXPECT_TRUE(FileBytes(Path("new.zrp")).startsWith("\xEF\xBB\xBF"));
    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(Path("new.zrp"), read, reached);
    EXPECT_EQ(reached, ProjectReadStage::Port);
    EXPECT_EQ(read.FileNames, c.FileNames);
    EXPECT_EQ(read.OpenWindows, 3);
    EXPECT_EQ(read.Port, "4");
}

TEST_F(ProjectFileTest, AFileThatIsNoTextIsInvalid) {
    const QString text =
        "/cfg/t0.txt\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n1\r\n3\r\n";
    QByteArray utf16;
    for (QChar c : text)
        utf16 += QByteArray(1, static_cast<char>(c.unicode())) + QByteArray(1, '\0');
    for (const QByteArray& bytes :
         {"\xFF\xFE" + utf16, utf16, "\xEF\xBB\xBF/caf\xE9.txt\r\n" + text.toUtf8()}) {
        WriteRaw("u16.zrp", bytes);
        ProjectFileContent read;
        ProjectReadStage reached = ProjectReadStage::Port;
        try {
            ReadProjectFile(Path("u16.zrp"), read, reached);
            ADD_FAILURE() << "read";
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), ErrDownload);
            EXPECT_EQ(e.description().rfind(
                          "The project file is invalid. \"" + Path("u16.zrp").toStdString() + "\"", 0),
                      0u)
                << e.description();
        }
        EXPECT_EQ(reached, ProjectReadStage::Nothing);
        EXPECT_EQ(read.FileNames[0], "");
    }
}

// A relative name is the project folder's file; what a project file keeps is the name it was read
// with while that still names the same file from where the project is saved, else the full path.
TEST_F(ProjectFileTest, RelativeNamesAreTheProjectFoldersFiles) {
    EXPECT_EQ(TablePathInProject("/proj/p.zrp", "t0.txt"), "/proj/t0.txt");
    EXPECT_EQ(TablePathInProject("/proj/p.zrp", "sub/t0.txt"), "/proj/sub/t0.txt");
    EXPECT_EQ(TablePathInProject("/proj/p.zrp", "/cfg/t0.txt"), "/cfg/t0.txt");
    EXPECT_EQ(TablePathInProject("/proj/p.zrp", ""), "");
    EXPECT_EQ(TableNameToStore("/proj/p.zrp", "/proj/t0.txt", "t0.txt"), "t0.txt");
    EXPECT_EQ(TableNameToStore("/proj/copy.zrp", "/proj/t0.txt", "t0.txt"), "t0.txt");
    EXPECT_EQ(TableNameToStore("/other/p.zrp", "/proj/t0.txt", "t0.txt"), "/proj/t0.txt");
    EXPECT_EQ(TableNameToStore("/proj/p.zrp", "/proj/t1.txt", "t0.txt"), "/proj/t1.txt") << "another file";
    EXPECT_EQ(TableNameToStore("/proj/p.zrp", "/proj/t0.txt", ""), "/proj/t0.txt");
}

// "proj1/../day/a.txt" is named "day/a.txt", as every box then shows it, where the two are one
// file; past a linked folder ".." goes to the link target's parent, and the name stays as it is.
TEST_F(ProjectFileTest, RelativeNamesAreCleanedWhereThatNamesTheSameFile) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("proj1"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("day"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("real/deep"));
    WriteRaw("day/a.txt", "//Connection=\r\n");
    EXPECT_EQ(TablePathInProject(Path("proj1/p.zrp"), "../day/a.txt"), Path("day/a.txt"));
    EXPECT_EQ(TablePathInProject(Path("proj1/p.zrp"), "./../day/new.txt"), Path("day/new.txt"))
        << "no file yet";

    // link -> real/deep: link/../a.txt is real/a.txt, not a.txt beside the link.
    ASSERT_TRUE(QFile::link(Path("real/deep"), Path("link")));
    WriteRaw("real/a.txt", "//Connection=\r\n");
    WriteRaw("a.txt", "//Connection=\r\n");
    EXPECT_EQ(TablePathInProject(Path("link/p.zrp"), "../a.txt"), Path("link/../a.txt"));
}

// A name of another system (a drive letter, a UNC prefix, a backslash) names no file here: it is
// never resolved against the project's folder, and a project saved anywhere keeps it as written.
// An absolute name of this system stays one of this system, backslash or not.
TEST_F(ProjectFileTest, NamesOfAnotherSystemAreKeptAsWritten) {
    for (const char* name : {"C:\\cfg\\a.txt", "c:/cfg/a.txt", "C:a.txt", "\\\\server\\share\\a.txt",
                             "sub\\t1.txt", "..\\t1.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(NamesAnotherSystemsFile(name));
        EXPECT_EQ(TablePathInProject("/proj/p.zrp", name), name);
        EXPECT_EQ(TableNameToStore("/other/p.zrp", TablePathInProject("/proj/p.zrp", name), name), name);
        EXPECT_EQ(TableNameToStore("/other/p.zrp", name, ""), name);
    }
    for (const char* name : {"/cfg/a\\b.txt", "t0.txt", "sub/t0.txt", "C.txt", "/C:/a.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(NamesAnotherSystemsFile(name));
    }
    // Even where the working folder holds a file of that very name, the name is not looked up.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WriteRaw("C:\\cfg\\a.txt", "//Connection=\r\n");
    EXPECT_TRUE(QFileInfo::exists("C:\\cfg\\a.txt"));
    EXPECT_FALSE(TableFileExists("C:\\cfg\\a.txt"));
    EXPECT_TRUE(TableFileExists(Path("C:\\cfg\\a.txt"))) << "an absolute name of this system";
    QDir::setCurrent(previous);
}

TEST_F(ProjectFileTest, NamesTakenBeforeAnOverflowStay) {
    WriteRaw("p.zrp",
             "/a.txt\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n/h.txt\r\n300\r\n3\r\n");
    ProjectFileContent read;
    ProjectReadStage reached;
    EXPECT_THROW(ReadProjectFile(Path("p.zrp"), read, reached), ZrError);
    EXPECT_EQ(reached, ProjectReadStage::Names);
    EXPECT_EQ(read.FileNames[0], "/a.txt");
    EXPECT_EQ(read.FileNames[7], "/h.txt");
}

TEST_F(ProjectFileTest, MissingFileFailsAtTheReadWithoutCreatingIt) {
    ProjectFileContent read;
    ProjectReadStage reached;
    try {
        ReadProjectFile(Path("missing.zrp"), read, reached);
        ADD_FAILURE() << "no error";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_NE(e.description().find("missing.zrp"), std::string::npos);
    }
    EXPECT_FALSE(QFile::exists(Path("missing.zrp")));
}

// A project file that another user owns and this one may not write, in a folder this user may
// write: the rename the folder allows would take the file over, so it is refused as read-only,
// in the same sentence as a file marked so. Run by root, the child takes an ordinary user's id.
TEST_F(ProjectFileTest, AFileThisUserMayNotWriteIsRefusedAsReadOnly) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to write as another user";
    WriteProjectFile(Path("p.zrp"), ProjectFileContent());
    const QByteArray before = FileBytes(Path("p.zrp"));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::WriteOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(Path("p.zrp"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadOther));
    const std::string expected = ("Cannot write \"" + Path("p.zrp") +
                                  "\": the file is read-only. Save under another name, or make the file "
                                  "writable first.")
                                     .toStdString();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        try {
            ProjectFileContent c;
            c.Port = "9";
            WriteProjectFile(Path("p.zrp"), c);
            ::_exit(3);
        } catch (const ZrError& e) {
            ::_exit(e.number() == 75 && e.description() == expected ? 0 : 4);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no other user, 3: written, 4: another refusal";
    EXPECT_EQ(FileBytes(Path("p.zrp")), before);
    EXPECT_EQ(QFileInfo(Path("p.zrp")).ownerId(), 0u);
}

TEST_F(ProjectFileTest, AFailedSaveLeavesTheOldFile) {
    ProjectFileContent old;
    old.Port = "7";
    WriteProjectFile(Path("p.zrp"), old);
    const QByteArray before = FileBytes(Path("p.zrp"));

    for (const QString& name : {QString("/cfg/a\nb.txt"), QString("/cfg/") + QChar(0xD800) + ".txt"}) {
        ProjectFileContent next;
        next.FileNames[1] = name; // a line break, a text without UTF-8
        try {
            WriteProjectFile(Path("p.zrp"), next);
            ADD_FAILURE() << "no error";
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), ErrDownload);
        }
        EXPECT_EQ(FileBytes(Path("p.zrp")), before);
    }

    // A file marked read-only is refused in the one sentence of every writer, whoever runs.
    QFile::setPermissions(Path("p.zrp"), QFileDevice::ReadOwner);
    try {
        WriteProjectFile(Path("p.zrp"), ProjectFileContent());
        ADD_FAILURE() << "no error";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.description(), ("Cannot write \"" + Path("p.zrp") +
                                    "\": the file is read-only. Save under another name, or make the file "
                                    "writable first.")
                                       .toStdString());
    }
    EXPECT_EQ(FileBytes(Path("p.zrp")), before);
    QFile::setPermissions(Path("p.zrp"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    if (geteuid() != 0) {

        // A folder that cannot be written: the old file stays.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(WriteProjectFile(Path("p.zrp"), ProjectFileContent()), ZrError);
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(FileBytes(Path("p.zrp")), before);
    }
}
