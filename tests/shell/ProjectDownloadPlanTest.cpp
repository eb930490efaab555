/*
 * Tests the plan a project download builds from its table slots: which tables are checked and
 * sent, which invalid table the error names, how old and new power-sequence styles are reconciled
 * with the board's firmware, which lines each table sends, and the closing text with its clock and
 * path handling. The fixture's Enter writes a table file and refreshes its slot the way a tree
 * rebuild reads it. Each test then calls the planning functions directly on the slot array, so no
 * window or board is involved.
 */
#include "ProjectTestSupport.h"

#include "base/VbCompat.h"
#include "engine/SequenceCommands.h"
#include "platform/ShortPath.h"
#include "shell/ProjectDownload.h"

#include <QDir>

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

namespace {

// Each test gets fresh slots and a temporary folder for its table files; QTemporaryDir removes the
// folder when the fixture is destroyed.
class ProjectDownloadPlanTest : public ::testing::Test {
  protected:
    // Puts every slot into its initial state before any Enter or direct slot change in the test
    // body.
    void SetUp() override { InitTableSlots(tableSlots); }
    QTemporaryDir dir;
    TableSlotArray tableSlots;
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Puts a file with the module's lines into a slot and reads it as a tree rebuild does.
    void Enter(int slot, const QString& name, const clsQYModuleProperties& m, bool oldStyle = false) {
        // The file is written before the slot names it, so RefreshTableSlot reads the module's
        // lines; oldStyle writes the older sequence format that later tests detect through
        // BoardStyle 1.
        WriteConfigFile(Path(name), m, oldStyle);
        TableSlot& s = tableSlots[static_cast<std::size_t>(slot)];
        s.FileName = Path(name);
        RefreshTableSlot(s);
    }
};

} // namespace

// Slot 5 names a file that does not exist, so only slot 2 is validated and downloaded.
TEST_F(ProjectDownloadPlanTest, OnlyFoundTablesAreChecked) {
    Enter(2, "two.txt", ValidTable());
    tableSlots[5].FileName = Path("gone.txt"); // not found: neither checked nor sent
    RefreshTableSlot(tableSlots[5]);
    EXPECT_NO_THROW(ValidateProjectTables(tableSlots));
    EXPECT_EQ(TablesToDownload(tableSlots), std::vector<int>{2});
}

// The same spoiled table fills slots 4 and 6, and the error must name slot 4's file, the lower
// slot, for each of the three spoiled areas.
TEST_F(ProjectDownloadPlanTest, TheFirstInvalidTableIsNamedInTheError) {
    struct Case {
        const char* what;
        void (*spoil)(clsQYModuleProperties&);
    };
    const Case cases[] = {
        {"input", [](clsQYModuleProperties& m) { m.InputHTotal(0, "0"); }},
        {"output", [](clsQYModuleProperties& m) { m.OutputPixelClock(0, "0"); }},
        {"output content", [](clsQYModuleProperties& m) { m.AOIHSize(0, "5000"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the slots on every pass so one case's entries never carry into the next.
        InitTableSlots(tableSlots);
        Enter(1, "good.txt", ValidTable());
        clsQYModuleProperties bad = ValidTable();
        c.spoil(bad);
        Enter(4, "bad.txt", bad);
        Enter(6, "worse.txt", bad);
        try {
            ValidateProjectTables(tableSlots);
            // Reached only when validation returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const ZrError& e) {
            // The description names the file by its base name only: "bad" for Path("bad.txt"),
            // with no folder or extension.
            EXPECT_EQ(e.number(), ErrDownload);
            EXPECT_EQ(e.description(),
                      "bad is not a valid ZR4 file.  Please edit, remove, or change the file.");
        }
    }
}

// Adjusted set to "0" leaves the input unadjusted, and validation still passes.
TEST_F(ProjectDownloadPlanTest, UnadjustedInputDoesNotStopADownload) {
    clsQYModuleProperties m = ValidTable();
    m.Adjusted(0, "0");
    Enter(0, "a.txt", m);
    EXPECT_NO_THROW(ValidateProjectTables(tableSlots));
}

TEST_F(ProjectDownloadPlanTest, OldStyleFilesAreConvertedForANewBoard) {
    clsQYModuleProperties m = ValidTable();
    // Sequence 0 gets UUTPOWER and sequence 2 gets BLPOWER; conversion merges them into sequence 0
    // and adds FIELD as its third step.
    SetSequenceStep(m, 0, 0, "UUTPOWER", "ON");
    SetSequenceStep(m, 2, 0, "BLPOWER", "ON");
    Enter(3, "old.txt", m, true);
    Enter(5, "new.txt", ValidTable());
    ASSERT_EQ(tableSlots[3].BoardStyle, 1);

    // false means the board is not old, so only the old-style file in slot 3 is listed for
    // conversion, and the download goes on.
    const SequenceStyleResult r = ReconcileSequenceStyles(tableSlots, false);
    EXPECT_FALSE(r.stop);
    EXPECT_EQ(r.message,
              "The following files were created for ZR4s with firmware versions under 6.0.  The power "
              "sequences in these files will now be converted to the style supported by firmware "
              "version 6.0 and greater:\r\n-" +
                  Path("old.txt") + "\r\n");
    // Board Initialization now holds the panel and backlight power-up steps and a flat field.
    EXPECT_EQ(SequenceAction(*tableSlots[3].TableData, 0, 0), "UUTPOWER");
    EXPECT_EQ(SequenceAction(*tableSlots[3].TableData, 0, 1), "BLPOWER");
    EXPECT_EQ(SequenceAction(*tableSlots[3].TableData, 0, 2), "FIELD");
    // The file itself is not changed.
    EXPECT_TRUE(FileBytes(Path("old.txt")).contains("ZR4 BLPU="));
}

// Eight delays in sequence 0 and five in sequence 2 give thirteen steps to merge, which do not
// fit, while short.txt's single step converts.
TEST_F(ProjectDownloadPlanTest, ConversionThatDoesNotFitStopsTheDownload) {
    clsQYModuleProperties m = ValidTable();
    for (int i = 0; i < 8; ++i)
        SetSequenceStep(m, 0, i, "DELAY", "10");
    for (int i = 0; i < 5; ++i)
        SetSequenceStep(m, 2, i, "DELAY", "20");
    Enter(1, "long.txt", m, true);
    clsQYModuleProperties shortOne = ValidTable();
    SetSequenceStep(shortOne, 0, 0, "UUTPOWER", "ON");
    Enter(6, "short.txt", shortOne, true);

    // long.txt is named twice, once among the files to convert and once among those that failed;
    // any failure sets stop.
    const SequenceStyleResult r = ReconcileSequenceStyles(tableSlots, false);
    EXPECT_TRUE(r.stop);
    EXPECT_EQ(r.message,
              "The following files were created for ZR4s with firmware versions under 6.0.  The power "
              "sequences will now be converted to the style supported by firmware version 6.0 and "
              "greater:\r\n-" +
                  Path("long.txt") + "\r\n-" + Path("short.txt") +
                  "\r\n\r\nThe power sequences could not be converted for the following files, and will "
                  "have to be manually edited:\r\n-" +
                  Path("long.txt") +
                  "\r\n\r\nPlease re-edit the power sequences for these files with the ZR4 connected.  "
                  "Please refer to Kelvor online help for assistance.");
}

// true means an old board, so the new-style file in slot 2 stops the download, while the old-style
// file in slot 0 is not listed.
TEST_F(ProjectDownloadPlanTest, NewStyleFilesStopADownloadToAnOldBoard) {
    Enter(0, "old.txt", ValidTable(), true);
    Enter(2, "new.txt", ValidTable());
    ASSERT_EQ(tableSlots[0].BoardStyle, 1);
    ASSERT_EQ(tableSlots[2].BoardStyle, 0);
    const SequenceStyleResult r = ReconcileSequenceStyles(tableSlots, true);
    EXPECT_TRUE(r.stop);
    EXPECT_EQ(r.message,
              "The following files were created for ZR4s with firmware versions 6.0 or above:\r\n-" +
                  Path("new.txt") +
                  "\r\n\r\nThe power sequences in the files are not supported in this firmware. You "
                  "must re-edit the power sequences in the files with the ZR4 connected.  Please refer "
                  "to Kelvor online help for assistance.");
}

// Old files to an old board and new files to a new board both give an empty message.
TEST_F(ProjectDownloadPlanTest, MatchingStylesSayNothing) {
    Enter(0, "old.txt", ValidTable(), true);
    EXPECT_EQ(ReconcileSequenceStyles(tableSlots, true).message, "");
    InitTableSlots(tableSlots);
    Enter(0, "new.txt", ValidTable());
    const SequenceStyleResult r = ReconcileSequenceStyles(tableSlots, false);
    EXPECT_EQ(r.message, "");
    EXPECT_FALSE(r.stop);
}

TEST_F(ProjectDownloadPlanTest, TableLinesSkipCommentsAndEndWithApplyAndSave) {
    const clsQYModuleProperties m = ValidTable();
    // The two firmware strings differ in whether OSD lines are sent; every other line is the same.
    const std::vector<std::string> with = TableDownloadLines(m, false, "3.6");
    const std::vector<std::string> without = TableDownloadLines(m, false, "3.12");
    ASSERT_GE(with.size(), 3u);
    EXPECT_EQ(with[with.size() - 2], "ZR4 Apply");
    EXPECT_EQ(with.back(), "ZR4 Save");
    int osd = 0;
    for (const std::string& line : with) {
        // rfind with position 0 tests for a prefix, so every line must start with "ZR4 ".
        EXPECT_NE(line.rfind("ZR4 ", 0), std::string::npos) << line;
        osd += line.rfind("ZR4 OSD", 0) == 0;
    }
    EXPECT_GT(osd, 0);
    // Removing the OSD lines must account for the whole difference in line count between the two
    // lists.
    EXPECT_EQ(without.size() + static_cast<std::size_t>(osd), with.size());
    for (const std::string& line : without)
        EXPECT_NE(line.rfind("ZR4 OSD", 0), 0u) << line;

    // The old style sends the older sequence words.
    const std::vector<std::string> old = TableDownloadLines(m, true, "6.13");
    EXPECT_TRUE(std::any_of(old.begin(), old.end(),
                            [](const std::string& l) { return l.rfind("ZR4 BLPU=", 0) == 0; }));
    EXPECT_FALSE(std::any_of(with.begin(), with.end(),
                             [](const std::string& l) { return l.rfind("ZR4 BLPU=", 0) == 0; }));
}

// A table sent with another clock than its file sets is never covered by a success message, also
// when every table was sent; a clock that frame counts give is no change and says nothing.
TEST_F(ProjectDownloadPlanTest, ATableSentWithAnotherClockIsNamedWithBothClocks) {
    // FSYNC with in and out frame counts of 1 sets a clock those counts give, so the closing text
    // stays the plain success message.
    clsQYModuleProperties synced = ValidTable();
    synced.SyncSource(0, "FSYNC");
    synced.OutputInFrames(0, "1");
    synced.OutputOutFrames(0, "1");
    Enter(0, "kept.txt", synced);
    ASSERT_EQ(tableSlots[0].SyncClock.source, "FSYNC");
    EXPECT_EQ(DownloadClosingText(tableSlots), "Tables saved successfully!") << "the counts give the clock";

    Enter(1, "sync.txt", ValidTable());
    // The rewritten line asks for 80.9 MHz, which no frame counts give; the refresh records in
    // SyncClock.sent the clock actually sent.
    ReplaceSyncLine(Path("sync.txt"), "ZR4 OSYNC=FSYNC 80.9");
    RefreshTableSlot(tableSlots[1]);
    const std::string sent = tableSlots[1].SyncClock.sent;
    ASSERT_NE(sent, "80.9");
    EXPECT_EQ(TablesWithAnotherClock(tableSlots), std::vector<int>{1});
    EXPECT_EQ(
        DownloadClosingText(tableSlots),
        "The tables were saved, but for table 1 the board got another clock than its file sets:\r\ntable 1, " +
            Path("sync.txt") +
            ": the file sets Frame Sync with the output clock 80.9 MHz, which no frame counts of 1 to 255 give "
            "with this input and output timing; the board got the clock " +
            QString::fromStdString(sent) +
            " MHz.\r\n\r\nChoose the frame counts on the output setup page of each such table and save "
            "it, then download again.");
    // The line the table sends carries the clock the box names.
    const std::vector<std::string> lines = TableDownloadLines(*tableSlots[1].TableData, false, "6.13");
    // The sent OSYNC line carries the sent clock, matching the clock the message names.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ZR4 OSYNC=FSYNC " + sent), lines.end());
}

// A long path with blanks is named in the box by its start and its end, the file's own name whole,
// so that every line of the box keeps the reason after it.
TEST_F(ProjectDownloadPlanTest, LongPathsAreShortenedInTheirMiddle) {
    // Eight repetitions of the folder name, nested twice, make a path with blanks longer than the
    // 120-character line limit.
    const QString folder = QString("a folder with blanks ").repeated(8).trimmed();
    ASSERT_TRUE(QDir(dir.path()).mkpath(folder + "/" + folder));
    const QString name = folder + "/" + folder + "/the table.txt";
    tableSlots[3].FileName = Path(name);
    RefreshTableSlot(tableSlots[3]);
    // No file exists there, so the text has the heading, the table's "File not found" line, a
    // blank line and the closing advice: four parts split on CRLF.
    const QString text = DownloadClosingText(tableSlots);
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    EXPECT_LE(lines[1].size(), 120);
    EXPECT_TRUE(lines[1].startsWith("table 3, " + dir.path())) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("/the table.txt: File not found")) << lines[1].toStdString();

    // A path within the default limit is returned unchanged.
    EXPECT_EQ(MiddleShortenedPath("/short/a.txt"), "/short/a.txt");
    const QString longName = "/f/" + QString("n").repeated(100) + ".txt";
    // When the file name alone exceeds 20, only the ellipsis and the last 19 characters remain: 1
    // + 19 = 20.
    EXPECT_EQ(MiddleShortenedPath(longName, 20), QString(QChar(0x2026)) + longName.right(19))
        << "the name's end";
    const QString path = "/" + QString("d").repeated(100) + "/x.txt";
    // With a limit of 40 the folder is cut in its middle: the start "/ddd" and the whole "/x.txt"
    // stay, and the total is exactly 40.
    const QString shortened = MiddleShortenedPath(path, 40);
    EXPECT_EQ(shortened.size(), 40);
    EXPECT_TRUE(shortened.endsWith("/x.txt"));
    EXPECT_TRUE(shortened.startsWith("/ddd"));
}
