/*
 * Checks the table-slot helpers against real files in a temporary folder. A test sets a slot's
 * FileName, calls RefreshTableSlot, and then reads FileFound, ReadError, TableData and BoardStyle,
 * or the node text and detail lines built from them. Other tests call the helpers that need no
 * file: SlotOfKey, MoveTableSlot on a filled array, and DropAccepted. A refresh records a missing,
 * unreadable, pipe or folder name without raising, while CheckTableFileReadable raises ZrError for
 * the same names.
 */
#include "ProjectTestSupport.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "engine/SequenceCommands.h"
#include "shell/ProjectSlots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zr4;
using namespace zr4::test;

namespace {

class ProjectSlotsTest : public ::testing::Test {
  protected:
    void SetUp() override { InitTableSlots(tableSlots); }
    QTemporaryDir dir;
    TableSlotArray tableSlots;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

// A fresh slot i has the key "a" plus i, reads as empty, takes i as its WindowIndex and owns no
// parsed table.
TEST_F(ProjectSlotsTest, NewSlotsReadEmptyAndHaveNoDetails) {
    for (int i = 0; i < kTableSlots; ++i) {
        const TableSlot& s = tableSlots[static_cast<std::size_t>(i)];
        EXPECT_EQ(TableNodeKey(i), QString("a%1").arg(i));
        EXPECT_EQ(TableNodeText(i, s), QString("Table %1: empty").arg(i));
        EXPECT_EQ(s.WindowIndex, QString::number(i));
        EXPECT_TRUE(TableDetails(s).isEmpty());
        EXPECT_FALSE(s.TableData);
    }
}

TEST_F(ProjectSlotsTest, MissingFileIsShownNotFoundWithoutDetails) {
    TableSlot& s = tableSlots[3];
    s.FileName = Path("lab.txt");
    RefreshTableSlot(s);
    EXPECT_FALSE(s.FileFound);
    // The node drops the folder and the ".txt" suffix, so ".../lab.txt" shows as "lab".
    EXPECT_EQ(TableNodeText(3, s), "Table 3: lab (File not found)");
    EXPECT_TRUE(TableDetails(s).isEmpty());
}

TEST_F(ProjectSlotsTest, FoundFileShowsItsNameResolutionAndInputKind) {
    struct Case {
        const char* source;
        QStringList details;
    };
    const Case cases[] = {
        {"ADC", {"1024x768", "Analog RGB"}}, {"DVI", {"1024x768", "TMDS"}}, {"VIDEO", {"1024x768", "Video"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        clsQYModuleProperties m = ValidTable();
        m.InputSource(0, c.source);
        WriteConfigFile(Path("lab.v1.txt"), m);
        TableSlot& s = tableSlots[1];
        s.FileName = Path("lab.v1.txt");
        RefreshTableSlot(s);
        EXPECT_TRUE(s.FileFound);
        // Only the last suffix is dropped: "lab.v1.txt" shows as "lab.v1".
        EXPECT_EQ(TableNodeText(1, s), "Table 1: lab.v1");
        EXPECT_EQ(TableDetails(s), c.details);
    }
}

TEST_F(ProjectSlotsTest, InvalidLineIsSkippedAndTheLinesAroundItAreRead) {
    // The comment line "//Connection=3" is read as the Connection setting; the third line is no
    // command, and the fourth is still applied after it.
    WriteLines(Path("t.txt"),
               {"//Connection=3", "ZR4 OSYNC=RATIO 1 2", "this is no command", "ZR4 CTRST=REMOTE"});
    TableSlot& s = tableSlots[0];
    s.FileName = Path("t.txt");
    RefreshTableSlot(s);
    ASSERT_TRUE(s.TableData);
    EXPECT_EQ(s.TableData->SyncSource(0), "RATIO");
    EXPECT_EQ(s.TableData->Connection(), "3");
    EXPECT_EQ(s.TableData->ContrastControl(0), "REMOTE");
}

TEST_F(ProjectSlotsTest, ANewFileNeverInheritsTheSettingsOfThePreviousOne) {
    WriteLines(Path("first.txt"), {"ZR4 OSYNC=RATIO 1 2"});
    WriteLines(Path("second.txt"), {"ZR4 CTRST=REMOTE"});
    TableSlot& s = tableSlots[2];
    s.FileName = Path("first.txt");
    RefreshTableSlot(s);
    ASSERT_EQ(s.TableData->SyncSource(0), "RATIO");
    s.FileName = Path("second.txt");
    RefreshTableSlot(s);
    EXPECT_EQ(s.TableData->ContrastControl(0), "REMOTE");
    // Settings the second file does not name are back at the defaults of a fresh
    // clsQYModuleProperties, not left over from first.txt.
    EXPECT_EQ(s.TableData->SyncSource(0), clsQYModuleProperties().SyncSource(0));
    EXPECT_EQ(s.TableData->OutputOutFrames(0), clsQYModuleProperties().OutputOutFrames(0));
}

TEST_F(ProjectSlotsTest, BoardStyleFollowsTheSequenceLinesOfTheLastParse) {
    clsQYModuleProperties m = ValidTable();
    SetSequenceStep(m, 0, 0, "UUTPOWER", "ON");
    // One table written in the old and in the new sequence style: the refresh sets BoardStyle 1
    // for the old file and 0 for the new one, and leaves ProgramState().OldSequencesSeen unset.
    WriteConfigFile(Path("old.txt"), m, true);
    WriteConfigFile(Path("new.txt"), m, false);
    TableSlot& s = tableSlots[4];
    s.FileName = Path("old.txt");
    RefreshTableSlot(s);
    EXPECT_EQ(s.BoardStyle, 1);
    EXPECT_FALSE(ProgramState().OldSequencesSeen);
    s.FileName = Path("new.txt");
    RefreshTableSlot(s);
    EXPECT_EQ(s.BoardStyle, 0);
}

TEST_F(ProjectSlotsTest, KeysOfTableNodes) {
    // Only "a" followed by a slot number maps to that slot; the root key, an empty key and another
    // letter give -1.
    EXPECT_EQ(SlotOfKey("a0"), 0);
    EXPECT_EQ(SlotOfKey("a7"), 7);
    EXPECT_EQ(SlotOfKey("Root"), -1);
    EXPECT_EQ(SlotOfKey(""), -1);
    EXPECT_EQ(SlotOfKey("b3"), -1);
}

TEST_F(ProjectSlotsTest, DragAndDropReordersWholeRecords) {
    struct Case {
        int from, to;
        std::array<int, 8> order; // former slot now at each position
    };
    // A move closes the gap at `from` and opens one at `to`: 1 onto 4 gives 0,2,3,4,1,5,6,7; 4
    // onto 1 gives 0,4,1,2,3,5,6,7; a slot onto itself changes nothing.
    const Case cases[] = {{1, 4, {0, 2, 3, 4, 1, 5, 6, 7}},
                          {4, 1, {0, 4, 1, 2, 3, 5, 6, 7}},
                          {3, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
                          {0, 7, {1, 2, 3, 4, 5, 6, 7, 0}},
                          {7, 0, {7, 0, 1, 2, 3, 4, 5, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " onto " << c.to);
        InitTableSlots(tableSlots);
        std::array<const clsQYModuleProperties*, 8> data{};
        for (int i = 0; i < kTableSlots; ++i) {
            auto& s = tableSlots[static_cast<std::size_t>(i)];
            s.FileName = QString("/f%1.txt").arg(i);
            s.TableData = std::make_unique<clsQYModuleProperties>();
            // Each slot owns its own object, so the pointer check below shows that TableData
            // travels with its FileName and WindowIndex.
            data[static_cast<std::size_t>(i)] = s.TableData.get();
        }
        MoveTableSlot(tableSlots, c.from, c.to);
        for (int i = 0; i < kTableSlots; ++i) {
            const auto& s = tableSlots[static_cast<std::size_t>(i)];
            const int former = c.order[static_cast<std::size_t>(i)];
            EXPECT_EQ(s.FileName, QString("/f%1.txt").arg(former));
            EXPECT_EQ(s.WindowIndex, QString::number(former));
            EXPECT_EQ(s.TableData.get(), data[static_cast<std::size_t>(former)]);
        }
    }
}

TEST_F(ProjectSlotsTest, OnlyADragFromATableNodeOntoATableNodeIsAccepted) {
    // Accepted only for a table slot dropped onto a table key, the slot's own node included;
    // kNoDragSlot, -1, the root and an empty key are refused.
    EXPECT_TRUE(DropAccepted(1, "a4"));
    EXPECT_TRUE(DropAccepted(3, "a3"));
    EXPECT_FALSE(DropAccepted(kNoDragSlot, "a4")); // the drag started on the root or a detail line
    EXPECT_FALSE(DropAccepted(1, "Root"));
    EXPECT_FALSE(DropAccepted(1, ""));
    EXPECT_FALSE(DropAccepted(-1, "a2"));
}

// A pipe or a folder under a table's name exists but cannot be read; the pipe is never opened in a
// way that waits for a writer.
TEST_F(ProjectSlotsTest, APipeOrAFolderIsUnreadableNotMissing) {
    const QString pipe = Path("pipe.txt");
    // mkfifo makes a named pipe and mkdir a folder, both under ".txt" names that a table could
    // have.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(Path("folder.txt")));
    const struct {
        QString path, node;
    } cases[] = {
        {pipe, "Table 2: pipe (cannot be read: it is not a regular file)"},
        {Path("folder.txt"), "Table 2: folder (cannot be read: it is a folder)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TableSlot& s = tableSlots[2];
        s.FileName = c.path;
        RefreshTableSlot(s);
        EXPECT_FALSE(s.FileFound);
        EXPECT_EQ(TableNodeText(2, s), c.node);
        // Both kinds share this ReadError wording, while the node text tells a folder from a pipe.
        EXPECT_TRUE(s.ReadError.contains("is not a regular file")) << s.ReadError.toStdString();
        EXPECT_TRUE(TableDetails(s).isEmpty());
        // CheckTableFileReadable raises ZrError for the same names that RefreshTableSlot only
        // records.
        EXPECT_THROW(CheckTableFileReadable(c.path), ZrError);
    }
}

TEST_F(ProjectSlotsTest, AnUnreadableFileIsNotFoundAndSaysWhy) {
    WriteLines(Path("lab.txt"), {"ZR4 OSYNC=RATIO 1 2"});
    TableSlot& s = tableSlots[2];
    s.FileName = Path("lab.txt");
    RefreshTableSlot(s);
    ASSERT_TRUE(s.FileFound);
    {
        // While denied lives, the file exists but cannot be opened; at the closing brace its
        // permissions come back.
        UnreadableFile denied(Path("lab.txt"));
        RefreshTableSlot(s); // never raises
        EXPECT_FALSE(s.FileFound);
        EXPECT_EQ(TableNodeText(2, s), "Table 2: lab (cannot be read: Permission denied)");
        EXPECT_TRUE(s.ReadError.contains("Permission denied")) << s.ReadError.toStdString();
        EXPECT_TRUE(TableDetails(s).isEmpty());
        EXPECT_THROW(CheckTableFileReadable(Path("lab.txt")), ZrError);
    }
    // Refreshing after the permissions are restored finds the file again and clears ReadError.
    RefreshTableSlot(s);
    EXPECT_TRUE(s.FileFound) << "readable again";
    EXPECT_TRUE(s.ReadError.isEmpty());
    EXPECT_EQ(TableNodeText(2, s), "Table 2: lab");
}
