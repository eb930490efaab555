#include "ProjectTestSupport.h"

#include "base/VbCompat.h"
#include "shell/ProjectFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
    struct Case {
        const char* what;
        QByteArray bytes;
        std::int64_t error; // 0 when the file is read
        ProjectReadStage reached;
        int mask;
        const char* port;
    };
    const Case cases[] = {
        {"nine lines", eightEmpty + "0\r\n", ErrDownload, ProjectReadStage::Nothing, 0, "255"},
        {"ten lines without final line end", eightEmpty + "0\r\n3", ErrDownload, ProjectReadStage::Nothing, 0,
         "255"},
        {"empty file", "", ErrDownload, ProjectReadStage::Nothing, 0, "255"},
        {"extra lines ignored", eightEmpty + "1\r\n4\r\nmore\r\nlines\r\n", 0, ProjectReadStage::Port, 1,
         "4"},
        {"LF only line ends are too few fields", "a\nb\nc\nd\ne\nf\ng\nh\n0\n3\n", ErrDownload,
         ProjectReadStage::Nothing, 0, "255"},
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
        if (c.error == ErrDownload)
            EXPECT_EQ(text, "The project file is invalid.");
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(read.OpenWindows, c.mask);
        EXPECT_EQ(read.Port, c.port);
    }
}

TEST_F(ProjectFileTest, EmptyInAnyCaseIsAnEmptySlotAndOtherTextIsKeptAsWritten) {
    WriteRaw("p.zrp",
             "Empty\r\nEMPTY\r\neMpTy\r\n/x/lab.txt \r\nempty \r\n\r\nempty\r\nempty\r\n0\r\n255\r\n");
    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(Path("p.zrp"), read, reached);
    EXPECT_EQ(read.FileNames[0], "");
    EXPECT_EQ(read.FileNames[1], "");
    EXPECT_EQ(read.FileNames[2], "");
    EXPECT_EQ(read.FileNames[3], "/x/lab.txt ");
    EXPECT_EQ(read.FileNames[4], "empty ");
    EXPECT_EQ(read.FileNames[5], ""); // an empty line names no file either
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

TEST_F(ProjectFileTest, AFailedSaveLeavesTheOldFile) {
    ProjectFileContent old;
    old.Port = "7";
    WriteProjectFile(Path("p.zrp"), old);
    const QByteArray before = FileBytes(Path("p.zrp"));

    ProjectFileContent next;
    next.FileNames[1] = QString::fromUtf8("/cfg/\xE4\xB8\xAD.txt"); // not in the code page
    try {
        WriteProjectFile(Path("p.zrp"), next);
        ADD_FAILURE() << "no error";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrDownload);
    }
    EXPECT_EQ(FileBytes(Path("p.zrp")), before);

    if (geteuid() != 0) {
        QFile::setPermissions(Path("p.zrp"), QFileDevice::ReadOwner);
        try {
            WriteProjectFile(Path("p.zrp"), ProjectFileContent());
            ADD_FAILURE() << "no error";
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_NE(e.description().find("read-only"), std::string::npos);
        }
        EXPECT_EQ(FileBytes(Path("p.zrp")), before);
        QFile::setPermissions(Path("p.zrp"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // A folder that cannot be written: the old file stays.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(WriteProjectFile(Path("p.zrp"), ProjectFileContent()), ZrError);
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(FileBytes(Path("p.zrp")), before);
    }
}
