// The project window on a real main window, with real files in a temporary folder and the
// simulated board on a pseudo-terminal; every box is answered from a script.

#include "ProjectTestSupport.h"
#include "ShellFixture.h"
#include "Simulator.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/SimBoardFixture.h"

#include "WindowSystemDialogs.h"
#include "engine/SequenceCommands.h"
#include "platform/AnsiFile.h"
#include "platform/PortDirectory.h"
#include "platform/SerialPorts.h"
#include "platform/SettingsStore.h"
#include "shell/CWButton.h"
#include "shell/ConnectionFile.h"
#include "shell/PortList.h"
#include "shell/ProjectFile.h"
#include "shell/frmZR4project.h"
#include "support/DesktopKeys.h"
#include "support/FileSizeLimit.h"
#include "support/QueuedInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace zr4;
using namespace zr4::test;

namespace {

constexpr int kPort = 9;

const QString kAuto =
    "The ZR4 table mode is set to AUTO.  It will now be set to fixed mode while editing, and "
    "will be reset to AUTO upon disconnecting, if the option remains selected.";

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text + " ") {
        if (c == ' ' || c == '\t') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

std::string Joined(const std::string& text) {
    std::string out;
    for (const std::string& w : Words(text))
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The lines of a configuration file that reach a board: all but the comment and empty lines.
std::vector<std::string> BoardLinesOf(const QString& path) {
    std::vector<std::string> out;
    for (QByteArray line : FileBytes(path).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const std::string l = line.toStdString();
        if (!l.empty() && l.rfind("//", 0) != 0)
            out.push_back(l);
    }
    return out;
}

// The values of the file's line for a command word, as the board keeps them.
std::string FileValues(const QString& path, const std::string& word) {
    for (const std::string& line : BoardLinesOf(path))
        if (line.rfind("ZR4 " + word + "=", 0) == 0)
            return Joined(line.substr(word.size() + 5));
    return "(no " + word + " line)";
}

QStringList TreeTexts(const QTreeWidget* tree) {
    QStringList out;
    std::function<void(const QTreeWidgetItem*, const QString&)> walk = [&](const QTreeWidgetItem* item,
                                                                           const QString& indent) {
        out << indent + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), indent + "  ");
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), "");
    return out;
}

class ProjectWindowTest : public ShellTest {
  protected:
    PortDirectory ports{[] { return QStringList(); }};
    std::unique_ptr<zr4sim::Simulator> sim;

    void SetUp() override {
        SetPorts(&ports);
        Services().newProjectWindow = [] { return new frmZR4project; };
        Build();
    }
    void TearDown() override {
        main.reset();
        CloseAllCommPorts();
        sim.reset();
        SetPorts(nullptr);
    }

    void StartBoard(zr4sim::Firmware firmware = {6, 13}) {
        zr4sim::Options options;
        options.firmware = firmware;
        sim = std::make_unique<zr4sim::Simulator>(options);
        sim->Start();
        ASSERT_TRUE(ports.SetOverride(kPort, QString::fromStdString(sim->DevicePath())));
    }

    frmZR4project* NewProject() {
        main->mnuNewProject_Click();
        return qobject_cast<frmZR4project*>(main->ActiveForm());
    }
    frmZR4project* OpenProject(const QString& path) {
        return qobject_cast<frmZR4project*>(main->OpenProjectWindow(path));
    }

    QString WriteProject(const QString& name, const QByteArray& bytes) { return WriteFile(name, bytes); }
    QString WriteProject(const QString& name, const ProjectFileContent& content) {
        WriteProjectFile(h.Path(name), content);
        return h.Path(name);
    }
    QString Table(const QString& name, const clsQYModuleProperties& m = ValidTable(), bool oldStyle = false) {
        WriteConfigFile(h.Path(name), m, oldStyle);
        return h.Path(name);
    }

    void Connect(frmZR4project* p) {
        p->PortList1->Port(kPort);
        p->cwbComm->setChecked(true);
        ASSERT_TRUE(p->cwbComm->isChecked());
        sim->ClearTranscript();
    }

    // Presses the download button and checks the lines the board received.
    std::vector<std::string> Download(frmZR4project* p) {
        p->cwbDownload->click();
        return sim->ReceivedLines();
    }

    static void Select(frmZR4project* p, const QString& key) { p->tvProject->setCurrentItem(p->Node(key)); }

    // Drags the node `from` onto the node `to` the way the tree receives it.
    static void Drag(frmZR4project* p, const QString& from, const QString& to, QMimeData* data = nullptr) {
        Select(p, from);
        const QString key = p->tvProject_OLEStartDrag();
        std::unique_ptr<QMimeData> mime(data ? data : ProjectTree::DragData(p, key));
        const QPointF at = p->tvProject->visualItemRect(p->Node(to)).center();
        QWidget* viewport = p->tvProject->viewport();
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
    }
};

// Runs `check` on the pop-up menu that opens while `body` runs, then closes it; false when no
// menu opened.
bool WithPopup(const std::function<void(QMenu*)>& check, const std::function<void()>& body) {
    bool shown = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || shown)
            return;
        shown = true;
        check(menu);
        menu->close();
    });
    timer.start();
    body();
    return shown;
}

} // namespace

TEST_F(ProjectWindowTest, NewProjectShowsEightEmptyTables) {
    frmZR4project* p = NewProject();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->windowTitle(), "ZR4Proj1 - ZR4 Project");
    EXPECT_EQ(p->ProjectFileName(), "ZR4Proj1.zrp");
    EXPECT_TRUE(p->IsNew());
    EXPECT_EQ(TreeTexts(p->tvProject),
              QStringList({"ZR4 Tables", "  Table 0: empty", "  Table 1: empty", "  Table 2: empty",
                           "  Table 3: empty", "  Table 4: empty", "  Table 5: empty", "  Table 6: empty",
                           "  Table 7: empty"}));
    EXPECT_TRUE(p->Node("Root")->isExpanded());
    EXPECT_GE(p->Link().CommNumber(), 0);
    EXPECT_EQ(CommSlots().Tag(p->Link().CommNumber()), "used");
    EXPECT_FALSE(p->cwbDownload->isEnabled());
}

TEST_F(ProjectWindowTest, TablesShowTheirFilesAndAMissingFileIsMarked) {
    clsQYModuleProperties dvi = ValidTable();
    dvi.InputSource(0, "DVI");
    ProjectFileContent c;
    c.FileNames[1] = Table("panel.txt", dvi);
    c.FileNames[3] = h.Path("lab.txt");
    frmZR4project* p = OpenProject(WriteProject("lab.zrp", c));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->windowTitle(), "lab.zrp - ZR4 Project");
    const QStringList texts = TreeTexts(p->tvProject);
    EXPECT_EQ(texts.mid(2, 5), QStringList({"  Table 1: panel", "    1024x768", "    TMDS",
                                            "  Table 2: empty", "  Table 3: lab (File not found)"}));
    EXPECT_EQ(p->Node("a3")->childCount(), 0);

    // The pop-up menu of a missing file offers only "Enter File...".
    auto menuOf = [&](const QString& key) {
        QMap<QString, bool> enabled;
        const bool shown = WithPopup(
            [&](QMenu* menu) {
                for (QAction* a : menu->actions())
                    enabled[a->text()] = a->isEnabled();
            },
            [&] {
                const QPoint at = p->tvProject->visualItemRect(p->Node(key)).center();
                QTest::mouseClick(p->tvProject->viewport(), Qt::RightButton, {}, at);
            });
        return shown ? enabled : QMap<QString, bool>();
    };
    const QMap<QString, bool> missing = menuOf("a3");
    EXPECT_TRUE(missing.value("Enter File..."));
    EXPECT_FALSE(missing.value("Remove File", true));
    EXPECT_FALSE(missing.value("View File", true));
    const QMap<QString, bool> found = menuOf("a1");
    EXPECT_TRUE(found.value("Remove File"));
    EXPECT_TRUE(found.value("View File"));
    EXPECT_TRUE(menuOf("Root").isEmpty()) << "no menu over the root";
}

TEST_F(ProjectWindowTest, DragAndDropReordersTheTables) {
    struct Case {
        QString from, to;
        QStringList order; // the node texts afterwards
        bool changed;
    };
    const std::vector<Case> cases = {
        {"a1", "a4", {"t0", "t2", "t3", "t4", "t1", "t5", "t6", "t7"}, true},
        {"a4", "a1", {"t0", "t4", "t1", "t2", "t3", "t5", "t6", "t7"}, true},
        {"a3", "a3", {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"}, true},
        {"Root", "a4", {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"}, false},
    };
    ProjectFileContent c;
    for (int i = 0; i < 8; ++i)
        c.FileNames[static_cast<std::size_t>(i)] = Table(QString("t%1.txt").arg(i));
    const QString path = WriteProject("order.zrp", c);
    for (const Case& k : cases) {
        SCOPED_TRACE((k.from + " onto " + k.to).toStdString());
        frmZR4project* p = OpenProject(path);
        Drag(p, k.from, k.to);
        QStringList order;
        for (int i = 0; i < 8; ++i)
            order << p->Node(QString("a%1").arg(i))->text(0).section(": ", 1);
        EXPECT_EQ(order, k.order);
        EXPECT_EQ(p->UnsavedData, k.changed);
        EXPECT_EQ(p->windowTitle(), k.changed ? "order.zrp* - ZR4 Project" : "order.zrp - ZR4 Project");
        EXPECT_FALSE(p->Dragging());
        p->UnsavedData = false;
        ASSERT_TRUE(Sub(p)->close());
    }
}

TEST_F(ProjectWindowTest, AMovedTableKeepsItsWindowAndIsSavedInItsNewPlace) {
    ProjectFileContent c;
    c.FileNames[1] = Table("one.txt");
    c.OpenWindows = 2;
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    frmZR4ModuleWizard* w = p->TableWindow(1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TableNum(), 1);

    Drag(p, "a1", "a6");
    EXPECT_EQ(p->TableWindow(1), w) << "the window stays with its slot";
    EXPECT_EQ(w->TableNum(), 6);
    p->SaveFile(path);
    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(path, read, reached);
    EXPECT_EQ(read.FileNames[6], h.Path("one.txt"));
    EXPECT_EQ(read.FileNames[1], "");
    EXPECT_EQ(read.OpenWindows, 1 << 6);
}

TEST_F(ProjectWindowTest, ADropFromElsewhereMovesNothing) {
    ProjectFileContent c;
    c.FileNames[1] = Table("one.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    auto* foreign = new QMimeData;
    foreign->setText("a1");
    Drag(p, "a1", "a4", foreign);
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: one");
    EXPECT_FALSE(p->UnsavedData);

    // A drag of another project's tree is refused as well.
    frmZR4project* other = NewProject();
    Select(p, "a1");
    Drag(p, "a1", "a4", ProjectTree::DragData(other, "a1"));
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: one");
}

TEST_F(ProjectWindowTest, ProjectFileReadAndWrittenByTheWindow) {
    // Any case of "empty" is an empty slot; the mask reopens the windows of existing files.
    const QString fileA = Table("a.txt");
    const QString fileB = Table("b.txt");
    const QString path = WriteProject("p.zrp", (fileA + "\r\nEmpty\r\nEMPTY\r\nempty\r\neMpTy\r\n" + fileB +
                                                "\r\nempty\r\n" + h.Path("gone.txt") + "\r\n161\r\n0\r\n")
                                                   .toUtf8());
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->TableWindow(0));
    EXPECT_TRUE(p->TableWindow(5));
    EXPECT_FALSE(p->TableWindow(7)) << "a missing file's window is not opened";
    EXPECT_EQ(p->TableWindow(0)->TableNum(), 0);
    EXPECT_EQ(p->TableWindow(5)->TableNum(), 5);
    EXPECT_EQ(p->TableWindow(5)->WindowNumber(), "5");
    EXPECT_EQ(p->TableWindow(5)->Link().CommNumber(), p->Link().CommNumber());
    EXPECT_EQ(p->TableWindow(5)->MixerFileName, fileB);
    EXPECT_FALSE(p->UnsavedData);
    EXPECT_EQ(p->ProjectPort(), "0");

    p->SaveFile(path);
    EXPECT_EQ(FileBytes(path), (fileA + "\r\nempty\r\nempty\r\nempty\r\nempty\r\n" + fileB + "\r\nempty\r\n" +
                                h.Path("gone.txt") + "\r\n33\r\n0\r\n")
                                   .toUtf8());
}

// A window never holds a file it did not read whole: a file that could not be read at all opens
// no window, and one read only in part opens a new, unnamed window whose Save asks for a name.
// Either way the file stays byte for byte, whether it was opened from the File menu or from the
// reopen list at start-up.
TEST_F(ProjectWindowTest, AFileNotReadWholeIsNeverWrittenWithoutASaveDialog) {
    const QString table = Table("table.txt");
    QByteArray invalid = FileBytes(table);
    invalid.insert(invalid.indexOf('\n') + 1, "ZR4 NOSUCH=1\r\n");
    const QByteArray names =
        (table + "\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n").toUtf8();
    const struct Case {
        const char* what;
        QString path;
        QByteArray bytes;
        bool project;
        MsgAnswer answer; // to the box that reading shows
        QString caption;  // of the window opened, "" when none is
    } cases[] = {
        {"configuration file too large", h.Path("huge.txt"), QByteArray(300 * 1024, 'x'), false,
         MsgAnswer::OK, ""},
        {"invalid line answered Cancel", h.Path("invalid.txt"), invalid, false, MsgAnswer::Cancel,
         "ZR4Config1 - ZR4configure Wizard"},
        {"project file invalid", h.Path("short.zrp"), names + "0\r\n", true, MsgAnswer::OK, ""},
        {"project refused after its names", h.Path("mask.zrp"), names + "256\r\n9\r\n", true, MsgAnswer::OK,
         "ZR4Proj1 - ZR4 Project"},
    };
    for (const Case& c : cases) {
        for (const bool reopen : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reopen ? ", reopen list" : ", File menu"));
            WriteFile(QFileInfo(c.path).fileName(), c.bytes);
            main.reset();
            h.dialogs.Clear();
            const QString listed = c.project ? "ZR4Proj0" : "ZR4File0";
            if (reopen) {
                Settings().SetString(listed, c.path);
                h.dialogs.Answer(c.answer);
                Start();
                Settings().Delete(listed);
            } else {
                Build();
                h.dialogs.AnswerOpen(c.path).Answer(c.answer);
                c.project ? main->mnuOpenProject_Click() : main->mnuOpen_Click();
            }
            ASSERT_EQ(h.dialogs.Messages().size(), 1) << "the reason, once";
            if (c.caption.isEmpty()) {
                EXPECT_TRUE(main->ChildForms().isEmpty());
            } else {
                ASSERT_EQ(Captions(), QStringList{c.caption});
                h.dialogs.AnswerSave("");
                c.project ? main->mnuSaveProject_Click() : main->mnuSave_Click();
                ASSERT_EQ(h.dialogs.Transcript().back().kind, ScriptedDialogs::Kind::Save);
                EXPECT_EQ(QFileInfo(h.dialogs.Transcript().back().request.initialPath).fileName(),
                          c.project ? "ZR4Proj1.zrp" : "ZR4Config1.txt");
                if (auto* p = qobject_cast<frmZR4project*>(main->ActiveForm())) {
                    EXPECT_TRUE(p->IsNew());
                    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: table") << "what was read stays";
                } else {
                    auto* w = qobject_cast<frmZR4ModuleWizard*>(main->ActiveForm());
                    ASSERT_TRUE(w);
                    EXPECT_TRUE(w->IsNew);
                }
            }
            EXPECT_EQ(FileBytes(c.path), c.bytes);
        }
    }

    // A table window stands for its slot's file: when reading it stops at an invalid line, it does
    // not open; answered OK, it opens on the file.
    WriteFile("invalid.txt", invalid);
    main.reset();
    Build();
    ProjectFileContent content;
    content.FileNames[0] = h.Path("invalid.txt");
    content.OpenWindows = 1;
    const QString project = WriteProject("tables.zrp", content);
    for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::OK}) {
        h.dialogs.Clear();
        h.dialogs.Answer(answer);
        frmZR4project* p = OpenProject(project);
        ASSERT_TRUE(p);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{"Invalide Line:  ZR4 NOSUCH=1"});
        EXPECT_EQ(bool(p->TableWindow(0)), answer == MsgAnswer::OK);
        EXPECT_EQ(p->windowTitle(), "tables.zrp - ZR4 Project");
        Sub(p)->close(); // a file has one window: the next open reads it afresh
    }
    EXPECT_EQ(FileBytes(h.Path("invalid.txt")), invalid);
}

TEST_F(ProjectWindowTest, AShortProjectFileIsRefused) {
    const QString path =
        WriteProject("short.zrp", QByteArray("/a.txt\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n"
                                             "empty\r\nempty\r\n0\r\n"));
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_FALSE(OpenProject(path)) << "nothing was taken from the refused file: no window opens";
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList("The project file is invalid. It holds 9 lines ended by a line break. A project file "
                    "holds ten lines: the files of tables 0 to 7 (or \"empty\"), the open table windows "
                    "and the port.\r\rError number = 0x80040006"));
    EXPECT_TRUE(main->ChildForms().isEmpty());
}

TEST_F(ProjectWindowTest, AMaskOverflowKeepsTheNamesReadBeforeIt) {
    const QString file = Table("a.txt");
    const QString path = WriteProject(
        "big.zrp",
        (file + "\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n256\r\n3\r\n").toUtf8());
    h.dialogs.Answer(MsgAnswer::OK);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(h.dialogs.Messages(), QStringList("Overflow\r\rError number = 0x6"));
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: a");
    EXPECT_TRUE(p->IsNew()) << "a new project holding what was read, not tied to the refused file";
    EXPECT_EQ(p->windowTitle(), "ZR4Proj1 - ZR4 Project");
    EXPECT_FALSE(p->TableWindow(0));
    EXPECT_EQ(p->ProjectPort(), "255") << "the port line is not reached";
}

// The port the chooser shows is the one Connect opens, so it is the one a save keeps: also when
// the chooser preselected it, in a new project and in one whose file names no port.
TEST_F(ProjectWindowTest, ThePortAProjectShowsIsThePortItSaves) {
    StartBoard();
    const QString none = WriteProject("none.zrp", ProjectFileContent{});
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "file naming no port" : "new project");
        frmZR4project* p = opened ? OpenProject(none) : NewProject();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->PortList1->Port(), kPort);
        EXPECT_FALSE(p->UnsavedData);
        p->cwbComm->setChecked(true);
        EXPECT_TRUE(p->cwbComm->isChecked());
        const QString saved = h.Path("saved.zrp");
        p->SaveFile(saved);
        EXPECT_TRUE(FileBytes(saved).endsWith("\r\n0\r\n9\r\n")) << FileBytes(saved).toStdString();
        p->cwbComm->setChecked(false);
    }
}

TEST_F(ProjectWindowTest, PortOfTheFileIsSelectedWithoutMarkingAChange) {
    StartBoard();
    ProjectFileContent c;
    c.Port = QString::number(kPort);
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    EXPECT_EQ(p->PortList1->Port(), kPort);
    EXPECT_EQ(p->ProjectPort(), QString::number(kPort));
    EXPECT_FALSE(p->UnsavedData);
    // The first other port chosen after the load marks the project; choosing the port it holds
    // changes nothing.
    p->PortList1->Port(3);
    EXPECT_TRUE(p->UnsavedData);
    EXPECT_TRUE(p->windowTitle().contains('*')) << p->windowTitle().toStdString();
    EXPECT_EQ(p->ProjectPort(), "3");
    p->UnsavedData = false;
    p->PortList1->Port(3);
    EXPECT_FALSE(p->UnsavedData);
}

// A project keeps what it last wrote as its file's stamp: edited and saved, then edited and saved
// again, its second save asks nothing, since the file holds what the first one wrote.
TEST_F(ProjectWindowTest, AProjectSavedTwiceAsksNothingTheSecondTime) {
    StartBoard();
    const QString path = WriteProject("p.zrp", ProjectFileContent{});
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    for (const int port : {3, 4}) {
        SCOPED_TRACE(port);
        p->PortList1->Port(port);
        ASSERT_TRUE(p->UnsavedData);
        main->mnuSaveProject_Click();
        EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_FALSE(p->UnsavedData);
        EXPECT_TRUE(FileBytes(path).endsWith("\r\n" + QByteArray::number(port) + "\r\n"));
    }
}

TEST_F(ProjectWindowTest, DoubleClickEntersAFileAndRemoveEmptiesTheSlot) {
    frmZR4project* p = NewProject();
    const QString file = Table("lab.txt");
    h.dialogs.AnswerOpen(file);
    Select(p, "a2");
    p->tvProject_DblClick(p->Node("a2"));
    EXPECT_EQ(h.dialogs.Transcript().back().request.title, "Select TXT File");
    EXPECT_EQ(p->Node("a2")->text(0), "Table 2: lab");
    EXPECT_FALSE(p->Node("a2")->isExpanded());
    EXPECT_TRUE(p->UnsavedData);
    EXPECT_EQ(p->windowTitle(), "ZR4Proj1 - ZR4 Project") << "a new project keeps its caption";

    // A second double click opens the table's window; Cancel in the file dialog changes nothing.
    p->tvProject_DblClick(p->Node("a2"));
    ASSERT_TRUE(p->TableWindow(2));
    h.dialogs.AnswerOpen("");
    Select(p, "a4");
    p->InsertFile();
    EXPECT_EQ(p->Node("a4")->text(0), "Table 4: empty");

    // The table menu acts on the active window: a right click makes the project active.
    main->mdiArea()->setActiveSubWindow(Sub(p));
    Select(p, "a2");
    main->mnuRemoveFile_Click();
    EXPECT_EQ(p->Node("a2")->text(0), "Table 2: empty");
    EXPECT_FALSE(p->TableWindow(2));
}

// A table file under a folder named in Cyrillic, or with a Polish name, is entered into a new
// project and every save of the project then writes it (UTF-8 with its mark), so that it reads
// back as the same files; nothing is refused and nothing is left unsaved.
TEST_F(ProjectWindowTest, EveryFileEnterFileTakesIsSavedWithTheProject) {
    const QString documents =
        QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B");
    ASSERT_TRUE(QDir().mkpath(h.Path(documents)));
    const QString t = Table(documents + "/t.txt");
    const QString lodz = Table(QString::fromUtf8("\xC5\x82\xC3\xB3"
                                                 "d\xC5\xBA"
                                                 "2.txt"));
    frmZR4project* p = NewProject();
    h.dialogs.AnswerOpen(t).AnswerOpen(lodz);
    Select(p, "a2");
    p->InsertFile();
    Select(p, "a3");
    p->InsertFile();
    EXPECT_EQ(p->Node("a2")->text(0), "Table 2: t");
    EXPECT_EQ(p->Node("a3")->text(0), QString::fromUtf8("Table 3: \xC5\x82\xC3\xB3"
                                                        "d\xC5\xBA"
                                                        "2"));
    const QString path = h.Path("p.zrp");
    h.dialogs.AnswerSave(path);
    main->mdiArea()->setActiveSubWindow(Sub(p));
    main->mnuSaveProjectAs_Click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join("|").toStdString();
    EXPECT_FALSE(p->UnsavedData);
    EXPECT_TRUE(FileBytes(path).startsWith("\xEF\xBB\xBF"));
    ProjectFileContent read;
    ProjectReadStage reached;
    ReadProjectFile(path, read, reached);
    EXPECT_EQ(TablePathInProject(path, read.FileNames[2]), t);
    EXPECT_EQ(TablePathInProject(path, read.FileNames[3]), lodz);

    // The next save, and the exit's, write it too.
    Select(p, "a3");
    main->mnuRemoveFile_Click();
    EXPECT_TRUE(p->UnsavedData);
    main->mnuSaveProject_Click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_FALSE(p->UnsavedData);
    ReadProjectFile(path, read, reached);
    EXPECT_EQ(TablePathInProject(path, read.FileNames[2]), t);
    EXPECT_TRUE(read.FileNames[3].isEmpty());
}

TEST_F(ProjectWindowTest, RemovingAFileWhoseWindowKeepsItsChangesKeepsBoth) {
    ProjectFileContent c;
    c.FileNames[3] = Table("lab.txt");
    c.OpenWindows = 8;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(p->TableWindow(3));
    p->TableWindow(3)->UnsavedData = true;
    h.dialogs.Answer(MsgAnswer::Cancel);
    Select(p, "a3");
    p->RemoveFile();
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList("Do you want to save changes to lab (table 3 of the project \"p.zrp - ZR4 Project\")?"));
    EXPECT_TRUE(p->TableWindow(3));
    EXPECT_EQ(p->Node("a3")->text(0), "Table 3: lab");

    // Entering another file while that window keeps its changes leaves the slot and the window
    // with the first file.
    h.dialogs.AnswerOpen(Table("other.txt")).Answer(MsgAnswer::Cancel);
    p->InsertFile();
    EXPECT_EQ(p->Node("a3")->text(0), "Table 3: lab");
    EXPECT_EQ(p->TableWindow(3)->MixerFileName, h.Path("lab.txt"));
}

TEST_F(ProjectWindowTest, ClosingAsksForTheTableWindowsFirst) {
    ProjectFileContent c;
    c.FileNames[0] = Table("a.txt");
    c.FileNames[1] = Table("b.txt");
    c.OpenWindows = 3;
    StartBoard();
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    p->TableWindow(1)->UnsavedData = true;
    p->DataChanged();
    h.dialogs.Answer(MsgAnswer::Cancel);
    EXPECT_FALSE(Sub(p)->close());
    const QString tableQuestion =
        "Do you want to save changes to b (table 1 of the project \"p.zrp* - ZR4 Project\")?";
    EXPECT_EQ(h.dialogs.Messages(), QStringList(tableQuestion));
    EXPECT_FALSE(p->TableWindow(0)) << "the other table window was closed";
    EXPECT_TRUE(p->TableWindow(1));

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::No).Answer(MsgAnswer::No);
    QPointer<frmZR4project> guard(p);
    const int slot = p->Link().CommNumber();
    EXPECT_TRUE(Sub(p)->close());
    EXPECT_EQ(h.dialogs.Messages(), QStringList({tableQuestion, "Do you want to save changes to p?"}));
    // The closed project's element and port are free at once, before the window itself goes.
    ASSERT_TRUE(guard) << "the window is deleted later; the close itself gives the element back";
    EXPECT_NE(CommSlots().Tag(slot), "used");
    EXPECT_FALSE(MSComm(slot).PortOpen());
}

TEST_F(ProjectWindowTest, YesClosesOnlyWhenTheProjectWasSaved) {
    frmZR4project* p = NewProject();
    p->DataChanged();
    h.dialogs.Answer(MsgAnswer::Yes).AnswerSave("");
    EXPECT_FALSE(Sub(p)->close()) << "Save As cancelled";

    h.dialogs.Answer(MsgAnswer::Yes).AnswerSave(h.Path("saved.zrp"));
    EXPECT_TRUE(Sub(p)->close());
    EXPECT_EQ(FileBytes(h.Path("saved.zrp")).count("empty\r\n"), 8);
}

TEST_F(ProjectWindowTest, AProjectThatStaysOpenEndsTheReopenListOfThatExit) {
    // Cancel at the question, and Yes whose Save As was cancelled, both keep the program open;
    // a window closed afterwards is not put on the reopen list.
    for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Cancel ? "Cancel" : "Yes");
        frmZR4project* p = NewProject();
        p->DataChanged();
        frmZR4ModuleWizard* w = main->OpenConnectionWindow(false, WriteFile("c.txt"));
        h.dialogs.Answer(answer);
        if (answer == MsgAnswer::Yes)
            h.dialogs.AnswerSave("");
        EXPECT_FALSE(main->close());
        EXPECT_TRUE(Sub(w)->close());
        EXPECT_EQ(Settings().GetString("ZR4File0", ""), "");
        p->UnsavedData = false;
        EXPECT_TRUE(Sub(p)->close());
        h.dialogs.Clear();
    }
}

TEST_F(ProjectWindowTest, NoDuringACancelledExitIsAskedAgainAtTheNextClose) {
    frmZR4project* p = NewProject();
    p->DataChanged();
    frmZR4ModuleWizard* w = main->OpenConnectionWindow(false, WriteFile("c.txt"));
    w->UnsavedData = true;
    h.dialogs.Answer(MsgAnswer::No).Answer(MsgAnswer::Cancel);
    EXPECT_FALSE(main->close());
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList({"Do you want to save changes to ZR4Proj1?", "Do you want to save changes to c?"}));

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::No);
    EXPECT_TRUE(Sub(p)->close());
    EXPECT_EQ(h.dialogs.Messages(), QStringList("Do you want to save changes to ZR4Proj1?"));
}

TEST_F(ProjectWindowTest, ExitListsSavedProjectsAndAsksEachTableOnce) {
    ProjectFileContent c;
    c.FileNames[2] = Table("a.txt");
    c.OpenWindows = 4;
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    p->TableWindow(2)->UnsavedData = true;
    NewProject(); // never saved: not listed
    h.dialogs.Answer(MsgAnswer::No);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList("Do you want to save changes to a (table 2 of the project \"p.zrp - ZR4 Project\")?"));
    EXPECT_EQ(Settings().GetString("ZR4Proj0", ""), path);
    EXPECT_EQ(Settings().GetString("ZR4Proj1", ""), "");
}

TEST_F(ProjectWindowTest, ConnectingReadsTheBoardAndTellsTheTableWindows) {
    StartBoard();
    sim->WithBoard([](zr4sim::Board& b) {
        b.identity().configBytes = {"11", "22", "A5", "3C"};
        return 0;
    });
    ProjectFileContent c;
    c.FileNames[4] = Table("a.txt");
    c.OpenWindows = 16;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    EXPECT_EQ(p->lblFirmwareVersion->text(), "6.13");
    EXPECT_EQ(p->lblFPGARevision->text(), "3.26");
    EXPECT_TRUE(p->cwbDownload->isEnabled());
    EXPECT_FALSE(p->PortList1->isEnabled());
    EXPECT_EQ(p->cmbTable->currentText(), "0");
    EXPECT_EQ(p->ZR4board, 0);
    frmZR4ModuleWizard* w = p->TableWindow(4);
    EXPECT_TRUE(w->Connected());
    EXPECT_TRUE(w->MixerFound(0));
    EXPECT_EQ(w->Moduleinfo.FWRev(0), p->BoardStatus().FWRev(0));
    // The table window's panel shows the project's link, and its own table.
    EXPECT_TRUE(w->cwbComm->isChecked());
    EXPECT_EQ(w->cwbComm->text(), "To Disconnect");
    EXPECT_EQ(w->lblFirmwareVersion->text(), "6.13");
    EXPECT_EQ(w->lblFPGARevision->text(), "3.26");
    EXPECT_EQ(w->lblSerialNumber->text(), "42300");
    EXPECT_EQ(w->cmbTable->currentText(), "4");
    EXPECT_TRUE(w->lblFirmwareVersion->isEnabledTo(w->fraComm)) << "enabled, inside the disabled frame";
    EXPECT_FALSE(w->fraComm->isEnabled());

    // Choosing a table sends it and asks nothing.
    p->cmbTable->setCurrentIndex(3);
    p->cmbTable_Click();
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Table=3"});

    sim->ClearTranscript();
    p->cwbComm->setChecked(false);
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Table=3"});
    EXPECT_FALSE(MSComm(p->Link().CommNumber()).PortOpen());
    EXPECT_FALSE(w->Connected());
    EXPECT_FALSE(w->MixerFound(0));
    EXPECT_FALSE(w->cwbComm->isChecked());
    EXPECT_EQ(w->lblFirmwareVersion->text(), "");
    EXPECT_EQ(w->lblSerialNumber->text(), "");
    EXPECT_FALSE(w->lblSerial->isEnabledTo(w->fraComm));
    EXPECT_EQ(w->cmbTable->currentText(), "4");
    EXPECT_FALSE(p->cwbDownload->isEnabled());
    EXPECT_EQ(p->lblFirmwareVersion->text(), "");
}

// A table window's chooser shows the port it talks through, the project's, while the project is
// connected; its file keeps the port it names, and showing the other one changes nothing to save.
TEST_F(ProjectWindowTest, ATableWindowShowsTheProjectsPortAndKeepsItsOwn) {
    constexpr int kProjectPort = 10;
    StartBoard();
    ASSERT_TRUE(ports.SetOverride(kProjectPort, QString::fromStdString(sim->DevicePath())));
    clsQYModuleProperties m = ValidTable();
    m.Connection(std::to_string(kPort));
    const QString table = Table("a.txt", m);
    ASSERT_TRUE(FileBytes(table).startsWith("//Connection=9\r\n"));
    ProjectFileContent c;
    c.FileNames[4] = table;
    c.OpenWindows = 16;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    frmZR4ModuleWizard* w = p->TableWindow(4);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->PortList1->Port(), kPort);

    const auto savedKeepsItsPort = [&](const char* when) {
        EXPECT_FALSE(w->UnsavedData) << when;
        EXPECT_EQ(w->windowTitle(), "a.txt - ZR4configure Wizard") << when;
        EXPECT_EQ(w->Moduleinfo.Connection(), "9") << when;
        h.dialogs.Clear();
        EXPECT_TRUE(w->cwbSaveFile_ValueChanged(true)) << when;
        EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << when;
        EXPECT_TRUE(FileBytes(table).startsWith("//Connection=9\r\n"))
            << when << ": " << FileBytes(table).left(20).toStdString();
    };

    p->PortList1->Port(kProjectPort);
    p->cwbComm->setChecked(true);
    ASSERT_TRUE(p->cwbComm->isChecked());
    EXPECT_EQ(w->PortList1->Port(), kProjectPort);
    EXPECT_FALSE(w->PortList1->isEnabled());
    savedKeepsItsPort("connected");

    // A table window opened while the project is connected shows the project's port at once.
    ASSERT_TRUE(w->close());
    Select(p, "a4");
    p->ViewFile();
    w = p->TableWindow(4);
    ASSERT_TRUE(w && w->WindowOpen);
    EXPECT_EQ(w->PortList1->Port(), kProjectPort);
    savedKeepsItsPort("opened while connected");

    // Once the project no longer talks to the board, the window shows its own port again.
    p->cwbComm->setChecked(false);
    ASSERT_FALSE(w->Connected());
    EXPECT_EQ(w->PortList1->Port(), kPort);
    savedKeepsItsPort("disconnected");
}

TEST_F(ProjectWindowTest, BoardInAutoModeIsFixedWhileConnectedAndResetAfter) {
    StartBoard();
    sim->WithBoard([](zr4sim::Board& b) {
        b.Handle("ZR4 Table=5");
        return b.Handle("ZR4 Table=AUTO");
    });
    frmZR4project* p = NewProject();
    h.dialogs.Answer(MsgAnswer::OK);
    p->PortList1->Port(kPort);
    p->cwbComm->setChecked(true);
    EXPECT_EQ(h.dialogs.Messages(), QStringList(kAuto));
    EXPECT_TRUE(p->chkAuto->isChecked());
    EXPECT_EQ(p->cmbTable->currentText(), "5");
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=5"}));

    sim->ClearTranscript();
    p->cwbComm->setChecked(false);
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Table=AUTO"});
    EXPECT_FALSE(p->chkAuto->isChecked());
}

// Closing a connected project is a disconnect, whether the user closes it or the program exits:
// the board goes back to the project's active table (5), not left on the one a table window
// last selected (0), or back into AUTO mode when it was found so and the option stays. Nothing
// is asked or said.
TEST_F(ProjectWindowTest, ClosingAConnectedProjectEndsItsLinkAsTheButtonDoes) {
    for (const bool autoMode : {false, true}) {
        for (const bool exit : {false, true}) {
            SCOPED_TRACE(std::string(autoMode ? "AUTO mode" : "fixed table") +
                         (exit ? ", exit" : ", closed"));
            StartBoard();
            if (autoMode)
                sim->WithBoard([](zr4sim::Board& b) {
                    b.Handle("ZR4 Table=2");
                    return b.Handle("ZR4 Table=AUTO");
                });
            ProjectFileContent c;
            c.FileNames[0] = Table("t0.txt");
            c.OpenWindows = 1;
            frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
            if (autoMode)
                h.dialogs.Answer(MsgAnswer::OK);
            Connect(p);
            if (!autoMode) {
                p->cmbTable->setCurrentText("5");
                p->cmbTable_Click();
            }
            frmZR4ModuleWizard* w = p->TableWindow(0);
            ASSERT_TRUE(w);
            ASSERT_TRUE(w->Save(0)); // the table window selects its table 0 first
            ASSERT_EQ(sim->WithBoard([](zr4sim::Board& b) { return b.Table(); }), 0);
            const int slot = p->Link().CommNumber();
            sim->ClearTranscript();
            h.dialogs.Clear();

            if (exit)
                EXPECT_TRUE(main->close());
            else
                EXPECT_TRUE(Sub(p)->close());

            EXPECT_EQ(h.dialogs.Messages(), QStringList{});
            EXPECT_EQ(sim->ReceivedLines(),
                      std::vector<std::string>{autoMode ? "ZR4 Table=AUTO" : "ZR4 Table=5"});
            EXPECT_EQ(sim->WithBoard([](zr4sim::Board& b) { return b.Auto(); }), autoMode);
            if (!autoMode) {
                EXPECT_EQ(sim->WithBoard([](zr4sim::Board& b) { return b.Table(); }), 5);
            }
            EXPECT_FALSE(MSComm(slot).PortOpen());
            EXPECT_EQ(CommSlots().Tag(slot), "") << "the element went back";
            EXPECT_TRUE(main->ChildForms().isEmpty());
            main.reset();
            sim.reset();
            Build();
        }
    }
}

TEST_F(ProjectWindowTest, ConnectionProblemsAreReported) {
    frmZR4project* p = NewProject();
    p->PortList1->Port(0);
    h.dialogs.Answer(MsgAnswer::OK);
    p->cwbComm->setChecked(true);
    EXPECT_EQ(h.dialogs.Messages(), QStringList("A comm port was not selected."));
    EXPECT_FALSE(p->cwbComm->isChecked());

    // A line where no board answers: the probe gives up without its own message.
    StartBoard();
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "Status"));
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    FastClock fast;
    SetClock(&fast);
    p->PortList1->Port(kPort);
    p->cwbComm->setChecked(true);
    SetClock(nullptr);
    EXPECT_EQ(h.dialogs.Messages(), QStringList("A ZR4 board is not connected."));
    EXPECT_FALSE(p->cwbComm->isChecked());
    EXPECT_FALSE(MSComm(p->Link().CommNumber()).PortOpen());
    EXPECT_TRUE(p->PortList1->isEnabled());
    EXPECT_FALSE(BusyPointerShown());
}

// A project opened while other windows hold every serial port has none of its own: its connect
// button says so once, in words the user can act on, and the project stays disconnected.
TEST_F(ProjectWindowTest, AProjectWithoutASerialPortSaysSoOnceAndStaysDisconnected) {
    const QString box = "No serial port is free for this project: other connection and project windows hold "
                        "all 60. Save the project, close another connection or project window, then open the "
                        "project again to connect.\r\n\r\nError Number:  0x154";
    StartBoard();
    AllSlotsTaken others;
    frmZR4project* p = NewProject();
    ASSERT_EQ(p->Link().CommNumber(), -1);
    p->PortList1->Port(kPort);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        p->cwbComm->setChecked(true);
        EXPECT_EQ(h.dialogs.Messages(), QStringList(box));
        EXPECT_FALSE(p->cwbComm->isChecked());
        EXPECT_TRUE(p->PortList1->isEnabled());
        EXPECT_FALSE(p->cmbTable->isEnabled());
        EXPECT_FALSE(p->cwbDownload->isEnabled());
        EXPECT_FALSE(BusyPointerShown());
    }
    EXPECT_TRUE(sim->ReceivedLines().empty());
    p->UnsavedData = false; // the chosen port is a change of the new project
    EXPECT_TRUE(Sub(p)->close());
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
}

// A line that goes away (an adapter pulled out) leaves a project that can connect again, whenever
// it happens: during a box of the connect, or while connected.
TEST_F(ProjectWindowTest, ALostLineEndsInTheDisconnectedState) {
    ProjectFileContent c;
    c.FileNames[4] = Table("a.txt");
    c.OpenWindows = 16;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    frmZR4ModuleWizard* w = p->TableWindow(4);
    ASSERT_TRUE(w);
    auto startAutoBoard = [&] {
        StartBoard();
        sim->WithBoard([](zr4sim::Board& b) {
            b.Handle("ZR4 Table=2");
            return b.Handle("ZR4 Table=AUTO");
        });
    };
    auto expectDisconnected = [&] {
        EXPECT_FALSE(p->cwbComm->isChecked());
        EXPECT_FALSE(MSComm(p->Link().CommNumber()).PortOpen());
        EXPECT_TRUE(p->PortList1->isEnabled());
        EXPECT_FALSE(p->cmbTable->isEnabled());
        EXPECT_FALSE(p->chkAuto->isEnabled());
        EXPECT_FALSE(p->chkAuto->isChecked());
        EXPECT_FALSE(p->cwbDownload->isEnabled());
        EXPECT_EQ(p->lblFirmwareVersion->text(), "");
        EXPECT_EQ(p->lblFPGARevision->text(), "");
        EXPECT_FALSE(w->Connected());
        EXPECT_FALSE(BusyPointerShown());
    };
    const QString lost = "The connection to port 9 (";

    // Lost while the AUTO box of the connect is shown.
    startAutoBoard();
    p->PortList1->Port(kPort);
    {
        BoxWatch watch(h.dialogs, [&](const QString& text) {
            if (text == kAuto)
                sim->Stop();
        });
        h.dialogs.Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
        p->cwbComm->setChecked(true);
    }
    ASSERT_EQ(h.dialogs.Messages().size(), 2);
    EXPECT_TRUE(h.dialogs.Messages()[1].startsWith(lost)) << h.dialogs.Messages()[1].toStdString();
    EXPECT_TRUE(h.dialogs.Messages()[1].endsWith("\r\n\r\nError Number:  0x1F54"));
    expectDisconnected();

    // Lost while connected: the disconnect finds no board to put back into AUTO mode.
    startAutoBoard();
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    p->cwbComm->setChecked(true);
    ASSERT_TRUE(p->chkAuto->isChecked());
    ASSERT_TRUE(w->Connected());
    sim->Stop();
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    p->cwbComm->setChecked(false);
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(lost)) << h.dialogs.Messages()[0].toStdString();
    expectDisconnected();

    // The same project connects again once a board answers.
    StartBoard();
    h.dialogs.Clear();
    p->cwbComm->setChecked(true);
    EXPECT_EQ(h.dialogs.Messages(), QStringList());
    EXPECT_TRUE(p->cwbComm->isChecked());
    EXPECT_EQ(p->lblFirmwareVersion->text(), "6.13");
    EXPECT_TRUE(w->Connected());
}

TEST_F(ProjectWindowTest, BoardStyleIsWorkedOutAtEveryConnection) {
    StartBoard({5, 2});
    frmZR4project* p = NewProject();
    Connect(p);
    EXPECT_EQ(p->ZR4board, 1);
    p->cwbComm->setChecked(false);

    StartBoard({6, 13});
    p->PortList1->Port(kPort);
    p->cwbComm->setChecked(true);
    EXPECT_EQ(p->ZR4board, 0);
}

TEST_F(ProjectWindowTest, DownloadSendsEachTableThenReselectsTheShownTable) {
    StartBoard();
    clsQYModuleProperties second = ValidTable();
    second.OutputHTotal(0, "1688");
    second.OutputHActive(0, "1280");
    second.OutputVTotal(0, "1066");
    second.OutputVActive(0, "1024");
    second.OutputPixelClock(0, "108");
    second.InputSource(0, "DVI");
    ProjectFileContent c;
    c.FileNames[2] = Table("two.txt");
    c.FileNames[5] = Table("five.txt", second);
    c.FileNames[6] = h.Path("missing.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    main->move(200, 150);

    h.dialogs.Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    // The table whose file is missing is named, not covered by a success message.
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList(
                  "The other tables were saved, but nothing was sent to table 6:\r\ntable 6, " +
                  h.Path("missing.txt") +
                  ": File not found\r\n\r\nMake each file readable or enter it again, then download again."));
    // The "Saving Table n..." window was shown over the program, not at the desktop's corner.
    const QPoint offCentre = p->StatusWindow()->geometry().center() - main->geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();

    std::vector<std::string> expected{"ZR4 Table=2"};
    for (const std::string& l : BoardLinesOf(h.Path("two.txt")))
        expected.push_back(l);
    for (const char* l : {"ZR4 Apply", "ZR4 Save", "ZR4 Table=0", "ZR4 Table=5"})
        expected.emplace_back(l);
    for (const std::string& l : BoardLinesOf(h.Path("five.txt")))
        expected.push_back(l);
    for (const char* l : {"ZR4 Apply", "ZR4 Save", "ZR4 Table=0"})
        expected.emplace_back(l);
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(std::any_of(received.begin(), received.end(),
                            [](const std::string& l) { return l.rfind("ZR4 OSD", 0) == 0; }));

    // The board keeps both files' settings in their tables; the other tables are as they were.
    zr4sim::Board fresh;
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        fresh.Handle("ZR4 Table=" + std::to_string(t));
        for (const std::string word : {"OTIME", "OSYNC", "ICA", "SCPA"}) {
            const std::string held = sim->WithBoard([&](zr4sim::Board& b) {
                b.Handle("ZR4 Table=" + std::to_string(t));
                return b.Query(word).lines.at(0);
            });
            const std::string want = t == 2   ? FileValues(h.Path("two.txt"), word)
                                     : t == 5 ? FileValues(h.Path("five.txt"), word)
                                              : fresh.Query(word).lines.at(0);
            EXPECT_EQ(held, want) << word;
        }
    }
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(p->StatusWindow()->isVisible());
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(ProjectWindowTest, AnInvalidTableStopsTheDownloadBeforeAnythingIsSent) {
    StartBoard();
    clsQYModuleProperties bad = ValidTable();
    bad.InputHTotal(0, "0");
    ProjectFileContent c;
    c.FileNames[1] = Table("good.txt");
    c.FileNames[4] = Table("bad.txt", bad);
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_TRUE(Download(p).empty());
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList("bad is not a valid ZR4 file.  Please edit, remove, or change the file.\r\n\r\n"
                          "Error Number:  0x80040006"));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(BusyPointerShown());
}

// The window on a converted table's file holds other sequences than the board runs: the download
// that ends on its table leaves it claiming nothing.
TEST_F(ProjectWindowTest, AnOldStyleTableIsConvertedForANewBoard) {
    StartBoard({6, 13});
    clsQYModuleProperties old = ValidTable();
    SetSequenceStep(old, 0, 0, "UUTPOWER", "ON");
    SetSequenceStep(old, 2, 0, "BLPOWER", "ON");
    ProjectFileContent c;
    c.FileNames[3] = Table("old.txt", old, true);
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    // The download ends on table 3, whose window is open on the file it converts.
    p->cmbTable->setCurrentIndex(3);
    p->cmbTable_Click();
    p->ShowFile(3);
    ASSERT_TRUE(p->TableWindow(3));
    sim->ClearTranscript();
    h.dialogs.Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    EXPECT_FALSE(p->TableWindow(3)->SyncedWithBox(0)) << "the board runs the converted sequences";
    ASSERT_EQ(h.dialogs.Messages().size(), 2);
    EXPECT_EQ(
        h.dialogs.Messages()[0],
        "The following files were created for ZR4s with firmware versions under 6.0.  The power sequences in "
        "these files will now be converted to the style supported by firmware version 6.0 and greater:\r\n-" +
            h.Path("old.txt") + "\r\n");
    EXPECT_EQ(h.dialogs.Messages()[1], "Tables saved successfully!");
    EXPECT_FALSE(std::any_of(received.begin(), received.end(),
                             [](const std::string& l) { return l.rfind("ZR4 BLP", 0) == 0; }));
    const std::vector<std::string> pnpu = sim->WithBoard([](zr4sim::Board& b) {
        b.Handle("ZR4 Table=3");
        return b.Query("PNPU").lines;
    });
    // The board answers each step as it was sent: a FIELD step with its closing blank.
    EXPECT_EQ(pnpu, (std::vector<std::string>{"1 UUTPOWER ON", "2 BLPOWER ON", "3 FIELD ", "4 CLEAR"}));
    EXPECT_TRUE(FileBytes(h.Path("old.txt")).contains("ZR4 BLPU=1 BLPOWER ON")) << "the file is not changed";
}

TEST_F(ProjectWindowTest, FirmwareBelow36GetsNoOnScreenDisplayLines) {
    StartBoard({3, 12});
    ProjectFileContent c;
    c.FileNames[0] = Table("old.txt", ValidTable(), true);
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    ASSERT_EQ(p->lblFirmwareVersion->text(), "3.12");
    h.dialogs.Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    EXPECT_EQ(h.dialogs.Messages(), QStringList("Tables saved successfully!"));
    EXPECT_GT(received.size(), 5u);
    EXPECT_FALSE(std::any_of(received.begin(), received.end(),
                             [](const std::string& l) { return l.rfind("ZR4 OSD", 0) == 0; }));
}

TEST_F(ProjectWindowTest, ANewStyleTableIsNotSentToAnOldBoard) {
    StartBoard({5, 2});
    ProjectFileContent c;
    c.FileNames[2] = Table("new.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_TRUE(Download(p).empty());
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList("The following files were created for ZR4s with firmware versions 6.0 or above:\r\n-" +
                    h.Path("new.txt") +
                    "\r\n\r\nThe power sequences in the files are not supported in this firmware. You must "
                    "re-edit the power sequences in the files with the ZR4 connected.  Please refer to "
                    "Kelvor online help for assistance."));
}

TEST_F(ProjectWindowTest, CancelAtASaveQuestionEndsTheDownload) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[1] = Table("a.txt");
    c.FileNames[2] = Table("b.txt");
    c.OpenWindows = 6;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    p->TableWindow(1)->UnsavedData = true;
    p->TableWindow(2)->UnsavedData = true;
    h.dialogs.Answer(MsgAnswer::No).Answer(MsgAnswer::Cancel);
    EXPECT_TRUE(Download(p).empty());
    EXPECT_EQ(h.dialogs.Messages(), QStringList({"Do you want to save changes to " + h.Path("a.txt") +
                                                     " (only saved changes will be downloaded)?",
                                                 "Do you want to save changes to " + h.Path("b.txt") +
                                                     " (only saved changes will be downloaded)?"}));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(BusyPointerShown());
}

// The space bar held on "Save Tables to ZR4" (X's release and press pairs, the first of which
// clicked it) leaves the question whether to save a table's changes to the user: its repeats and
// its release answer no box. Cancelled, the download writes no file and sends nothing. The box is
// the real one, and the keys go, as X sends them, to the window that has the keyboard.
TEST_F(ProjectWindowTest, TheSpaceBarHeldOnSaveTablesLeavesTheSaveQuestionToTheUser) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[1] = Table("a.txt");
    c.OpenWindows = 2;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    p->TableWindow(1)->UnsavedData = true;
    const QByteArray before = FileBytes(h.Path("a.txt"));
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    p->cwbDownload->setFocus();
    ASSERT_TRUE(p->cwbDownload->hasFocus());
    sim->ClearTranscript();
    const RealDialogs boxes(h.dialogs);
    const HeldKeyBox box = HoldSpaceIntoTheBox(700000, Qt::Key_Escape);
    RunTheEventLoop();
    EXPECT_TRUE(box.text.startsWith("Do you want to save changes to ")) << box.text.toStdString();
    EXPECT_TRUE(box.openAfterTheKey);
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{});
    EXPECT_EQ(FileBytes(h.Path("a.txt")), before);
    EXPECT_TRUE(p->TableWindow(1)->UnsavedData);
}

// The same on a desktop: the keys go through the X server, which repeats the held key, and a
// window manager gives each box the keyboard when it has seen it.
class ProjectWindowDesktopTest : public ProjectWindowTest {
  protected:
    void SetUp() override {
        ZR4_REQUIRE_DESKTOP();
        ProjectWindowTest::SetUp();
    }

    // A connected project of one table, shown with the focus on "Save Tables to ZR4".
    frmZR4project* Shown() {
        StartBoard();
        ProjectFileContent c;
        c.FileNames[1] = Table("a.txt");
        c.OpenWindows = 2;
        frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
        Connect(p);
        main->show();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        p->cwbDownload->setFocus();
        EXPECT_TRUE(p->cwbDownload->hasFocus());
        return p;
    }
};

// The space bar held on "Save Tables to ZR4", also when the button clicked while the key was still
// down, leaves the question whether to save a table's changes to the user: still open once the key
// is let go, it is cancelled with Escape, and nothing is written or sent.
TEST_F(ProjectWindowDesktopTest, TheSpaceBarHeldOnSaveTablesLeavesTheSaveQuestionToTheUser) {
    frmZR4project* p = Shown();
    p->TableWindow(1)->UnsavedData = true;
    const QByteArray before = FileBytes(h.Path("a.txt"));
    sim->ClearTranscript();
    const RealDialogs boxes(h.dialogs);
    DesktopKeys keys;
    const HeldIntoBoxes seen = HoldIntoTheBoxes(keys, Qt::Key_Space, Qt::Key_Escape, [] { return true; });
    const QString question =
        "Do you want to save changes to " + h.Path("a.txt") + " (only saved changes will be downloaded)?";
    EXPECT_TRUE(seen.openedWhileHeld) << "the button clicked on the key's release alone";
    EXPECT_EQ(seen.asked, QStringList{question});
    EXPECT_EQ(seen.openAfterTheKey, QStringList{question});
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{});
    EXPECT_EQ(FileBytes(h.Path("a.txt")), before);
    EXPECT_TRUE(p->TableWindow(1)->UnsavedData);
}

// With nothing to ask, the held space bar downloads once and leaves the success box to the user:
// neither its repeats nor its release close it and download again.
TEST_F(ProjectWindowDesktopTest, TheSpaceBarHeldOnSaveTablesDownloadsOnceAndLeavesTheSuccessBox) {
    frmZR4project* p = Shown();
    h.dialogs.Answer(MsgAnswer::OK);
    const std::vector<std::string> once = Download(p); // what one download sends
    ASSERT_FALSE(once.empty());
    sim->ClearTranscript();
    const RealDialogs boxes(h.dialogs);
    DesktopKeys keys;
    const HeldIntoBoxes seen = HoldIntoTheBoxes(keys, Qt::Key_Space, Qt::Key_Escape, [] { return true; });
    EXPECT_TRUE(seen.openedWhileHeld) << "the button clicked on the key's release alone";
    EXPECT_EQ(seen.asked, QStringList{"Tables saved successfully!"});
    EXPECT_EQ(seen.openAfterTheKey, QStringList{"Tables saved successfully!"});
    EXPECT_EQ(sim->ReceivedLines(), once) << "one download";
}

TEST_F(ProjectWindowTest, ATableThatCouldNotBeSavedEndsTheDownload) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[1] = Table("a.txt");
    c.OpenWindows = 2;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    frmZR4ModuleWizard* w = p->TableWindow(1);
    ASSERT_TRUE(w);
    w->UnsavedData = true;
    w->MixerFileName = h.Path("no folder/a.txt"); // its save cannot be written
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
    EXPECT_TRUE(Download(p).empty()) << "the unsaved changes would not reach the board";
    ASSERT_EQ(h.dialogs.Messages().size(), 3);
    EXPECT_TRUE(h.dialogs.Messages()[1].startsWith("Cannot write")) << h.dialogs.Messages()[1].toStdString();
    EXPECT_EQ(h.dialogs.Messages()[2],
              "Nothing was downloaded: the changes to " + h.Path("a.txt") + " were not saved.");
    EXPECT_FALSE(h.dialogs.Messages().contains("Tables saved successfully!"));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(ProjectWindowTest, AnErrorReplyStopsTheDownloadWithTheBoardsText) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[0] = Table("a.txt");
    c.FileNames[1] = Table("b.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "OSYNC"));
    h.dialogs.Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("Unexpected Response:  "));
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("ERROR"));
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("\r\n\r\nError Number:  0x80040005"));
    EXPECT_EQ(received.back().rfind("ZR4 OSYNC=", 0), 0u) << "nothing after the refused line";
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(ProjectWindowTest, ExpansionIsKeptAcrossRebuildsAndTheRootStaysOpen) {
    ProjectFileContent c;
    c.FileNames[1] = Table("one.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    p->Node("a1")->setExpanded(true);
    p->Node("Root")->setExpanded(false);
    EXPECT_TRUE(p->Node("Root")->isExpanded());
    Drag(p, "a3", "a3"); // any drop rebuilds the tree
    EXPECT_TRUE(p->Node("a1")->isExpanded());
    p->Node("a1")->setExpanded(false);
    Drag(p, "a3", "a3");
    EXPECT_FALSE(p->Node("a1")->isExpanded());
}

TEST_F(ProjectWindowTest, ViewingAFileDeletedSinceTheLastRebuildSaysSo) {
    ProjectFileContent c;
    c.FileNames[2] = Table("gone.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(QFile::remove(h.Path("gone.txt")));
    h.dialogs.Answer(MsgAnswer::OK);
    Select(p, "a2");
    p->ViewFile();
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList(h.Path("gone.txt") + " does not exist.\r\rError number = 0x80040006"));
    EXPECT_FALSE(p->TableWindow(2));
}

TEST_F(ProjectWindowTest, ATableWindowTalksThroughTheProjectsConnection) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[4] = Table("a.txt");
    c.OpenWindows = 16;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    frmZR4ModuleWizard* w = p->TableWindow(4);
    ASSERT_TRUE(w);
    w->RefreshStepColours(0);
    ASSERT_TRUE(w->ApplyCommands(0));
    const std::vector<std::string> received = sim->ReceivedLines();
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0], "ZR4 EXT");
    EXPECT_EQ(received[1], "ZR4 Table=4");
    EXPECT_TRUE(MSComm(p->Link().CommNumber()).PortOpen());
}

TEST_F(ProjectWindowTest, ADownloadThatTimesOutStopsAfterTheTimeOutMessage) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[2] = Table("two.txt");
    c.FileNames[5] = Table("five.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "Table=5"));
    JumpClock clock;
    clock.ArmWhenReceived(*sim, "Table=5");
    SetClock(&clock);
    h.dialogs.Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    SetClock(nullptr);
    EXPECT_EQ(h.dialogs.Messages(), QStringList("COMM Timeout!\r\n\r\nError Number:  0x80040001"));
    EXPECT_EQ(received.back(), "ZR4 Table=5");
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Save"), 1);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(ProjectWindowTest, AutoOnDisconnectNeedsFirmware3) {
    StartBoard({2, 5});
    frmZR4project* p = NewProject();
    Connect(p);
    p->chkAuto->setChecked(true);
    h.dialogs.Answer(MsgAnswer::OK);
    p->cwbComm->setChecked(false);
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList("AUTO mode is only enabled in firmware version 3.0 or higher."));
    EXPECT_TRUE(sim->ReceivedLines().empty());
    EXPECT_FALSE(p->chkAuto->isChecked());
    EXPECT_FALSE(MSComm(p->Link().CommNumber()).PortOpen());
}

// A table file that exists but cannot be read is shown like a missing one, with its reason, and
// costs the other slots nothing: the tree, the menu, reordering and removing go on.
TEST_F(ProjectWindowTest, AnUnreadableTableIsShownWithItsReasonAndCanBeRemoved) {
    ProjectFileContent c;
    for (int i = 0; i < 4; ++i)
        c.FileNames[static_cast<std::size_t>(i)] = Table(QString("t%1.txt").arg(i));
    c.OpenWindows = 2; // the unreadable table's window was open
    const QString path = WriteProject("p.zrp", c);
    UnreadableFile denied(h.Path("t1.txt"));

    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << "the node says it; no box at the load";
    ASSERT_EQ(TreeTexts(p->tvProject).mid(1, 8),
              QStringList({"  Table 0: t0", "    1024x768", "    Analog RGB",
                           "  Table 1: t1 (cannot be read: Permission denied)", "  Table 2: t2",
                           "    1024x768", "    Analog RGB", "  Table 3: t3"}));
    EXPECT_EQ(p->Node("a1")->childCount(), 0);
    EXPECT_FALSE(p->TableWindow(1)) << "no window shows defaults under the file's name";

    // Its menu offers Enter File and Remove File; viewing it says why, once.
    QMap<QString, bool> enabled;
    ASSERT_TRUE(WithPopup(
        [&](QMenu* menu) {
            for (QAction* a : menu->actions())
                enabled[a->text()] = a->isEnabled();
        },
        [&] {
            QTest::mouseClick(p->tvProject->viewport(), Qt::RightButton, {},
                              p->tvProject->visualItemRect(p->Node("a1")).center());
        }));
    EXPECT_TRUE(enabled.value("Enter File..."));
    EXPECT_TRUE(enabled.value("Remove File"));
    EXPECT_FALSE(enabled.value("View File", true));
    h.dialogs.Answer(MsgAnswer::OK);
    p->tvProject_DblClick(p->Node("a1"));
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("Permission denied"))
        << h.dialogs.Messages()[0].toStdString();
    EXPECT_FALSE(p->TableWindow(1));

    // Reordering moves it like any other slot and keeps every slot after it.
    Drag(p, "a1", "a3");
    EXPECT_EQ(p->Node("a3")->text(0), "Table 3: t1 (cannot be read: Permission denied)");
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: t2");
    EXPECT_EQ(p->Node("a2")->text(0), "Table 2: t3");
    EXPECT_EQ(p->Node("a4")->text(0), "Table 4: empty");

    // Removing empties the slot.
    main->mdiArea()->setActiveSubWindow(Sub(p));
    Select(p, "a3");
    main->mnuRemoveFile_Click();
    EXPECT_EQ(p->Node("a3")->text(0), "Table 3: empty");
    EXPECT_EQ(h.dialogs.Messages().size(), 1) << "no further box";
}

// The download passes over an unreadable table as over a missing one.
TEST_F(ProjectWindowTest, TheDownloadPassesOverAnUnreadableTable) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[2] = Table("two.txt");
    c.FileNames[4] = Table("four.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Connect(p);
    UnreadableFile denied(h.Path("four.txt"));

    h.dialogs.Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    const QString box = h.dialogs.Messages()[0];
    EXPECT_EQ(
        box, "The other tables were saved, but nothing was sent to table 4:\r\ntable 4, " +
                 h.Path("four.txt") +
                 ": cannot be read: Permission denied\r\n\r\nMake each file readable or enter it again, then "
                 "download again.")
        << "no success message for a table passed over";
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Table=2"), 1);
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Table=4"), 0);
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Save"), 1);
    ASSERT_TRUE(p->Node("a4")) << "the tree was rebuilt whole";
    EXPECT_EQ(p->Node("a4")->text(0), "Table 4: four (cannot be read: Permission denied)");
}

// A table's name that is a pipe or a folder is a file that cannot be read, not a missing one: the
// tree and a double click say why (without opening the pipe, which would wait for a writer), and
// the download names it instead of passing over it under the success message.
TEST_F(ProjectWindowTest, APipeOrAFolderAsATableFileIsUnreadableNotMissing) {
    StartBoard();
    const QString pipe = h.Path("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = h.Path("folder.txt");
    ASSERT_TRUE(QDir().mkdir(folder));
    ProjectFileContent c;
    c.FileNames[1] = pipe;
    c.FileNames[2] = Table("two.txt");
    c.FileNames[3] = folder;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: pipe (cannot be read: it is not a regular file)");
    EXPECT_EQ(p->Node("a3")->text(0), "Table 3: folder (cannot be read: it is a folder)");

    const auto refused = [](const QString& path) {
        return "\"" + path +
               "\" is not a regular file (it is a folder, a device or a pipe) and cannot be read as a "
               "configuration file. Choose another file.";
    };
    for (const auto& [key, path] : {std::pair{"a1", pipe}, std::pair{"a3", folder}}) {
        SCOPED_TRACE(key);
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        p->tvProject_DblClick(p->Node(key));
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(refused(path)))
            << h.dialogs.Messages()[0].toStdString();
    }
    EXPECT_FALSE(p->TableWindow(1));
    EXPECT_FALSE(p->TableWindow(3));

    Connect(p);
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    ASSERT_EQ(h.dialogs.Messages().size(), 1) << "no success message for the tables passed over";
    const QString box = h.dialogs.Messages()[0];
    EXPECT_EQ(box,
              "The other tables were saved, but nothing was sent to tables 1 and 3:\r\ntable 1, " + pipe +
                  ": cannot be read: it is not a regular file\r\ntable 3, " + folder +
                  ": cannot be read: it is a folder\r\n\r\nMake each file readable or enter it again, then "
                  "download again.");
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Table=2"), 1);
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Save"), 1);
    EXPECT_TRUE(p->cwbComm->isChecked());
    EXPECT_TRUE(MSComm(p->Link().CommNumber()).PortOpen());
}

// The table menu acts only on the node that shows selected: a right click over empty space keeps
// that node selected, and with no node selected no menu opens.
TEST_F(ProjectWindowTest, ThePopupMenuActsOnlyOnTheVisiblySelectedNode) {
    ProjectFileContent c;
    c.FileNames[2] = Table("two.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    QWidget* viewport = p->tvProject->viewport();
    const QPoint empty(10, viewport->height() - 4);
    ASSERT_FALSE(p->tvProject->itemAt(empty)) << "the tree needs empty space below its nodes";

    QTest::mouseClick(viewport, Qt::LeftButton, {}, p->tvProject->visualItemRect(p->Node("a2")).center());
    ASSERT_TRUE(p->Node("a2")->isSelected());
    bool selectedWhileShown = false;
    EXPECT_TRUE(WithPopup([&](QMenu*) { selectedWhileShown = p->Node("a2")->isSelected(); },
                          [&] { QTest::mouseClick(viewport, Qt::RightButton, {}, empty); }));
    EXPECT_TRUE(selectedWhileShown) << "the node the menu acts on shows selected";
    EXPECT_EQ(p->tvProject->selectedItems(), QList<QTreeWidgetItem*>({p->Node("a2")}));

    // A left click over empty space keeps the selection as well.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(p->Node("a2")->isSelected());

    // The user takes the selection away (Ctrl+click): the menu has nothing to act on.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                      p->tvProject->visualItemRect(p->Node("a2")).center());
    ASSERT_FALSE(p->Node("a2")->isSelected());
    EXPECT_FALSE(WithPopup([](QMenu*) {}, [&] { QTest::mouseClick(viewport, Qt::RightButton, {}, empty); }));
    main->mdiArea()->setActiveSubWindow(Sub(p));
    main->mnuRemoveFile_Click();
    EXPECT_EQ(p->Node("a2")->text(0), "Table 2: two") << "nothing removed";
}

// A drag that passes over other tables and ends outside the tree leaves the selection on the node
// it started from.
TEST_F(ProjectWindowTest, ADragDroppedOutsideTheTreeKeepsTheSelection) {
    ProjectFileContent c;
    c.FileNames[1] = Table("one.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    Select(p, "a1");
    const QString key = p->tvProject_OLEStartDrag();
    std::unique_ptr<QMimeData> mime(ProjectTree::DragData(p, key));
    QWidget* viewport = p->tvProject->viewport();
    const QPoint over = p->tvProject->visualItemRect(p->Node("a4")).center();
    QDragEnterEvent enter(over, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(over, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_EQ(p->tvProject->currentItem(), p->Node("a4")) << "the drop target shows";
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    p->DragEnded(); // the drop happened elsewhere
    EXPECT_EQ(p->tvProject->currentItem(), p->Node("a1"));
    EXPECT_EQ(p->tvProject->selectedItems(), QList<QTreeWidgetItem*>({p->Node("a1")}));
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: one");
    EXPECT_FALSE(p->UnsavedData);
}

// A press on the selected node leaves its selection to the release, which a drag takes: after the
// drag a release over empty space must not clear the selection, and the right button's menu opens
// for the node that was selected.
TEST_F(ProjectWindowTest, AfterADragARightClickOverEmptySpaceActsOnTheSelectedNode) {
    ProjectFileContent c;
    c.FileNames[2] = Table("two.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    QWidget* viewport = p->tvProject->viewport();
    const QPoint empty(10, viewport->height() - 4);
    ASSERT_FALSE(p->tvProject->itemAt(empty)) << "the tree needs empty space below its nodes";
    const QPoint node = p->tvProject->visualItemRect(p->Node("a2")).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, node);
    ASSERT_TRUE(p->Node("a2")->isSelected());

    // The user drags the selected node out of the tree and lets go elsewhere: the drag takes the
    // release, which the tree never sees.
    QTest::mousePress(viewport, Qt::LeftButton, {}, node);
    const int far = 3 * QApplication::startDragDistance();
    QTest::mouseMove(viewport, node + QPoint(0, far / 3));
    QTest::mouseMove(viewport, node + QPoint(0, far));
    EXPECT_EQ(p->tvProject->findChildren<QDrag*>().size(), 1) << "the drag started";
    QTest::mouseRelease(main.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(p->Dragging());
    ASSERT_TRUE(p->Node("a2")->isSelected());

    bool selectedWhileShown = false;
    EXPECT_TRUE(WithPopup([&](QMenu*) { selectedWhileShown = p->Node("a2")->isSelected(); },
                          [&] { QTest::mouseClick(viewport, Qt::RightButton, {}, empty); }));
    EXPECT_TRUE(selectedWhileShown);
    EXPECT_EQ(p->tvProject->selectedItems(), QList<QTreeWidgetItem*>({p->Node("a2")}));
    EXPECT_FALSE(p->UnsavedData);
}

// A table node dragged out of the tree carries no text: dropped on a text field of another window
// (a connection window's alias), it types nothing there and changes nothing.
TEST_F(ProjectWindowTest, ANodeDraggedOntoATextFieldTypesNothing) {
    ProjectFileContent c;
    c.FileNames[2] = Table("two.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    main->mnuNewConnection_Click();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    ASSERT_TRUE(w);
    w->UnsavedData = false;
    const QString alias = w->txtModName->text();
    Select(p, "a2");
    std::unique_ptr<QMimeData> mime(ProjectTree::DragData(p, p->tvProject_OLEStartDrag()));
    EXPECT_FALSE(mime->hasText());
    QLineEdit* field = w->txtModName;
    const QPoint at = field->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "the field takes no such drop";
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);
    p->DragEnded();
    EXPECT_EQ(field->text(), alias);
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_EQ(p->tvProject->selectedItems(), QList<QTreeWidgetItem*>({p->Node("a2")}));
}

// Enter File over a table whose window is open closes that window and opens one on the new file;
// the new one must end up active, not some other child that the closing handed the focus to.
// The window system decides the focus: this one runs under X11 too (xvfb), where it showed.
class ProjectWindowActivationTest : public ProjectWindowTest {};

namespace {

// The file dialog as the user meets it: a modal window of its own, which takes the activation
// from the main window until it closes; it answers with the scripted path once it is active. There
// is no window manager under xvfb, so it also does what one does when the dialog has gone.
class ModalFileDialog : public BoxWatch {
  public:
    ModalFileDialog(ScriptedDialogs& script, QWidget* owner)
        : BoxWatch(script, [](const QString&) {}), script_(script), owner_(owner) {}
    QString GetOpenFileName(const FileDialogRequest& request) override {
        QDialog dialog(owner_);
        dialog.setWindowTitle(request.title);
        dialog.resize(300, 200);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dialog.isActiveWindow())
                dialog.accept();
        });
        poll.start(10);
        dialog.exec();
        // The window manager gives the activation back to the main window a little later, once
        // the program has gone on with the chosen file.
        QTimer::singleShot(0, owner_, [owner = owner_] { owner->activateWindow(); });
        return script_.GetOpenFileName(request);
    }

  private:
    ScriptedDialogs& script_;
    QWidget* owner_;
};

} // namespace

TEST_F(ProjectWindowActivationTest, EnterFileOverAnOpenTableActivatesTheNewTableWindow) {
    main->resize(1000, 760);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    frmZR4ModuleWizard* unrelated = main->OpenConnectionWindow(true, "ZR4Config1.txt");
    ProjectFileContent c;
    c.FileNames[2] = Table("old.txt");
    c.OpenWindows = 1 << 2;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    QPointer<frmZR4ModuleWizard> old = p->TableWindow(2);
    ASSERT_TRUE(old);
    QPointer<QMdiSubWindow> oldSub = Sub(old);
    // The user worked in the old table window, then chooses Enter File in the project's tree.
    main->mdiArea()->setActiveSubWindow(Sub(old));
    main->mdiArea()->setActiveSubWindow(Sub(p));
    p->tvProject->setFocus();
    Select(p, "a2");
    QCoreApplication::processEvents();

    ModalFileDialog dialogs(h.dialogs, main.get());
    h.dialogs.AnswerOpen(Table("new.txt"));
    main->mnuEnterFile_Click();
    frmZR4ModuleWizard* fresh = p->TableWindow(2);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->MixerFileName, h.Path("new.txt"));
    // Let the window system have its say: the main window is active again and the old table
    // window is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return oldSub.isNull() && main->isActiveWindow(); }, 5000));
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), Sub(fresh));
    EXPECT_EQ(main->ActiveForm(), fresh);
    EXPECT_NE(main->ActiveForm(), unrelated);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

namespace {

// Activation and focus after a dialog closes are the window system's: the offscreen platform
// shows neither.
bool OnAWindowSystem() {
    return QGuiApplication::platformName() != "offscreen";
}

// Waits until the main window is the active window again and no dialog is open: the window system
// has handed the focus back.
bool BackInMainWindow(QWidget* main) {
    const bool back = QTest::qWaitFor(
        [&] {
            return main->isActiveWindow() && !QApplication::activeModalWidget() &&
                   !QApplication::activePopupWidget();
        },
        5000);
    QCoreApplication::processEvents();
    return back;
}

// Chooses the entry of the Window menu that names `caption`, by keys, as a user does.
void ChooseInWindowMenu(mdiZR4Setup* main, const QString& caption) {
    QTest::keyClick(main, Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_EQ(menu, main->mnuWindow);
    // An entry reads "&<n> <caption>", a table window's with its table and project after it.
    for (QAction* a : main->mnuWindow->actions())
        if (const QString name = a->text().section(' ', 1);
            a->text().size() > 1 && a->text()[1].isDigit() &&
            (name == caption || name.startsWith(caption + " (table "))) {
            QTest::keyClick(menu, Qt::Key(Qt::Key_0 + a->text()[1].digitValue()));
            return;
        }
    ADD_FAILURE() << "no Window menu entry for " << caption.toStdString();
    QTest::keyClick(menu, Qt::Key_Escape);
}

// Ctrl+S as the user presses it, where the focus is.
void PressCtrlS() {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

} // namespace

// The window that comes forward is the one the user sees, and the one their keys act on: after a
// real file dialog has closed and the window system has given the main window its activation and
// focus back, the window File > Open Connection brought forward is still the active one, holds
// the focus, and Ctrl+S saves it. Reached after a click into another window, after the user
// chose a window in the Window menu, for a table window whose top controls are disabled, and in
// a cascade.
TEST_F(ProjectWindowActivationTest, TheWindowOpenBringsForwardKeepsTheFocusAfterTheDialogCloses) {
    if (!OnAWindowSystem())
        GTEST_SKIP() << "the window system decides the focus: run on X (shell_tests_x11)";
    main->resize(1000, 760);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    frmZR4ModuleWizard* alone = main->OpenConnectionWindow(false, Table("alone.txt"));
    frmZR4ModuleWizard* other = main->OpenConnectionWindow(false, Table("other.txt"));
    ProjectFileContent c;
    c.FileNames[0] = Table("t0.txt");
    c.OpenWindows = 1;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(alone && other && p && p->TableWindow(0));
    frmZR4ModuleWizard* table = p->TableWindow(0);
    // The user worked in the alias box of the stand-alone window once.
    QTest::mouseClick(alone->txtModName, Qt::LeftButton);
    ASSERT_TRUE(BackInMainWindow(main.get()));
    ASSERT_EQ(QApplication::focusWidget(), alone->txtModName);

    struct Case {
        const char* what;
        QWidget* target;
        bool cascade = false;
        bool viaWindowMenu = false; // the user chose the target in the Window menu, then cancelled an Open
        bool minimised = false;
    };
    const Case cases[] = {
        {"a stand-alone window, after a click into another window", alone},
        {"a table window, after a click into another window", table},
        {"a project, after a click into another window", p},
        {"a stand-alone window in a cascade", alone, true},
        {"a table window in a cascade", table, true},
        {"a project in a cascade", p, true},
        {"a table window chosen in the Window menu", table, false, true},
        {"a stand-alone window chosen in the Window menu", alone, false, true},
        {"a minimised table window", table, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.cascade)
            main->mnuWindowCascade->trigger();
        if (k.minimised)
            Sub(k.target)->showMinimized();
        QTest::mouseClick(other->txtModName, Qt::LeftButton);
        ASSERT_TRUE(BackInMainWindow(main.get()));
        ASSERT_EQ(main->ActiveForm(), other);
        {
            WindowSystemDialogs dialogs(h.dialogs);
            if (k.viaWindowMenu) {
                ChooseInWindowMenu(main.get(), k.target->windowTitle());
                ASSERT_TRUE(BackInMainWindow(main.get()));
                dialogs.ChooseFile("");
            } else if (k.target == p) {
                dialogs.ChooseFile(p->ProjectFileName());
            } else {
                dialogs.ChooseFile(qobject_cast<frmZR4ModuleWizard*>(k.target)->MixerFileName);
            }
            if (k.target == p) {
                // File > Open Project... by the mouse: it has no key.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
                ASSERT_TRUE(
                    QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
                QTest::mouseClick(main->mnuFile, Qt::LeftButton, {},
                                  main->mnuFile->actionGeometry(main->mnuOpenProject).center());
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
            }
            EXPECT_TRUE(BackInMainWindow(main.get()));
            EXPECT_EQ(dialogs.Shown(), QStringList(k.target == p ? "file dialog: Select ZRP File"
                                                                 : "file dialog: Select TXT File"));
        }
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), Sub(k.target));
        EXPECT_FALSE(Sub(k.target)->isMinimized());
        EXPECT_EQ(main->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), Sub(k.target))
            << "on top of the others";
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && k.target->isAncestorOf(focus))
            << (focus ? focus->metaObject()->className() : "none");
        if (k.target == alone)
            EXPECT_EQ(focus, alone->txtModName) << "where the user left it";

        alone->UnsavedData = other->UnsavedData = table->UnsavedData = true;
        PressCtrlS();
        if (auto* w = qobject_cast<frmZR4ModuleWizard*>(k.target))
            EXPECT_FALSE(w->UnsavedData) << "Ctrl+S saved the window the user sees";
        else
            EXPECT_TRUE(main->mnuSaveProject->isEnabled()) << "the File menu saves the project";
        EXPECT_TRUE(other->UnsavedData);
        alone->UnsavedData = other->UnsavedData = table->UnsavedData = false;
    }
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// The reopen list at start-up: a file listed twice (under another spelling) brings its window
// forward instead of a second one; once the window system activates the main window, that window
// is the active one and holds the focus, and Ctrl+S saves it.
TEST_F(ProjectWindowActivationTest, AtStartUpTheWindowTheReopenListBringsForwardHoldsTheFocus) {
    if (!OnAWindowSystem())
        GTEST_SKIP() << "the window system decides the focus: run on X (shell_tests_x11)";
    const QString first = Table("first.txt");
    const QString second = Table("second.txt");
    ASSERT_TRUE(QDir(h.Path("")).mkdir("sub"));
    Settings().SetString("ZR4File0", first);
    Settings().SetString("ZR4File1", second);
    Settings().SetString("ZR4File2", h.Path("sub/../first.txt"));
    main->Form_Load();
    ASSERT_EQ(main->ChildForms().size(), 2);
    auto* w = qobject_cast<frmZR4ModuleWizard*>(main->ChildForms().first());
    auto* other = qobject_cast<frmZR4ModuleWizard*>(main->ChildForms().last());
    ASSERT_TRUE(w && other && w->MixerFileName == first);
    main->activateWindow();
    ASSERT_TRUE(BackInMainWindow(main.get()));
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), Sub(w));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && w->isAncestorOf(focus));
    w->UnsavedData = other->UnsavedData = true;
    PressCtrlS();
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_TRUE(other->UnsavedData);
    other->UnsavedData = false;
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// Save As onto the file of another open window, in the real save dialog: the name is refused
// before the dialog would ask whether to replace the file (never "replace?" and then no), and the
// dialog stays open for another name, under which the window saves. Typed as the user types it.
TEST_F(ProjectWindowActivationTest, TheSaveDialogRefusesAnOpenWindowsFileBeforeAskingToReplaceIt) {
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    frmZR4ModuleWizard* alone = main->OpenConnectionWindow(false, Table("alone.txt"));
    frmZR4ModuleWizard* other = main->OpenConnectionWindow(false, Table("other.txt"));
    ASSERT_TRUE(alone && other);
    const QByteArray aloneBytes = FileBytes(alone->MixerFileName);
    const QString fresh = h.Path("fresh.txt");
    {
        WindowSystemDialogs dialogs(h.dialogs);
        dialogs.ChooseFile(alone->MixerFileName).Press(QMessageBox::Ok).ChooseFile(fresh);
        QTest::mouseClick(other->cwbSaveAs, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return dialogs.AllAnswered() && !QApplication::activeModalWidget(); }, 5000));
        QStringList shown = dialogs.Shown();
        for (QString& text : shown)
            text.remove(QChar(0x200B)); // where the box may wrap a long path
        EXPECT_EQ(shown,
                  QStringList({"file dialog: Save As",
                               "\"" + alone->MixerFileName +
                                   "\" is open in another window, \"alone.txt - ZR4configure Wizard\".  "
                                   "Save under another name, or close that window first.",
                               "file dialog: Save As"}));
    }
    EXPECT_EQ(FileBytes(alone->MixerFileName), aloneBytes);
    EXPECT_EQ(other->MixerFileName, fresh);
    EXPECT_EQ(other->windowTitle(), "fresh.txt - ZR4configure Wizard");
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// After a download the project is the active window again, with the focus on the button the
// user pressed: File > Save Project Settings is offered, and Ctrl+S saves no stand-alone window.
// The main window is disabled while the tables go to the board, which takes the focus away; the
// closing box is a real one, and closes as the user closes it.
TEST_F(ProjectWindowActivationTest, AfterADownloadTheProjectIsStillTheActiveWindow) {
    if (!OnAWindowSystem())
        GTEST_SKIP() << "the window system decides the focus: run on X (shell_tests_x11)";
    StartBoard();
    main->resize(1000, 760);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    frmZR4ModuleWizard* alone = main->OpenConnectionWindow(false, Table("alone.txt"));
    ProjectFileContent c;
    c.FileNames[0] = Table("t0.txt");
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(alone && p);
    Connect(p);
    ASSERT_TRUE(p->cwbDownload->isEnabled());
    alone->UnsavedData = true;
    {
        WindowSystemDialogs dialogs(h.dialogs);
        dialogs.Press(QMessageBox::Ok);
        QTest::mouseClick(p->cwbDownload, Qt::LeftButton);
        EXPECT_TRUE(BackInMainWindow(main.get()));
        EXPECT_EQ(dialogs.Shown(), QStringList("Tables saved successfully!"));
    }
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), Sub(p));
    EXPECT_EQ(QApplication::focusWidget(), p->cwbDownload);

    // The File menu as the user opens it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    EXPECT_TRUE(main->mnuSaveProject->isEnabled());
    EXPECT_FALSE(main->mnuSave->isEnabled());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(BackInMainWindow(main.get()));
    PressCtrlS();
    EXPECT_TRUE(alone->UnsavedData) << "Ctrl+S saved no window the user does not see";
    alone->UnsavedData = false;
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// A full disk (a file-size limit here) during Save Project Settings and Save Project Settings
// As...: the error box names the file, the old file stays byte for byte, and the project stays
// as before the save: unsaved, its caption, its file name.
TEST_F(ProjectWindowTest, ASaveOnAFullDiskShowsTheErrorAndLeavesFileAndProjectAsTheyWere) {
    ProjectFileContent c;
    c.FileNames[0] = Table("a.txt");
    const QString path = WriteProject("p.zrp", c);
    const QString other = WriteProject("other.zrp", c);
    const QByteArray before = FileBytes(path);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    Select(p, "a0");
    h.dialogs.AnswerOpen(Table("b.txt"));
    p->InsertFile();
    ASSERT_TRUE(p->UnsavedData);
    main->mdiArea()->setActiveSubWindow(Sub(p));
    {
        test::FileSizeLimit limit(16);
        h.dialogs.Answer(MsgAnswer::OK);
        main->mnuSaveProject_Click();
        h.dialogs.AnswerSave(other).Answer(MsgAnswer::OK);
        main->mnuSaveProjectAs_Click();
    }
    const QStringList boxes = h.dialogs.Messages();
    ASSERT_EQ(boxes.size(), 2);
    for (const auto& [box, file] : {std::pair{boxes[0], path}, std::pair{boxes[1], other}}) {
        EXPECT_TRUE(box.startsWith("Cannot write \"" + file + "\": ")) << box.toStdString();
        EXPECT_TRUE(box.endsWith("\r\rError number = 0x4B")) << box.toStdString();
    }
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(FileBytes(other), before);
    EXPECT_TRUE(p->UnsavedData);
    EXPECT_EQ(p->ProjectFileName(), path) << "a failed Save As keeps the project's file";
    EXPECT_EQ(p->windowTitle(), "p.zrp* - ZR4 Project");

    // The same through the close question's Yes: the project stays open and unsaved.
    h.dialogs.Clear();
    {
        test::FileSizeLimit limit(16);
        h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);
        EXPECT_FALSE(Sub(p)->close());
    }
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(p->UnsavedData);
    p->UnsavedData = false;
}

// A pipe or a device chosen as a project file or as a table's file is refused at once.
TEST_F(ProjectWindowTest, APipeOrADeviceIsRefusedAsProjectAndAsTableFile) {
    const QString pipe = h.Path("pipe.zrp");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {pipe, QString("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(path).Answer(MsgAnswer::OK);
        main->mnuOpenProject_Click();
        EXPECT_EQ(
            h.dialogs.Messages(),
            QStringList{"\"" + path +
                        "\" is not a regular file (it is a folder, a device or a pipe) and cannot be read as "
                        "a project file. Choose another file.\r\rError number = 0x4B"});

        frmZR4project* p = NewProject();
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(path).Answer(MsgAnswer::OK);
        Select(p, "a1");
        p->InsertFile();
        EXPECT_EQ(
            h.dialogs.Messages(),
            QStringList{"\"" + path +
                        "\" is not a regular file (it is a folder, a device or a pipe) and cannot be read as "
                        "a configuration file. Choose another file.\r\rError number = 0x80040006"});
        EXPECT_EQ(p->Node("a1")->text(0), "Table 1: empty");
        EXPECT_FALSE(p->UnsavedData);
    }
}

// A table window saved under another name (Save File As) takes its slot with it: the tree and the
// next save of the project name the new file, the project is marked changed, and a download sends
// what the user saved there, not the old file's lines.
TEST_F(ProjectWindowTest, ATableWindowSavedUnderAnotherNameTakesItsSlotAlong) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[0] = Table("t0.txt");
    c.OpenWindows = 1;
    const QString path = WriteProject("p.zrp", c);
    const QByteArray oldFile = FileBytes(h.Path("t0.txt"));
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    frmZR4ModuleWizard* w = p->TableWindow(0);
    ASSERT_TRUE(w);
    w->txtModName->setText("lab");

    const QString renamed = h.Path("t0-v2.txt");
    h.dialogs.AnswerSave(renamed);
    ASSERT_TRUE(w->cwbSaveAs_ValueChanged(true));
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: t0-v2");
    EXPECT_TRUE(p->UnsavedData);
    EXPECT_EQ(p->windowTitle(), "p.zrp* - ZR4 Project");
    EXPECT_EQ(p->TableWindow(0), w) << "the window stays the slot's";

    // An edit there, saved at the download's question, is what the board gets.
    Connect(p);
    w->Moduleinfo.OutputHBackPorch(0, "152");
    w->UnsavedData = true;
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    EXPECT_EQ(h.dialogs.Messages(), QStringList({"Do you want to save changes to " + renamed +
                                                     " (only saved changes will be downloaded)?",
                                                 "Tables saved successfully!"}));
    EXPECT_NE(FileValues(renamed, "OTIME"), FileValues(h.Path("t0.txt"), "OTIME"))
        << "the edit is in the file";
    const std::vector<std::string> sent = BoardLinesOf(renamed);
    for (const std::string& line : sent)
        EXPECT_EQ(std::count(received.begin(), received.end(), line), 1) << line;
    EXPECT_EQ(FileBytes(h.Path("t0.txt")), oldFile) << "the old file is left alone";

    p->SaveFile(path);
    EXPECT_TRUE(FileBytes(path).startsWith((renamed + "\r\nempty\r\n").toUtf8()));
    EXPECT_TRUE(FileBytes(path).endsWith("\r\n1\r\n9\r\n")) << "the window is still open";
}

// No two windows on one file: a Save As onto the file that another open window stands for
// (another slot's table window, a connection window, a project) is refused with a box naming that
// window as another one, a table window by its table and project, and nothing changes: the file,
// the window's name, its slot, the project. The save dialog refuses the name before it would ask
// to replace the file, and stays open for another name (cancelled here). Once that window is
// closed, the same save goes through.
TEST_F(ProjectWindowTest, ASaveOntoTheFileOfAnotherOpenWindowIsRefused) {
    StartBoard();
    clsQYModuleProperties other = ValidTable();
    other.OutputHBackPorch(0, "152");
    ProjectFileContent c;
    c.FileNames[0] = Table("t0.txt");
    c.FileNames[1] = Table("t1.txt", other);
    c.OpenWindows = 3;
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    frmZR4ModuleWizard* w0 = p->TableWindow(0);
    frmZR4ModuleWizard* w1 = p->TableWindow(1);
    ASSERT_TRUE(w0 && w1);
    const QString t0 = h.Path("t0.txt");
    const QString t1 = h.Path("t1.txt");
    frmZR4ModuleWizard* alone = main->OpenConnectionWindow(false, Table("alone.txt"));
    ASSERT_TRUE(alone);
    const QString aloneFile = h.Path("alone.txt");
    // Another name of the same file that no path cleaning leads to, as a bind mount gives one.
    const QString t0Link = h.Path("t0-link.txt");
    ASSERT_EQ(::link(QFile::encodeName(t0).constData(), QFile::encodeName(t0Link).constData()), 0);
    const auto refusal = [](const QString& file, const QString& window, bool viaDialog) {
        return "\"" + file + "\" is open in another window, " + window +
               ".  Save under another name, or close that window first." +
               (viaDialog ? "" : "\r\rError number = 0x80040006");
    };
    const QByteArray bytes0 = FileBytes(t0), bytes1 = FileBytes(t1), bytesAlone = FileBytes(aloneFile);
    const QByteArray projectBytes = FileBytes(path);

    struct Case {
        const char* what;
        std::function<bool()> save;
        QString target; // the file the save writes
        QString holder;
        bool viaDialog = true; // the target is chosen in the save dialog
    };
    const Case cases[] = {
        {"a table window onto another slot's open file", [&] { return w0->cwbSaveAs_ValueChanged(true); }, t1,
         "table 1 of the project \"p.zrp - ZR4 Project\""},
        {"a table window onto a connection window's file", [&] { return w1->cwbSaveAs_ValueChanged(true); },
         aloneFile, "\"alone.txt - ZR4configure Wizard\""},
        {"a connection window onto a table window's file",
         [&] { return alone->cwbSaveAs_ValueChanged(true); }, t0,
         "table 0 of the project \"p.zrp - ZR4 Project\""},
        {"a connection window onto a table window's file through a hard link",
         [&] { return alone->cwbSaveAs_ValueChanged(true); }, t0Link,
         "table 0 of the project \"p.zrp - ZR4 Project\""},
        {"a connection window onto the project's file", [&] { return alone->cwbSaveAs_ValueChanged(true); },
         path, "\"p.zrp - ZR4 Project\""},
        {"a project onto a table window's file",
         [&] {
             p->SaveFile(t0);
             return true;
         },
         t0, "table 0 of the project \"p.zrp - ZR4 Project\"", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        h.dialogs.Clear();
        if (k.viaDialog)
            h.dialogs.AnswerSave(k.target);
        h.dialogs.Answer(MsgAnswer::OK);
        if (k.viaDialog)
            h.dialogs.AnswerSave("");
        bool saved = false;
        try {
            saved = k.save();
        } catch (const ZrError& e) {
            UI().MsgBox(QString::fromStdString(MenuErrorText(e))); // as the menu command shows it
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(h.dialogs.Messages(), QStringList(refusal(k.target, k.holder, k.viaDialog)));
        EXPECT_EQ(FileBytes(t0), bytes0);
        EXPECT_EQ(FileBytes(t1), bytes1);
        EXPECT_EQ(FileBytes(aloneFile), bytesAlone);
        EXPECT_EQ(FileBytes(path), projectBytes);
    }
    EXPECT_EQ(w0->MixerFileName, t0);
    EXPECT_EQ(w1->MixerFileName, t1);
    EXPECT_EQ(alone->MixerFileName, aloneFile);
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: t0");
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: t1");
    EXPECT_FALSE(p->UnsavedData);
    EXPECT_EQ(w1->Moduleinfo.OutputHBackPorch(0), "152") << "the other window still shows its file";

    // Each table still gets its own file's settings.
    Connect(p);
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    Download(p);
    EXPECT_EQ(h.dialogs.Messages(), QStringList("Tables saved successfully!"));
    ASSERT_NE(FileValues(t0, "OTIME"), FileValues(t1, "OTIME"));
    for (int table : {0, 1}) {
        const std::string held = sim->WithBoard([&](zr4sim::Board& b) {
            b.Handle("ZR4 Table=" + std::to_string(table));
            return b.Query("OTIME").lines.at(0);
        });
        EXPECT_EQ(held, FileValues(table == 0 ? t0 : t1, "OTIME")) << table;
    }

    // With the other window closed, the save goes through and the slot follows its window.
    Sub(alone)->close();
    QCoreApplication::processEvents();
    h.dialogs.Clear();
    h.dialogs.AnswerSave(aloneFile);
    EXPECT_TRUE(w0->cwbSaveAs_ValueChanged(true));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(BoardLinesOf(aloneFile), BoardLinesOf(t0)) << "the window's settings are in the file";
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: alone");
}

// Opening a file that a window of the same kind stands for brings that window forward, whatever
// name reaches the file (a hard link, as a bind mount would, or "../"): File > Open Connection onto
// a connection window's or a table window's file, File > Open Project onto an open project.
TEST_F(ProjectWindowTest, OpeningAFileThatAWindowStandsForBringsThatWindowForward) {
    const QString aloneFile = Table("alone.txt");
    frmZR4ModuleWizard* alone = main->OpenConnectionWindow(false, aloneFile);
    ProjectFileContent c;
    c.FileNames[0] = Table("t0.txt");
    c.OpenWindows = 1;
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(alone && p && p->TableWindow(0));
    ASSERT_TRUE(QDir(h.Path("")).mkdir("sub"));
    for (const char* name : {"alone.txt", "t0.txt", "p.zrp"})
        ASSERT_EQ(::link(QFile::encodeName(h.Path(name)).constData(),
                         QFile::encodeName(h.Path(QString("sub/") + name)).constData()),
                  0);
    main->mnuNewConnection_Click();
    QWidget* other = main->ActiveForm();
    ASSERT_TRUE(other && other != alone);

    struct Case {
        const char* what;
        QString file;
        bool project;
        QWidget* holder;
    };
    const Case cases[] = {
        {"the same name", aloneFile, false, alone},
        {"a hard link", h.Path("sub/alone.txt"), false, alone},
        {"another spelling", h.Path("sub/../alone.txt"), false, alone},
        {"a table window's file", h.Path("sub/t0.txt"), false, p->TableWindow(0)},
        {"the project", path, true, p},
        {"the project through a hard link", h.Path("sub/p.zrp"), true, p},
    };
    const QStringList before = Captions();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        main->mdiArea()->setActiveSubWindow(Sub(other));
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(k.file);
        k.project ? main->mnuOpenProject_Click() : main->mnuOpen_Click();
        EXPECT_EQ(Captions(), before) << "no second window";
        EXPECT_EQ(main->ActiveForm(), k.holder);
        EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    }
}

// The reopen list of the last exit may name one file twice (under two names): one window opens.
TEST_F(ProjectWindowTest, TheReopenListOpensOneWindowAFile) {
    ProjectFileContent c;
    c.FileNames[0] = Table("t0.txt");
    c.OpenWindows = 1;
    const QString path = WriteProject("p.zrp", c);
    const QString aloneFile = Table("alone.txt");
    ASSERT_TRUE(QDir(h.Path("")).mkdir("sub"));
    Settings().SetString("ZR4File0", aloneFile);
    Settings().SetString("ZR4File1", h.Path("sub/../alone.txt"));
    Settings().SetString("ZR4Proj0", path);
    Settings().SetString("ZR4Proj1", h.Path("sub/../p.zrp"));
    main.reset();
    Start();
    EXPECT_EQ(Captions(), QStringList({"alone.txt - ZR4configure Wizard", "t0.txt - ZR4configure Wizard",
                                       "p.zrp - ZR4 Project"}));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// Where two windows must stand for one file (a stand-alone window beside a project's table window,
// two projects whose table 0 is the same café.txt), a save from any of them goes through. Every
// other window on the file then shows what the file holds: one without changes of its own reads it
// again, one with changes keeps them and reads as changed, and its own save asks before it goes
// over what the other window saved: No keeps both, the file and the window's changes.
TEST_F(ProjectWindowTest, WindowsThatMustStandForOneFileEachSaveIt) {
    StartBoard();
    const QString cafe = Table("café.txt");
    frmZR4ModuleWizard* alone = main->OpenConnectionWindow(false, cafe);
    ProjectFileContent c;
    c.FileNames[0] = cafe;
    c.OpenWindows = 1;
    frmZR4project* p1 = OpenProject(WriteProject("p1.zrp", c));
    frmZR4project* p2 = OpenProject(WriteProject("p2.zrp", c));
    ASSERT_TRUE(alone && p1 && p2);
    frmZR4ModuleWizard* t1 = p1->TableWindow(0);
    frmZR4ModuleWizard* t2 = p2->TableWindow(0);
    ASSERT_TRUE(t1 && t2);
    ASSERT_TRUE(t1 != alone && t2 != alone && t1 != t2);
    const QString clean = "café.txt - ZR4configure Wizard";
    const QString marked = "café.txt* - ZR4configure Wizard";
    const QString saveOver =
        "The file \"" + cafe +
        "\" changed since it was opened or saved, by another window or another program.  Do "
        "you want to save over it?  No keeps the file as it is and the changes in this window.";
    const auto change = [](frmZR4ModuleWizard* w, const char* porch) {
        w->Moduleinfo.OutputHBackPorch(0, porch);
        w->DataChanged();
    };
    const auto porches = [&] {
        return std::vector<std::string>{alone->Moduleinfo.OutputHBackPorch(0),
                                        t1->Moduleinfo.OutputHBackPorch(0),
                                        t2->Moduleinfo.OutputHBackPorch(0)};
    };
    const auto inFile = [&] { return FileValues(cafe, "OTIME"); };

    change(alone, "160");
    change(t1, "152");
    h.dialogs.Clear();
    EXPECT_TRUE(t1->cwbSaveFile_ValueChanged(true));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(porches(), (std::vector<std::string>{"160", "152", "152"}));
    EXPECT_EQ(Captions().mid(0, 2), QStringList({marked, clean}));
    EXPECT_EQ(t2->windowTitle(), clean);
    EXPECT_FALSE(t2->UnsavedData);
    const std::string saved152 = inFile();

    // The stand-alone window's save would go over what the table window saved: it asks, and No
    // keeps both.
    h.dialogs.Answer(MsgAnswer::No);
    EXPECT_FALSE(alone->cwbSaveFile_ValueChanged(true));
    EXPECT_EQ(h.dialogs.Messages(), QStringList(saveOver));
    EXPECT_EQ(inFile(), saved152);
    EXPECT_EQ(porches(), (std::vector<std::string>{"160", "152", "152"}));
    EXPECT_EQ(alone->windowTitle(), marked);

    // Yes saves its own settings over it, and the other windows read them.
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(alone->cwbSaveFile_ValueChanged(true));
    EXPECT_EQ(h.dialogs.Messages(), QStringList(saveOver));
    EXPECT_EQ(porches(), (std::vector<std::string>{"160", "160", "160"}));
    for (frmZR4ModuleWizard* w : {alone, t1, t2})
        EXPECT_EQ(w->windowTitle(), clean);
    // Having read what the other window saved, a window saves again without a question.
    change(t2, "161");
    h.dialogs.Clear();
    EXPECT_TRUE(t2->cwbSaveFile_ValueChanged(true));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(porches(), (std::vector<std::string>{"161", "161", "161"}));

    // The download's question: Yes saves the table window and the tables go to the board; the
    // stand-alone window's changes made meanwhile are not saved over it unasked.
    Connect(p2);
    change(alone, "165");
    change(t2, "170");
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p2);
    EXPECT_EQ(h.dialogs.Messages(), QStringList({"Do you want to save changes to " + cafe +
                                                     " (only saved changes will be downloaded)?",
                                                 "Tables saved successfully!"}));
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Save"), 1);
    EXPECT_EQ(porches(), (std::vector<std::string>{"165", "170", "170"}));
    const std::string downloaded = inFile();

    // The exit asks each window with changes; the stand-alone window's Yes would go over what the
    // download saved: No there keeps the file, the window and the program.
    change(t1, "190");
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::No);
    EXPECT_FALSE(main->close());
    EXPECT_EQ(h.dialogs.Messages(), QStringList({"Do you want to save changes to café?", saveOver}));
    EXPECT_TRUE(h.dialogs.AllAnswered());
    EXPECT_EQ(inFile(), downloaded) << "the file holds what the board holds";
    EXPECT_EQ(porches(), (std::vector<std::string>{"165", "190", "170"}));
    EXPECT_EQ(Captions().mid(0, 2), QStringList({marked, marked}));

    // Yes to both questions of each window: the later Yes is the file's, each one asked.
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::Yes).Answer(MsgAnswer::Yes).Answer(MsgAnswer::Yes);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList({"Do you want to save changes to café?", saveOver,
                     "Do you want to save changes to café (table 0 of the project \"p1.zrp - ZR4 Project\")?",
                     saveOver}));
    EXPECT_TRUE(h.dialogs.AllAnswered());
    clsQYModuleProperties saved;
    ParseConnectionText(FileBytes(cafe).toStdString(), saved, [](const ZrError&) { return true; });
    EXPECT_EQ(saved.OutputHBackPorch(0), "190");
}

// The download's question names the table's file by its cleaned path, and its Yes does not save
// over a file that another window saved since the table window read it unless the user says so:
// No there ends the download with nothing sent.
TEST_F(ProjectWindowTest, TheDownloadsSaveAsksBeforeItGoesOverAFileSavedElsewhere) {
    StartBoard();
    ASSERT_TRUE(QDir(h.Path("")).mkpath("proj1"));
    ASSERT_TRUE(QDir(h.Path("")).mkpath("day"));
    const QString a = Table("day/a.txt");
    frmZR4ModuleWizard* alone = main->OpenConnectionWindow(false, a);
    ProjectFileContent c;
    c.FileNames[0] = "../day/a.txt";
    c.OpenWindows = 1;
    frmZR4project* p = OpenProject(WriteProject("proj1/p.zrp", c));
    ASSERT_TRUE(alone && p && p->TableWindow(0));
    frmZR4ModuleWizard* t = p->TableWindow(0);
    EXPECT_EQ(t->MixerFileName, a);
    Connect(p);

    alone->Moduleinfo.OutputHBackPorch(0, "160");
    alone->DataChanged();
    t->Moduleinfo.OutputHBackPorch(0, "170");
    t->DataChanged();
    ASSERT_TRUE(alone->cwbSaveFile_ValueChanged(true));
    const QByteArray aloneSaved = FileBytes(a);
    const QString question =
        "Do you want to save changes to " + a + " (only saved changes will be downloaded)?";
    const QString saveOver =
        "The file \"" + a +
        "\" changed since it was opened or saved, by another window or another program.  Do "
        "you want to save over it?  No keeps the file as it is and the changes in this window.";

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::No).Answer(MsgAnswer::OK);
    EXPECT_TRUE(Download(p).empty());
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList(
                  {question, saveOver, "Nothing was downloaded: the changes to " + a + " were not saved."}));
    EXPECT_EQ(FileBytes(a), aloneSaved);
    EXPECT_TRUE(t->UnsavedData);
    EXPECT_EQ(t->Moduleinfo.OutputHBackPorch(0), "170");

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    EXPECT_EQ(h.dialogs.Messages(), QStringList({question, saveOver, "Tables saved successfully!"}));
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Save"), 1);
    EXPECT_EQ(alone->Moduleinfo.OutputHBackPorch(0), "170") << "the stand-alone window reads what was sent";
    EXPECT_FALSE(alone->UnsavedData);
}

// A stand-alone window and a table window on one file are told apart in the Window menu, which
// names the table window by its table and project, as the close questions do.
TEST_F(ProjectWindowTest, TheWindowMenuTellsATableWindowFromAStandAloneWindowOnItsFile) {
    const QString t0 = Table("t0.txt");
    frmZR4ModuleWizard* alone = main->OpenConnectionWindow(false, t0);
    ProjectFileContent c;
    c.FileNames[3] = t0;
    c.OpenWindows = 8;
    frmZR4project* p = OpenProject(WriteProject("lab.zrp", c));
    ASSERT_TRUE(alone && p && p->TableWindow(3));
    emit main->mnuWindow->aboutToShow();
    QStringList entries;
    for (QAction* a : main->mnuWindow->actions())
        if (!a->isSeparator() && a != main->mnuWindowTile && a != main->mnuWindowCascade)
            entries << a->text();
    EXPECT_EQ(entries, QStringList({"&1 t0.txt - ZR4configure Wizard",
                                    "&2 t0.txt - ZR4configure Wizard (table 3 of the project \"lab.zrp - ZR4 "
                                    "Project\")",
                                    "&3 lab.zrp - ZR4 Project"}));
}

// The Window menu brings a window forward the one way every way of reaching a window does
// (BringForward): a minimised window comes back restored and active, on top of the others, with
// the focus where the user left it.
TEST_F(ProjectWindowTest, TheWindowMenuBringsAMinimisedWindowForwardRestored) {
    frmZR4ModuleWizard* a = main->OpenConnectionWindow(false, Table("a.txt"));
    frmZR4ModuleWizard* b = main->OpenConnectionWindow(false, Table("b.txt"));
    ASSERT_TRUE(a && b);
    main->BringForward(a, a->txtModName);
    ASSERT_EQ(a->focusWidget(), a->txtModName);
    Sub(a)->showMinimized();
    main->BringForward(b);
    ASSERT_EQ(main->mdiArea()->activeSubWindow(), Sub(b));
    emit main->mnuWindow->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* act : main->mnuWindow->actions())
        if (act->text().endsWith(" " + a->windowTitle()))
            entry = act;
    ASSERT_TRUE(entry);
    entry->trigger();
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), Sub(a));
    EXPECT_FALSE(Sub(a)->isMinimized());
    EXPECT_EQ(main->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), Sub(a));
    EXPECT_EQ(a->focusWidget(), a->txtModName);
}

// A download whose save question is answered Yes but whose save fails (no alias, a full disk)
// sends nothing and says so after the save's own box.
TEST_F(ProjectWindowTest, ADownloadWhoseSaveFailsSaysNothingWasSent) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[0] = Table("t0.txt");
    c.OpenWindows = 1;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(p && p->TableWindow(0));
    frmZR4ModuleWizard* w = p->TableWindow(0);
    const QString t0 = h.Path("t0.txt");
    const QByteArray bytes = FileBytes(t0);
    Connect(p);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::function<void()> mend;
        qint64 sizeLimit;
    };
    const Case cases[] = {
        {"no alias", [&] { w->txtModName->setText(""); }, [&] { w->txtModName->setText("ZR4"); }, 0},
        {"a full disk", [] {}, [] {}, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.spoil();
        w->Moduleinfo.OutputHBackPorch(0, "152");
        w->DataChanged();
        sim->ClearTranscript();
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
        std::vector<std::string> received;
        if (k.sizeLimit > 0) {
            test::FileSizeLimit limit(k.sizeLimit);
            received = Download(p);
        } else {
            received = Download(p);
        }
        const QStringList boxes = h.dialogs.Messages();
        ASSERT_EQ(boxes.size(), 3);
        EXPECT_EQ(boxes[2], "Nothing was downloaded: the changes to " + t0 + " were not saved.");
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(FileBytes(t0), bytes);
        EXPECT_TRUE(w->UnsavedData);
        k.mend();
    }
}

// A table window is not saved under the file of another of its project's tables, also while that
// table's window is closed: the two tables would then be one file.
TEST_F(ProjectWindowTest, ATableWindowIsNotSavedUnderAnotherTablesFile) {
    ProjectFileContent c;
    c.FileNames[0] = Table("t0.txt");
    c.FileNames[1] = Table("t1.txt");
    c.OpenWindows = 1;
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p && p->TableWindow(0) && !p->TableWindow(1));
    frmZR4ModuleWizard* w0 = p->TableWindow(0);
    const QString t0 = h.Path("t0.txt");
    const QString t1 = h.Path("t1.txt");
    const QString link = h.Path("t1-link.txt");
    ASSERT_EQ(::link(QFile::encodeName(t1).constData(), QFile::encodeName(link).constData()), 0);
    const QByteArray bytes1 = FileBytes(t1);
    for (const QString& target : {t1, link}) {
        SCOPED_TRACE(target.toStdString());
        h.dialogs.Clear();
        h.dialogs.AnswerSave(target).Answer(MsgAnswer::OK).AnswerSave("");
        EXPECT_FALSE(w0->cwbSaveAs_ValueChanged(true));
        EXPECT_EQ(h.dialogs.Messages(),
                  QStringList("\"" + target +
                              "\" is the file of table 1 in the project \"p.zrp - ZR4 Project\".  Save under "
                              "another name, or give table 1 another file first."));
        EXPECT_EQ(FileBytes(t1), bytes1);
        EXPECT_EQ(w0->MixerFileName, t0);
        EXPECT_EQ(p->Node("a0")->text(0), "Table 0: t0");
        EXPECT_FALSE(p->UnsavedData);
    }
}

// A UTF-16 configuration file is refused by one rule wherever it is opened: from File > Open
// Connection and from a project's table, with the same number.
TEST_F(ProjectWindowTest, AUtf16TableFileIsRefusedWithOneNumberEverywhere) {
    const QString wide = WriteFile("wide.txt", QByteArray("\xFF\xFE/\0/\0C\0\r\0\n\0", 12));
    ProjectFileContent c;
    c.FileNames[0] = wide;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(p);
    const QStringList before = Captions();
    h.dialogs.Clear();
    h.dialogs.AnswerOpen(wide).Answer(MsgAnswer::OK);
    main->mnuOpen_Click();
    Select(p, "a0");
    h.dialogs.Answer(MsgAnswer::OK);
    p->ViewFile();
    const QStringList boxes = h.dialogs.Messages();
    ASSERT_EQ(boxes.size(), 2);
    for (const QString& box : boxes)
        EXPECT_TRUE(box.endsWith("Error number = 0x80040006")) << box.toStdString();
    EXPECT_EQ(Captions(), before) << "no window opened";
}

// A Linux file whose name holds a backslash is looked up as written: its table is found and opens,
// and a save writes the name back as it was read, as it does a name of another system's file.
TEST_F(ProjectWindowTest, ANameWithABackslashIsLookedUpAsWrittenFirst) {
    const QString weird = Table("we\\ird.txt");
    ProjectFileContent c;
    c.FileNames[0] = "we\\ird.txt";
    c.FileNames[1] = "C:\\cfg\\a.txt";
    c.OpenWindows = 1;
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: we\\ird");
    ASSERT_TRUE(p->TableWindow(0));
    EXPECT_EQ(p->TableWindow(0)->MixerFileName, weird);
    EXPECT_TRUE(p->Node("a1")->text(0).endsWith("(File not found)"));
    p->DataChanged();
    p->SaveFile(path);
    EXPECT_TRUE(FileBytes(path).startsWith("we\\ird.txt\r\nC:\\cfg\\a.txt\r\nempty\r\n"));
}

// Every table the user filled that a download could not send is named in its closing box, one line
// each with its file and why: gone (renamed away, with its window still open), unreadable, a pipe,
// a folder. A slot never filled is not named; with nothing sent at all the box says so.
TEST_F(ProjectWindowTest, TheDownloadNamesEveryTableItPassedOver) {
    StartBoard();
    const QString pipe = h.Path("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = h.Path("folder.txt");
    ASSERT_TRUE(QDir().mkdir(folder));
    ProjectFileContent c;
    c.FileNames[0] = Table("zero.txt");
    c.FileNames[1] = pipe;
    c.FileNames[2] = Table("two.txt");
    c.FileNames[3] = folder;
    c.FileNames[4] = Table("gone.txt");
    c.FileNames[5] = Table("denied.txt");
    c.OpenWindows = 16;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->TableWindow(4));
    ASSERT_TRUE(QFile::rename(h.Path("gone.txt"), h.Path("renamed.txt")));
    Connect(p);
    std::vector<std::string> received;
    {
        UnreadableFile denied(h.Path("denied.txt"));
        h.dialogs.Answer(MsgAnswer::OK);
        received = Download(p);
    }
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList("The other tables were saved, but nothing was sent to tables 1, 3, 4 and 5:\r\n"
                    "table 1, " +
                    pipe + ": cannot be read: it is not a regular file\r\ntable 3, " + folder +
                    ": cannot be read: it is a folder\r\ntable 4, " + h.Path("gone.txt") +
                    ": File not found\r\ntable 5, " + h.Path("denied.txt") +
                    ": cannot be read: Permission denied\r\n\r\nMake each file readable or enter it again, "
                    "then download again."));
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Save"), 2);
    for (const char* table : {"ZR4 Table=1", "ZR4 Table=3", "ZR4 Table=4", "ZR4 Table=5"})
        EXPECT_EQ(std::count(received.begin(), received.end(), table), 0) << table;

    // Only passed-over tables: nothing was sent, and the box does not say that others were.
    ProjectFileContent only;
    only.FileNames[6] = h.Path("nowhere.txt");
    frmZR4project* q = OpenProject(WriteProject("q.zrp", only));
    ASSERT_TRUE(q);
    p->cwbComm->setChecked(false);
    Connect(q);
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_TRUE(Download(q).empty());
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList("Nothing was sent to table 6:\r\ntable 6, " + h.Path("nowhere.txt") +
                          ": File not found\r\n\r\nMake each file readable or enter it again, "
                          "then download again."));
}

// A table whose file sets a Frame Sync or External Sync clock that no frame counts of 1 to 255 give
// goes to the board with another clock: the closing box names it with both clocks, as its table
// window's box would, and says no success. Every line of the box keeps its file's own name and its
// reason, however long the path and however many blanks it holds.
TEST_F(ProjectWindowTest, TheDownloadNamesEveryTableSentWithAnotherClock) {
    StartBoard();
    const QString blanks = QString("a folder name with blanks ").repeated(6).trimmed();
    const QString deep = h.Path(blanks + "/" + blanks);
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString fsync = deep + "/frame sync table.txt";
    WriteConfigFile(fsync, ValidTable());
    ReplaceSyncLine(fsync, "ZR4 OSYNC=FSYNC 80.9");
    const QString ext = Table("ext.txt");
    ReplaceSyncLine(ext, "ZR4 OSYNC=EXT 80.9");
    const QString missing = deep + "/missing table.txt";
    ASSERT_GT(missing.size(), 300);
    ProjectFileContent c;
    c.FileNames[0] = Table("plain.txt");
    c.FileNames[2] = fsync;
    c.FileNames[4] = ext;
    c.FileNames[6] = missing;
    frmZR4project* p = OpenProject(WriteProject("p.zrp", c));
    ASSERT_TRUE(p);
    Connect(p);
    h.dialogs.Answer(MsgAnswer::OK);
    const std::vector<std::string> received = Download(p);
    EXPECT_EQ(std::count(received.begin(), received.end(), "ZR4 Save"), 3);
    const auto sentClock = [&](const std::string& source) {
        for (const std::string& line : received)
            if (line.rfind("ZR4 OSYNC=" + source + " ", 0) == 0)
                return QString::fromStdString(line.substr(11 + source.size()));
        return QString("(not sent)");
    };
    const QString fsyncSent = sentClock("FSYNC");
    const QString extSent = sentClock("EXT");
    EXPECT_NE(fsyncSent, "80.9");
    EXPECT_NE(extSent, "80.9");

    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    const QString box = h.dialogs.Messages()[0];
    const QStringList lines = box.split("\r\n");
    for (const QString& line : lines)
        EXPECT_LE(line.size(), kMaxBoxLineChars) << line.toStdString();
    ASSERT_EQ(lines.size(), 10) << box.toStdString();
    EXPECT_EQ(lines[0], "The other tables were saved, but nothing was sent to table 6:");
    EXPECT_TRUE(lines[1].startsWith("table 6, " + h.Path("x").left(20))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("/missing table.txt: File not found")) << lines[1].toStdString();
    EXPECT_EQ(lines[3], "Make each file readable or enter it again, then download again.");
    EXPECT_EQ(lines[5], "For tables 2 and 4 the board got other clocks than their files set:");
    const QString told =
        ", which no frame counts of 1 to 255 give with this input and output timing; the board "
        "got the clock ";
    EXPECT_TRUE(lines[6].startsWith("table 2, " + h.Path("x").left(20))) << lines[6].toStdString();
    EXPECT_TRUE(
        lines[6].endsWith("/frame sync table.txt: the file sets Frame Sync with the output clock 80.9 MHz" +
                          told + fsyncSent + " MHz."))
        << lines[6].toStdString();
    EXPECT_EQ(lines[7], "table 4, " + ext + ": the file sets External Sync with the output clock 80.9 MHz" +
                            told + extSent + " MHz.");
    EXPECT_EQ(lines[9],
              "Choose the frame counts on the output setup page of each such table and save it, then "
              "download again.");

    // Opened as a table window, the file says the same of its clock, and the window sends what
    // the download sent.
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    p->ShowFile(4);
    ASSERT_TRUE(p->TableWindow(4));
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList("The file sets External Sync with the output clock 80.9 MHz, which no frame counts of 1 "
                    "to 255 give with this input and output timing.\r\n\r\nThe window sends the clock " +
                    extSent +
                    " MHz instead; to send another, select Frame Ratio on the output setup page, set In "
                    "Frames and Out Frames there, then select External Sync again."));
}

// A project file with a byte-order mark is UTF-8: a table path holding "é" names its file, whose
// window reopens, and the next save keeps that window's bit and writes the file in the form it was
// read, mark and all. A configuration file with the mark is read the same way.
TEST_F(ProjectWindowTest, AProjectFileWithAByteOrderMarkNamesItsFiles) {
    const QString table = Table(QString::fromUtf8("caf\xC3\xA9.txt"));
    // A name that code page 1252 cannot hold, of a file not there: kept and saved as it was read.
    const QByteArray lodz = "\xC5\x82\xC3\xB3"
                            "d\xC5\xBA/t1.txt";
    const QString path =
        WriteProject("p.zrp", "\xEF\xBB\xBF" + table.toUtf8() + "\r\n" + lodz +
                                  "\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n1\r\n255\r\n");
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(p->Node("a0")->text(0), QString::fromUtf8("Table 0: caf\xC3\xA9"));
    ASSERT_TRUE(p->TableWindow(0));
    EXPECT_EQ(p->TableWindow(0)->MixerFileName, table);
    p->SaveFile(path);
    EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBF" + table.toUtf8() + "\r\n" + lodz +
                                   "\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n"
                                   "1\r\n255\r\n");
}

// A relative table path is the project folder's file, wherever the program was started: the tree,
// the window and the download use it, and a save keeps the name as the file gave it (saved into
// another folder, the full path, so that it still names the same file).
TEST_F(ProjectWindowTest, ARelativeTablePathIsTheProjectFoldersFile) {
    QTemporaryDir elsewhere;
    clsQYModuleProperties unrelated = ValidTable();
    unrelated.InputHActive(0, "800");
    WriteConfigFile(elsewhere.filePath("t0.txt"), unrelated);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    struct Back {
        QString to;
        ~Back() { QDir::setCurrent(to); }
    } back{previous};

    ASSERT_TRUE(QDir().mkdir(h.Path("proj")));
    const QString table = h.Path("proj/t0.txt");
    WriteConfigFile(table, ValidTable());
    const QByteArray bytes =
        "t0.txt\r\nsub/t1.txt\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\nempty\r\n1\r\n255\r\n";
    const QString path = WriteProject("proj/p.zrp", bytes);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(
        TreeTexts(p->tvProject).mid(1, 4),
        QStringList({"  Table 0: t0", "    1024x768", "    Analog RGB", "  Table 1: t1 (File not found)"}));
    ASSERT_TRUE(p->TableWindow(0));
    EXPECT_EQ(p->TableWindow(0)->MixerFileName, table);

    p->SaveFile(path);
    EXPECT_EQ(FileBytes(path), bytes) << "saved again, the project is as it was";
    const QString moved = h.Path("moved.zrp");
    p->SaveFile(moved);
    EXPECT_TRUE(FileBytes(moved).startsWith((table + "\r\n" + h.Path("proj/sub/t1.txt") + "\r\n").toUtf8()));
}

// Names written on another system (a drive letter, a UNC prefix, backslashes) name no file here:
// the tree shows them as not found, even where the working folder holds a file of that very name,
// and "Save Project Settings As..." into another folder writes them back as they were, next to a
// relative name that is written as the full path of the file it names.
TEST_F(ProjectWindowTest, NamesOfAnotherSystemAreWrittenBackUnchanged) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(h.Path(".")));
    struct Back {
        QString to;
        ~Back() { QDir::setCurrent(to); }
    } back{previous};
    Table("C:\\cfg\\a.txt"); // a file of that name in the working folder is not the table
    ASSERT_TRUE(QDir().mkdir(h.Path("proj")));
    const QString table = h.Path("proj/t3.txt");
    WriteConfigFile(table, ValidTable());
    const QByteArray bytes = "C:\\cfg\\a.txt\r\n\\\\server\\share\\b.txt\r\nsub\\c.txt\r\nt3.txt\r\n"
                             "empty\r\nempty\r\nempty\r\nempty\r\n1\r\n255\r\n";
    const QString path = WriteProject("proj/p.zrp", bytes);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_FALSE(p->TableWindow(0)) << "no window on a file of another system";
    for (int slot : {0, 1, 2})
        EXPECT_TRUE(p->Node(QStringLiteral("a%1").arg(slot))->text(0).endsWith("(File not found)")) << slot;
    EXPECT_EQ(p->Node("a3")->text(0), "Table 3: t3");

    ASSERT_TRUE(QDir().mkdir(h.Path("elsewhere")));
    const QString moved = h.Path("elsewhere/p.zrp");
    h.dialogs.AnswerSave(moved);
    main->mnuSaveProjectAs_Click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(FileBytes(moved), "C:\\cfg\\a.txt\r\n\\\\server\\share\\b.txt\r\nsub\\c.txt\r\n" +
                                    table.toUtf8() + "\r\nempty\r\nempty\r\nempty\r\nempty\r\n0\r\n255\r\n");
    EXPECT_EQ(FileBytes(path), bytes);
}

// A project whose line breaks are LF (or CR) is read line by line like one with CR LF; one whose
// lines are not a project's lines (doubled line breaks) is refused with its reason, and the window
// is not tied to it, so that no save writes over it.
TEST_F(ProjectWindowTest, AProjectIsReadByItsLinesAndACopyWithDoubledLineBreaksIsRefused) {
    const QString a = Table("a.txt");
    const QString b = Table("b.txt");
    QByteArray lines = (a + "\nempty\nempty\nempty\nempty\n" + b + "\nempty\nempty\n33\n255\n").toUtf8();
    for (int copy = 0; copy < 25; ++copy)
        lines += "\n"; // twenty and more lines
    const QString lf = WriteProject("lf.zrp", lines);
    frmZR4project* p = OpenProject(lf);
    ASSERT_TRUE(p);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: a");
    EXPECT_EQ(p->Node("a5")->text(0), "Table 5: b");
    EXPECT_TRUE(p->TableWindow(0) && p->TableWindow(5));
    EXPECT_EQ(p->windowTitle(), "lf.zrp - ZR4 Project");

    QByteArray doubled = lines;
    doubled.replace("\n", "\n\n");
    const QString path = WriteProject("doubled.zrp", doubled);
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_FALSE(OpenProject(path));
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList("The project file is invalid. Line 2 is empty. A project file holds ten lines: the files "
                    "of tables 0 to 7 (or \"empty\"), the open table windows and the port.\r\rError number = "
                    "0x80040006"));
    EXPECT_EQ(FileBytes(path), doubled);

    // A copy saved as UTF-16 ("Unicode", with its mark) is no project file either: no slot of
    // rubbish, no window tied to it, and the file stays as it was.
    QByteArray utf16 = "\xFF\xFE";
    for (char c : lines)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    const QString unicode = WriteProject("unicode.zrp", utf16);
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_FALSE(OpenProject(unicode));
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("The project file is invalid. \"" + unicode +
                                                   "\" starts with a UTF-16 byte-order mark"));
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("\r\rError number = 0x80040006"));
    EXPECT_EQ(FileBytes(unicode), utf16);
}

// Open Project on a project whose window is open, after another program changed a slot line of
// its file (same length, so neither the size nor a time of the same tick tells): a project without
// changes reads the file again, its open table window follows the slot to its new file, and Save
// Project Settings writes what the file holds.
TEST_F(ProjectWindowTest, OpenProjectReadsAgainAProjectFileChangedOutside) {
    ProjectFileContent c;
    c.FileNames[0] = Table("a.txt");
    c.OpenWindows = 1;
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p && p->TableWindow(0));
    c.FileNames[0] = Table("b.txt");
    WriteProject("p.zrp", c);
    const QByteArray edited = FileBytes(path);

    h.dialogs.AnswerOpen(path);
    main->mnuOpenProject_Click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: b");
    ASSERT_TRUE(p->TableWindow(0));
    EXPECT_EQ(p->TableWindow(0)->MixerFileName, h.Path("b.txt"));
    EXPECT_FALSE(p->UnsavedData);
    EXPECT_EQ(p->windowTitle(), "p.zrp - ZR4 Project");
    EXPECT_EQ(main->ActiveForm(), p);

    main->mnuSaveProject_Click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(FileBytes(path), edited);
}

// A project with changes of its own keeps them, and the file another program wrote, until the user
// says otherwise: Open Project asks whether to read the file again, Save Project Settings and the
// exit's Yes whether to save over it; No keeps both.
TEST_F(ProjectWindowTest, AProjectWithChangesAsksBeforeItReadsOrSavesOverAChangedFile) {
    ProjectFileContent c;
    c.FileNames[0] = Table("a.txt");
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p);
    Select(p, "a0");
    p->RemoveFile();
    ASSERT_TRUE(p->UnsavedData);
    c.FileNames[1] = Table("b.txt");
    WriteProject("p.zrp", c);
    const QByteArray edited = FileBytes(path);
    const QString changed = "The file \"" + path +
                            "\" changed since it was opened or saved, by another window or another program.";
    const QString readAgain =
        changed + "  Do you want to read it again and lose the changes in this window?  No keeps them.";
    const QString saveOver =
        changed +
        "  Do you want to save over it?  No keeps the file as it is and the changes in this window.";

    h.dialogs.AnswerOpen(path).Answer(MsgAnswer::No);
    main->mnuOpenProject_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList(readAgain));
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: empty");
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: empty");
    EXPECT_TRUE(p->UnsavedData);

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::No);
    main->mnuSaveProject_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList(saveOver)) << "no error box after No";
    EXPECT_EQ(FileBytes(path), edited);
    EXPECT_TRUE(p->UnsavedData);
    EXPECT_EQ(p->windowTitle(), "p.zrp* - ZR4 Project");

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::No);
    EXPECT_FALSE(main->close());
    EXPECT_EQ(h.dialogs.Messages(), QStringList({"Do you want to save changes to p?", saveOver}));
    EXPECT_EQ(FileBytes(path), edited);
    EXPECT_TRUE(p->UnsavedData);

    h.dialogs.Clear();
    h.dialogs.AnswerOpen(path).Answer(MsgAnswer::Yes);
    main->mnuOpenProject_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList(readAgain));
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: a");
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: b");
    EXPECT_FALSE(p->UnsavedData);
    EXPECT_EQ(p->windowTitle(), "p.zrp - ZR4 Project");
    EXPECT_TRUE(h.dialogs.AllAnswered());
}

// A project read again while it is connected keeps the port it is connected through in its
// chooser; and a slot whose table window keeps its own changes (Cancel at its question) keeps the
// project from being read again: the project then reads as changed, and its save asks first.
TEST_F(ProjectWindowTest, AProjectReadAgainKeepsItsLinkAndATableWindowThatStays) {
    StartBoard();
    ProjectFileContent c;
    c.FileNames[0] = Table("a.txt");
    c.OpenWindows = 1;
    const QString path = WriteProject("p.zrp", c);
    frmZR4project* p = OpenProject(path);
    ASSERT_TRUE(p && p->TableWindow(0));
    Connect(p);

    c.FileNames[1] = Table("b.txt");
    c.Port = "5";
    WriteProject("p.zrp", c);
    h.dialogs.AnswerOpen(path);
    main->mnuOpenProject_Click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(p->Node("a1")->text(0), "Table 1: b");
    EXPECT_TRUE(p->cwbComm->isChecked());
    EXPECT_EQ(p->PortList1->Port(), kPort);
    EXPECT_EQ(p->ProjectPort(), "5") << "the file's port, which its next save keeps";
    EXPECT_FALSE(p->UnsavedData);

    frmZR4ModuleWizard* t = p->TableWindow(0);
    t->DataChanged();
    c.FileNames[0] = Table("c.txt");
    WriteProject("p.zrp", c);
    const QByteArray edited = FileBytes(path);
    h.dialogs.Clear();
    h.dialogs.AnswerOpen(path).Answer(MsgAnswer::Cancel);
    main->mnuOpenProject_Click();
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList("Do you want to save changes to a (table 0 of the project \"p.zrp - ZR4 Project\")?"));
    EXPECT_EQ(p->TableWindow(0), t);
    EXPECT_EQ(p->Node("a0")->text(0), "Table 0: a");
    EXPECT_TRUE(p->UnsavedData);

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::No);
    main->mnuSaveProject_Click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("Do you want to save over it?"));
    EXPECT_EQ(FileBytes(path), edited);
}
