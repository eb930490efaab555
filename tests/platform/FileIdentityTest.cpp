#include "platform/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zr4;

namespace {

class FileIdentityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile f(Path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("//Connection=\r\n");
        }
        // A hard link is the same file under a name that no path cleaning leads to, as a bind
        // mount or a share mounted twice is.
        ASSERT_EQ(::link(QFile::encodeName(Path("a.txt")).constData(),
                         QFile::encodeName(Path("sub/hard.txt")).constData()),
                  0);
        ASSERT_TRUE(QFile::link(Path("a.txt"), Path("soft.txt")));
        ASSERT_TRUE(QFile::link(Path("sub"), Path("linked")));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(FileIdentityTest, NamesOfOneFileAreOneFileAndOthersAreNot) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"a.txt", "a.txt", true},
        {"a.txt", "sub/hard.txt", true},
        {"a.txt", "linked/hard.txt", true},
        {"a.txt", "soft.txt", true},
        {"a.txt", "sub/../a.txt", true},
        {"a.txt", "b.txt", false},
        {"a.txt", "missing.txt", false},
        {"missing.txt", "sub/../missing.txt", true},
        {"sub/new.txt", "linked/new.txt", true},
        {"missing.txt", "other.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(SameFile(Path(c.a), Path(c.b)), c.same);
        EXPECT_EQ(SameFile(Path(c.b), Path(c.a)), c.same);
    }
    EXPECT_FALSE(SameFile(QString(), QString()));
    EXPECT_FALSE(SameFile(Path("a.txt"), QString()));
}

// Once a file is replaced by another (a save renames a new file over it), the old name and a hard
// link made before are two files, as they now hold two texts.
TEST_F(FileIdentityTest, AFileReplacedUnderItsNameIsAnotherFile) {
    ASSERT_TRUE(SameFile(Path("a.txt"), Path("sub/hard.txt")));
    ASSERT_EQ(
        ::rename(QFile::encodeName(Path("b.txt")).constData(), QFile::encodeName(Path("a.txt")).constData()),
        0);
    EXPECT_FALSE(SameFile(Path("a.txt"), Path("sub/hard.txt")));
}

} // namespace
