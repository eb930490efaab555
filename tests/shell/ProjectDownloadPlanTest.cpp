#include "ProjectTestSupport.h"

#include "base/VbCompat.h"
#include "engine/SequenceCommands.h"
#include "shell/ProjectDownload.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zr4;
using namespace zr4::test;

namespace {

class ProjectDownloadPlanTest : public ::testing::Test {
  protected:
    void SetUp() override { InitTableSlots(tableSlots); }
    QTemporaryDir dir;
    TableSlotArray tableSlots;
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Puts a file with the module's lines into a slot and reads it as a tree rebuild does.
    void Enter(int slot, const QString& name, const clsQYModuleProperties& m, bool oldStyle = false) {
        WriteConfigFile(Path(name), m, oldStyle);
        TableSlot& s = tableSlots[static_cast<std::size_t>(slot)];
        s.FileName = Path(name);
        RefreshTableSlot(s);
    }
};

} // namespace

TEST_F(ProjectDownloadPlanTest, OnlyFoundTablesAreChecked) {
    Enter(2, "two.txt", ValidTable());
    tableSlots[5].FileName = Path("gone.txt"); // not found: neither checked nor sent
    RefreshTableSlot(tableSlots[5]);
    EXPECT_NO_THROW(ValidateProjectTables(tableSlots));
    EXPECT_EQ(TablesToDownload(tableSlots), std::vector<int>{2});
}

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
        InitTableSlots(tableSlots);
        Enter(1, "good.txt", ValidTable());
        clsQYModuleProperties bad = ValidTable();
        c.spoil(bad);
        Enter(4, "bad.txt", bad);
        Enter(6, "worse.txt", bad);
        try {
            ValidateProjectTables(tableSlots);
            ADD_FAILURE() << "no error";
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), ErrDownload);
            EXPECT_EQ(e.description(),
                      "bad is not a valid ZR4 file.  Please edit, remove, or change the file.");
        }
    }
}

TEST_F(ProjectDownloadPlanTest, UnadjustedInputDoesNotStopADownload) {
    clsQYModuleProperties m = ValidTable();
    m.Adjusted(0, "0");
    Enter(0, "a.txt", m);
    EXPECT_NO_THROW(ValidateProjectTables(tableSlots));
}

TEST_F(ProjectDownloadPlanTest, OldStyleFilesAreConvertedForANewBoard) {
    clsQYModuleProperties m = ValidTable();
    SetSequenceStep(m, 0, 0, "UUTPOWER", "ON");
    SetSequenceStep(m, 2, 0, "BLPOWER", "ON");
    Enter(3, "old.txt", m, true);
    Enter(5, "new.txt", ValidTable());
    ASSERT_EQ(tableSlots[3].BoardStyle, 1);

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
    const std::vector<std::string> with = TableDownloadLines(m, false, "3.6");
    const std::vector<std::string> without = TableDownloadLines(m, false, "3.12");
    ASSERT_GE(with.size(), 3u);
    EXPECT_EQ(with[with.size() - 2], "ZR4 Apply");
    EXPECT_EQ(with.back(), "ZR4 Save");
    int osd = 0;
    for (const std::string& line : with) {
        EXPECT_NE(line.rfind("ZR4 ", 0), std::string::npos) << line;
        osd += line.rfind("ZR4 OSD", 0) == 0;
    }
    EXPECT_GT(osd, 0);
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
