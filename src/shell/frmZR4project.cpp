#include "shell/frmZR4project.h"

#include "base/VbCompat.h"
#include "engine/CommSlots.h"
#include "engine/NumericHelpers.h"
#include "engine/ReplyRules.h"
#include "platform/AnsiFile.h"
#include "platform/BoardExchange.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/FileIdentity.h"
#include "platform/PortDirectory.h"
#include "platform/SerialPorts.h"
#include "platform/SettingsStore.h"
#include "platform/ShortPath.h"
#include "shell/BoardRules.h"
#include "shell/CWButton.h"
#include "shell/ChangedFile.h"
#include "shell/ConnectionPanel.h"
#include "shell/PortList.h"
#include "shell/ProjectDownload.h"
#include "shell/ProjectFile.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zr4 {

namespace {

constexpr std::int64_t ErrObjectNotSet = 91;
// The project's element stays what it got at its load, so the way to a port is opening it again.
const char* const kNoFreePort =
    "No serial port is free for this project: other connection and project windows hold all 60. Save the project, close another connection or project window, then open the project again to connect.";
const QString kProjectCaption = QStringLiteral(" - ZR4 Project");
const QString kRootKey = QStringLiteral("Root");

// Lets the status window repaint between tables; the main window is disabled meanwhile, so no
// user input reaches the program.
void LetWindowEventsRun() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

mdiZR4Setup& Main() {
    if (mdiZR4Setup* main = MainWindow())
        return *main;
    throw ZrError(ErrObjectNotSet, "Object variable or With block variable not set");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tree

ProjectTree::ProjectTree(frmZR4project* form, QWidget* parent) : QTreeWidget(parent), form_(form) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

QString ProjectTree::MimeType() {
    return QStringLiteral("application/x-zr4configure-project-node");
}

bool ProjectTree::OwnDrag(const QMimeData* data) const {
    // A drag from elsewhere (another project, another program) never passes, whatever the
    // state a drag of this tree left behind.
    return data && form_->Dragging() && data->hasFormat(MimeType()) &&
           data->data(MimeType()).startsWith(QByteArray::number(reinterpret_cast<quintptr>(form_)) + ' ');
}

QMimeData* ProjectTree::DragData(const frmZR4project* form, const QString& key) {
    // The key travels in the tree's own format only: as text, a drop on a text field of another
    // window would type it there.
    auto* data = new QMimeData;
    data->setData(MimeType(), QByteArray::number(reinterpret_cast<quintptr>(form)) + ' ' + key.toUtf8());
    return data;
}

void ProjectTree::startDrag(Qt::DropActions) {
    const QString key = form_->tvProject_OLEStartDrag();
    auto* drag = new QDrag(this);
    drag->setMimeData(DragData(form_, key));
    drag->exec(Qt::MoveAction);
    form_->DragEnded();
}

void ProjectTree::dragEnterEvent(QDragEnterEvent* event) {
    if (OwnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProjectTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    const bool own = OwnDrag(event->mimeData());
    if (own && form_->tvProject_OLEDragOver(target)) {
        setCurrentItem(target);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        // Off a drop target the highlight goes back to the dragged node.
        if (own)
            form_->DragLeft();
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void ProjectTree::dragLeaveEvent(QDragLeaveEvent* event) {
    QTreeWidget::dragLeaveEvent(event);
    form_->DragLeft();
}

void ProjectTree::dropEvent(QDropEvent* event) {
    // The window reorders its slots and rebuilds the tree; the tree itself moves nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (OwnDrag(event->mimeData()))
        form_->tvProject_OLEDragDrop(itemAt(event->position().toPoint()));
}

void ProjectTree::mousePressEvent(QMouseEvent* event) {
    form_->tvProject_MouseDown(event->position().toPoint());
    // Over empty space the tree would clear the selection but keep its current node, and the
    // pop-up menu would then act on a node that nobody sees selected: the selection stays.
    if (!itemAt(event->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void ProjectTree::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    form_->tvProject_MouseUp(event->button(), event->position().toPoint());
}

QItemSelectionModel::SelectionFlags ProjectTree::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    // A press on the selected node leaves its selection to the release, so that the node can be
    // dragged; a drag takes that release, and the next release over empty space would then clear
    // the selection. The mouse never selects empty space: the selected node stays.
    if (!index.isValid() && event &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(index, event);
}

frmTableStatus::frmTableStatus(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle("Saving...");
    lblStatus = new QLabel("Saving...", this);
    lblStatus->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
}

void frmTableStatus::showEvent(QShowEvent* event) {
    // A window of its own: it opens over the program, not where the desktop puts new windows.
    if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr) {
        adjustSize();
        move(over->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Form

frmZR4project::frmZR4project(QWidget* parent) : QWidget(parent) {
    setWindowTitle("ZR4 Project");
    BuildForm();
    InitTableSlots(m_TableSlots);
}

// A window destroyed without closing (the program's end) gives its element back as its link ends.
frmZR4project::~frmZR4project() {
    delete m_Status;
}

void frmZR4project::BuildForm() {
    ConnectionPanel::Options options;
    options.tableCaption = QStringLiteral("ActiveTable:");
    options.tableCount = kTableSlots;
    options.dualChannel = true;
    auto* panel = new ConnectionPanel(options, this);
    ConnectionControls::operator=(*panel);
    chkDualChannel = panel->chkDualChannel;
    cwbDownload = new QPushButton("Save Tables to ZR4", this);

    tvProject = new ProjectTree(this, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraComm);
    layout->addWidget(cwbDownload, 0, Qt::AlignLeft);
    layout->addWidget(tvProject, 1);
    resize(460, 520);

    // Until a board answers, only the port, the connect button and the tree can be used.
    cwbDownload->setEnabled(false);

    m_Link = std::make_unique<BoardLink>(static_cast<BoardLinkOwner&>(*this));
    m_Link->SelectTableOnDisconnect(true);

    connect(PortList1, &PortList::PortChanged, this, &frmZR4project::PortList1_PortChanged);
    connect(cwbComm, &QPushButton::toggled, this, &frmZR4project::cwbComm_ValueChanged);
    connect(chkAuto, &QCheckBox::toggled, this, [this](bool on) { m_Link->AutoOnDisconnect(on); });
    connect(cmbTable, &QComboBox::activated, this, [this] { cmbTable_Click(); });
    connect(cwbDownload, &QPushButton::clicked, this, [this] { cwbDownload_ValueChanged(true); });
    connect(tvProject, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { tvProject_DblClick(item); });
    connect(tvProject, &QTreeWidget::itemExpanded, this, &frmZR4project::tvProject_Expand);
    connect(tvProject, &QTreeWidget::itemCollapsed, this, &frmZR4project::tvProject_Collapse);
}

void frmZR4project::BringToFront() {
    if (mdiZR4Setup* main = MainWindow())
        main->BringForward(this);
}

void frmZR4project::SetFileCaption(bool unsaved) {
    const QFileInfo fi(m_ProjectFileName);
    setWindowTitle(fi.completeBaseName() + "." + fi.suffix() + (unsaved ? "*" : "") + kProjectCaption);
}

frmZR4ModuleWizard* frmZR4project::TableWindow(int windowIndex) const {
    if (windowIndex < 0 || windowIndex >= kTableSlots)
        return nullptr;
    frmZR4ModuleWizard* w = m_TableWindows[static_cast<std::size_t>(windowIndex)];
    return w && w->WindowOpen ? w : nullptr;
}

QString frmZR4project::KeyOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem* frmZR4project::Node(const QString& key) const {
    QTreeWidgetItem* root = tvProject->topLevelItemCount() > 0 ? tvProject->topLevelItem(0) : nullptr;
    if (!root || key == kRootKey)
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (KeyOf(root->child(i)) == key)
            return root->child(i);
    return nullptr;
}

int frmZR4project::SelectedSlot() const {
    // The table menu acts only on a node that the user sees selected.
    const QTreeWidgetItem* item = tvProject->currentItem();
    return item && item->isSelected() ? SlotOfKey(KeyOf(item)) : -1;
}

// ---------------------------------------------------------------------------------------------
// Load and close

void frmZR4project::Form_Load() {
    try {
        m_Link->HoldSlot(CommSlot::Take());
        m_ProjectPort = QStringLiteral("255");
        InitTableSlots(m_TableSlots);
        if (!m_IsNew)
            LoadProject();
        // The port the chooser shows is the project's port: it is the one Connect opens, so it is
        // the one a save keeps, also when the chooser preselected it (a new project, a file
        // naming none).
        if (const int port = PortList1->Port(); port != 0)
            m_ProjectPort = QString::number(port);
        RefreshTree();
    } catch (const std::exception& e) {
        ShowPageError(e);
    }
}

bool frmZR4project::CloseTableWindow(int windowIndex) {
    QPointer<frmZR4ModuleWizard> w = m_TableWindows[static_cast<std::size_t>(windowIndex)];
    if (!w || !w->WindowOpen)
        return true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
    return !w || !w->WindowOpen;
}

bool frmZR4project::QueryUnload() {
    if (m_Unloaded)
        return true;
    if (AskToClose())
        return true;
    // However the project came to stay open (Cancel, a save that failed or whose file dialog
    // was cancelled, a table window that stayed), an exit in progress is over: windows that
    // are closed later must not reach its reopen list.
    if (mdiZR4Setup* main = MainWindow()) {
        main->SaveSessionList = false;
        main->SessionProjIndex = 0;
    }
    return false;
}

bool frmZR4project::AskToClose() {
    try {
        bool tableWindowStays = false;
        for (int i = 0; i < kTableSlots; ++i)
            if (!CloseTableWindow(i))
                tableWindowStays = true;
        if (tableWindowStays)
            return false;
        if (!UnsavedData)
            return true;
        // The question is asked at every close attempt: a No given during an exit that another
        // window then cancelled does not hold for the project's next close.
        const MsgAnswer answer =
            UI().MsgBox("Do you want to save changes to " + FileBaseName(m_ProjectFileName) + "?",
                        MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Yes)
            return SaveProject(); // the project stays open when it could not be saved
        return answer == MsgAnswer::No;
    } catch (const std::exception& e) {
        ShowPageError(e);
        return false;
    }
}

bool frmZR4project::SaveProject() {
    try {
        if (m_IsNew) {
            mdiZR4Setup& main = Main();
            main.cdgFileName = m_ProjectFileName;
            const QString path =
                UI().GetSaveFileName({"Save As", "ZRP Files (*.zrp)|*.zrp|All Files (*.*)|*.*", "zrp",
                                      main.cdgFileName, true, 1, FileRefusalFor(this)});
            if (path.isEmpty())
                return false;
            main.cdgFileName = path;
            // A failed write leaves the project as it was, its file name included.
            const QString previous = m_ProjectFileName;
            m_ProjectFileName = path;
            try {
                SaveFile(path);
            } catch (...) {
                m_ProjectFileName = previous;
                throw;
            }
            m_IsNew = false;
        } else {
            SaveFile(m_ProjectFileName);
        }
        SetFileCaption(false);
        return true;
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowProgramError(e);
        return false;
    } catch (const std::exception& e) {
        ShowProgramError(e);
        return false;
    }
}

void frmZR4project::FormUnload() {
    if (m_Unloaded)
        return;
    m_Unloaded = true;
    mdiZR4Setup* main = MainWindow();
    const bool exiting = main && main->SaveSessionList;
    // Closing a connected project is a disconnect: the board is told what the button would tell
    // it (AUTO mode back when that is chosen, else the project's active table).
    m_Link->DisconnectAtClose(exiting ? BoardLink::Closing::ProgramExit : BoardLink::Closing::OneWindow);
    try {
        if (exiting && !m_IsNew) {
            Settings().SetString(QStringLiteral("ZR4Proj%1").arg(main->SessionProjIndex), m_ProjectFileName);
            ++main->SessionProjIndex;
        }
    } catch (const std::exception& e) {
        ShowPageError(e);
    }
    try {
        // The element and its port are free for other windows as soon as the project has closed.
        m_Link->GiveSlotBack();
    } catch (const std::exception& e) {
        ShowPageError(e);
    }
    if (m_Status)
        m_Status->hide();
}

void frmZR4project::closeEvent(QCloseEvent* event) {
    if (!m_Unloaded) {
        if (!QueryUnload()) {
            event->ignore();
            return;
        }
        FormUnload();
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// The project file

void frmZR4project::SaveFile(const QString& FileName) {
    RefuseFileOfAnotherWindow(FileName, this);
    ProjectFileContent content;
    for (int i = 0; i < kTableSlots; ++i) {
        const TableSlot& s = m_TableSlots[static_cast<std::size_t>(i)];
        if (!s.FileName.isEmpty())
            content.FileNames[static_cast<std::size_t>(i)] =
                TableNameToStore(FileName, s.FileName, s.NameAsRead);
        if (TableWindow(s.WindowIndex.toInt()))
            content.OpenWindows = static_cast<std::uint8_t>(content.OpenWindows | (1u << i));
    }
    content.Port = m_ProjectPort;
    content.Form = m_ProjectForm;
    AskBeforeSavingOver(m_FileStamp, FileName, kProjectFileKind);
    m_FileStamp = WriteProjectFile(FileName, content);
    UnsavedData = false;
    FileWritten(FileName, this);
}

void frmZR4project::FileWrittenElsewhere(const QString& path) {
    if (SameFile(HeldFile(), path))
        DataChanged();
    // The tree shows what each slot's file holds now.
    for (const TableSlot& s : m_TableSlots)
        if (SameFile(s.FileName, path)) {
            RefreshTree();
            return;
        }
}

QString frmZR4project::RefusalForWriter(const QString& path, const QWidget* writer) const {
    // Two slots on one file would download it twice and follow each other's saves: a table
    // window is not saved under the file of another of the project's tables.
    for (int i = 0; i < kTableSlots; ++i) {
        const TableSlot& s = m_TableSlots[static_cast<std::size_t>(i)];
        if (writer && TableWindow(s.WindowIndex.toInt()) == writer) {
            for (int k = 0; k < kTableSlots; ++k) {
                if (k != i && SameFile(m_TableSlots[static_cast<std::size_t>(k)].FileName, path))
                    return QStringLiteral("\"%1\" is the file of table %2 in the project \"%3\".  Save "
                                          "under another name, or give table %2 another file first.")
                        .arg(MiddleShortenedPath(path))
                        .arg(k)
                        .arg(windowTitle());
            }
            return {};
        }
    }
    return {};
}

void frmZR4project::OpenedAgain() {
    if (!m_IsNew && !m_Unloaded &&
        ReadAgainWhenOpened(m_FileStamp, m_ProjectFileName, kProjectFileKind, UnsavedData))
        ReloadProject();
}

void frmZR4project::ReloadProject() {
    ProjectFileContent content;
    ProjectReadStage reached = ProjectReadStage::Nothing;
    FileStamp stamp;
    try {
        ReadProjectFile(m_ProjectFileName, content, reached, &stamp);
    } catch (const ZrError& e) {
        UI().MsgBox(CannotReadAgainText(m_ProjectFileName, QString::fromStdString(e.description())));
        DataChanged();
        return;
    }
    std::array<QString, kTableSlots> files;
    std::vector<int> reopen;
    for (int i = 0; i < kTableSlots; ++i) {
        const TableSlot& s = m_TableSlots[static_cast<std::size_t>(i)];
        files[static_cast<std::size_t>(i)] =
            TablePathInProject(m_ProjectFileName, content.FileNames[static_cast<std::size_t>(i)]);
        const QString& file = files[static_cast<std::size_t>(i)];
        if (s.FileName == file || SameFile(s.FileName, file))
            continue;
        // A window never shows one file's settings under another file's name: it closes, asking
        // its own question. One whose close is cancelled keeps its file, and the project stays as
        // it was, no longer its file's.
        const int windowIndex = s.WindowIndex.toInt();
        if (TableWindow(windowIndex))
            reopen.push_back(i);
        if (!CloseTableWindow(windowIndex)) {
            DataChanged();
            return;
        }
    }
    for (int i = 0; i < kTableSlots; ++i) {
        TableSlot& s = m_TableSlots[static_cast<std::size_t>(i)];
        s.NameAsRead = content.FileNames[static_cast<std::size_t>(i)];
        s.FileName = files[static_cast<std::size_t>(i)];
    }
    m_ProjectForm = content.Form;
    m_ProjectPort = content.Port;
    ShowPortOfFile();
    m_FileStamp = stamp;
    UnsavedData = false;
    SetFileCaption(false);
    RefreshTree();
    for (int i : reopen)
        if (m_TableSlots[static_cast<std::size_t>(i)].FileFound)
            ShowFile(i);
}

void frmZR4project::ShowPortOfFile() {
    // The chooser of a connected project shows the port it is connected through.
    if (Link().Connected())
        return;
    const double port = Val(m_ProjectPort.toStdString());
    if (port != 255 && port != 0) {
        // A number that no port can have is left out of the chooser.
        if (port >= 1 && port <= PortDirectory::kMaxNumber && port == Int(port))
            PortList1->Port(static_cast<int>(port));
    }
}

void frmZR4project::LoadProject() {
    ProjectReadStage reached = ProjectReadStage::Nothing;
    try {
        ProjectFileContent content;
        FileStamp stamp;
        // A relative name is the project folder's file, whatever folder the program started in.
        auto takeNames = [&] {
            m_ProjectForm = content.Form;
            for (int i = 0; i < kTableSlots; ++i) {
                TableSlot& s = m_TableSlots[static_cast<std::size_t>(i)];
                s.NameAsRead = content.FileNames[static_cast<std::size_t>(i)];
                s.FileName = TablePathInProject(m_ProjectFileName, s.NameAsRead);
            }
        };
        try {
            ReadProjectFile(m_ProjectFileName, content, reached, &stamp);
        } catch (const ZrError&) {
            if (reached != ProjectReadStage::Nothing)
                takeNames();
            throw;
        }
        takeNames();
        m_ProjectPort = content.Port;

        for (int i = 0; i < kTableSlots; ++i) {
            // A file that cannot be read is shown in the tree with its reason, like a missing
            // one, and gets no window: the tree rebuild after the load says it, once.
            TableSlot& s = m_TableSlots[static_cast<std::size_t>(i)];
            RefreshTableSlot(s);
            if (s.FileFound && (content.OpenWindows & (1u << i)))
                ShowFile(i);
        }

        ShowPortOfFile();
        m_FileStamp = stamp;
        UnsavedData = false;
        SetFileCaption(false);
    } catch (const std::exception& e) {
        ShowProgramError(e);
        // A save must never put an empty project or a part of the file in the file's place: the
        // window is not tied to the file it could not read.
        m_FileRead = reached == ProjectReadStage::Nothing ? FileRead::Nothing : FileRead::Partly;
        m_IsNew = true;
    }
}

void frmZR4project::DataChanged() {
    UnsavedData = true;
    if (!m_IsNew)
        SetFileCaption(true);
}

void frmZR4project::PortList1_PortChanged() {
    // A port that differs from the one the project holds is a change to save, the first choice
    // after opening the file as much as any later one.
    const QString chosen = QString::number(PortList1->Port());
    if (chosen != m_ProjectPort) {
        m_ProjectPort = chosen;
        DataChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// The tree and the slots

void frmZR4project::RefreshTree() {
    m_Rebuilding = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_Rebuilding};

    // The user's place in the tree survives the rebuild.
    const QTreeWidgetItem* current = tvProject->currentItem();
    const QString selected = current && current->isSelected() ? KeyOf(current) : QString();
    tvProject->clear();
    auto* root = new QTreeWidgetItem(tvProject, QStringList("ZR4 Tables"));
    root->setData(0, Qt::UserRole, kRootKey);
    root->setExpanded(true);
    for (int i = 0; i < kTableSlots; ++i) {
        TableSlot& s = m_TableSlots[static_cast<std::size_t>(i)];
        RefreshTableSlot(s);
        if (frmZR4ModuleWizard* w = TableWindow(s.WindowIndex.toInt()))
            w->TableNum(static_cast<std::int16_t>(i));
        auto* node = new QTreeWidgetItem(root, QStringList(TableNodeText(i, s)));
        node->setData(0, Qt::UserRole, TableNodeKey(i));
        if (!s.ReadError.isEmpty())
            node->setToolTip(0, s.ReadError);
        AddTableDetails(i);
        node->setExpanded(s.Expanded);
    }
    root->setExpanded(true);
    if (QTreeWidgetItem* again = selected.isEmpty() ? nullptr : Node(selected))
        tvProject->setCurrentItem(again);
}

void frmZR4project::AddTableDetails(int NKey) {
    const TableSlot& s = m_TableSlots[static_cast<std::size_t>(NKey)];
    QTreeWidgetItem* node = Node(TableNodeKey(NKey));
    for (const QString& line : TableDetails(s))
        new QTreeWidgetItem(node, QStringList(line));
}

void frmZR4project::LoadTableFile(int NKey) {
    zr4::LoadTableFile(m_TableSlots[static_cast<std::size_t>(NKey)]);
}

void frmZR4project::InsertFile() {
    try {
        const int k = SelectedSlot();
        if (k < 0)
            return;
        mdiZR4Setup& main = Main();
        const QString path =
            UI().GetOpenFileName({"Select TXT File", "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*", "txt",
                                  main.cdgFileName, true});
        if (path.isEmpty())
            return;
        main.cdgFileName = path;
        // The slot's file is read whole at every rebuild: a pipe, a device or a file far too
        // large for a configuration file is refused now, before the slot takes it.
        if (QFileInfo::exists(path)) {
            QByteArray bytes;
            QString error;
            if (!ReadUserFile(path, kConfigurationFileKind, &bytes, &error))
                throw ZrError(ErrDownload, error.toStdString());
        }

        TableSlot& s = m_TableSlots[static_cast<std::size_t>(k)];
        if (!s.FileName.isEmpty()) {
            const int windowIndex = s.WindowIndex.toInt();
            frmZR4ModuleWizard* before = TableWindow(windowIndex);
            const QPointer<QWidget> oldFrame = before ? before->parentWidget() : nullptr;
            // A window whose own close was cancelled keeps its file, and so does the slot: a
            // window never shows one file's settings under another file's name.
            if (!CloseTableWindow(windowIndex))
                return;
            s.FileName = path;
            if (before) {
                ShowFile(k);
                ActivateWhenGone(oldFrame, TableWindow(windowIndex));
            }
        } else {
            s.FileName = path;
        }
        RefreshTree();
        DataChanged();
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowProgramError(e);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void frmZR4project::ActivateWhenGone(const QPointer<QWidget>& oldFrame, QWidget* window) {
    // The closed window's frame goes only later, and with it the window system hands the focus
    // to whatever child comes next, which then becomes the active one. The new window is made
    // active again once the old frame has gone.
    auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    if (!sub || !oldFrame)
        return;
    connect(
        oldFrame, &QObject::destroyed, sub,
        [sub] {
            if (mdiZR4Setup* main = MainWindow())
                main->BringForward(sub->widget());
        },
        Qt::QueuedConnection);
}

void frmZR4project::ShowFile(int NKey) {
    try {
        const TableSlot& s = m_TableSlots.at(static_cast<std::size_t>(NKey));
        const int windowIndex = s.WindowIndex.toInt();
        if (frmZR4ModuleWizard* open = TableWindow(windowIndex)) {
            open->OpenedAgain();
            Main().BringForward(open);
            return;
        }
        if (!TableFileExists(s.FileName))
            throw ZrError(ErrDownload, (s.FileName + " does not exist.").toStdString());
        // A window never opens on a file it cannot read: it would show defaults under the
        // file's name, and a save would put them in place of the file.
        CheckTableFileReadable(s.FileName);
        mdiZR4Setup& main = Main();

        auto* w = new frmZR4ModuleWizard;
        w->IsNew = false;
        w->MixerFileName = s.FileName;
        try {
            w->Form_Load();
        } catch (...) {
            delete w;
            throw;
        }
        // A table window stands for its slot's file: one that did not read it whole (the user
        // stopped at an invalid line) is not opened; its own box has said why.
        if (w->LoadedFile() != ChildWindow::FileRead::Whole) {
            delete w;
            return;
        }
        main.ShowChild(w);
        w->OwnerProject(this);
        m_TableWindows[static_cast<std::size_t>(windowIndex)] = w;
        connect(w, &frmZR4ModuleWizard::FileRenamed, this, [this, w] { TableWindowRenamed(w); });
        w->WindowOpen = true;
        w->WindowNumber(s.WindowIndex);
        w->TableNum(static_cast<std::int16_t>(NKey));
        // Every field the probe read, the serial number's bytes among them.
        Link().PutStatusInto(w->Moduleinfo);
        w->UseLink(&Link());
        w->Connected(Link().Connected());
        w->ZR4boardFromProject = ZR4board;
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowProgramError(e);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void frmZR4project::TableWindowRenamed(frmZR4ModuleWizard* w) {
    // The table window saved its settings under another name (Save File As): the slot takes
    // that file, so that the tree, the project file and a download all mean the file the user
    // sees and saved, not the one the window was opened on.
    for (TableSlot& s : m_TableSlots) {
        if (TableWindow(s.WindowIndex.toInt()) != w || s.FileName == w->MixerFileName)
            continue;
        s.FileName = w->MixerFileName;
        s.NameAsRead.clear();
        RefreshTree();
        DataChanged();
        return;
    }
}

void frmZR4project::RemoveFile() {
    const int k = SelectedSlot();
    if (k < 0)
        return;
    TableSlot& s = m_TableSlots[static_cast<std::size_t>(k)];
    if (CloseTableWindow(s.WindowIndex.toInt()))
        s.FileName.clear();
    DataChanged();
    RefreshTree();
}

void frmZR4project::ViewFile() {
    const int k = SelectedSlot();
    if (k >= 0)
        ShowFile(k);
}

void frmZR4project::tvProject_DblClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    const int k = SlotOfKey(KeyOf(item));
    if (k < 0) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    // A table node keeps its expansion: the double click opens its file instead.
    if (!m_TableSlots[static_cast<std::size_t>(k)].FileName.isEmpty())
        ShowFile(k);
    else
        InsertFile();
}

void frmZR4project::tvProject_MouseDown(const QPoint& pos) {
    if (QTreeWidgetItem* item = tvProject->itemAt(pos))
        tvProject->setCurrentItem(item);
}

void frmZR4project::tvProject_MouseUp(Qt::MouseButton Button, const QPoint& pos) {
    if (Button != Qt::RightButton)
        return;
    BringToFront();
    setFocus();
    const int k = SelectedSlot();
    mdiZR4Setup* main = MainWindow();
    if (k < 0 || !main)
        return;
    const TableSlot& s = m_TableSlots[static_cast<std::size_t>(k)];
    main->mnuEnterFile->setEnabled(true);
    // A file that cannot be read can be removed as well as replaced.
    main->mnuRemoveFile->setEnabled(s.FileFound || !s.ReadError.isEmpty());
    main->mnuViewFile->setEnabled(s.FileFound);
    main->mnuTable->exec(tvProject->viewport()->mapToGlobal(pos));
}

void frmZR4project::tvProject_Expand(QTreeWidgetItem* Node) {
    if (m_Rebuilding)
        return;
    const int k = SlotOfKey(KeyOf(Node));
    if (k >= 0)
        m_TableSlots[static_cast<std::size_t>(k)].Expanded = true;
}

void frmZR4project::tvProject_Collapse(QTreeWidgetItem* Node) {
    if (m_Rebuilding)
        return;
    const QString key = KeyOf(Node);
    if (key == kRootKey) {
        Node->setExpanded(true);
        return;
    }
    const int k = SlotOfKey(key);
    if (k >= 0)
        m_TableSlots[static_cast<std::size_t>(k)].Expanded = false;
}

QString frmZR4project::tvProject_OLEStartDrag() {
    const QString key = KeyOf(tvProject->currentItem());
    const int k = SlotOfKey(key);
    m_DragIndex = k >= 0 ? k : kNoDragSlot;
    m_Dragging = true;
    m_DragStartKey = key;
    return key;
}

bool frmZR4project::tvProject_OLEDragOver(QTreeWidgetItem* target) {
    return target && m_Dragging && SlotOfKey(KeyOf(target)) >= 0 && m_DragIndex < kTableSlots;
}

void frmZR4project::tvProject_OLEDragDrop(QTreeWidgetItem* target) {
    const QString key = KeyOf(target);
    try {
        if (target && DropAccepted(m_DragIndex, key)) {
            MoveTableSlot(m_TableSlots, m_DragIndex, SlotOfKey(key));
            DataChanged();
        }
        RefreshTree();
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
    m_Dragging = false;
}

void frmZR4project::DragLeft() {
    // While the drag is over a table node, that node shows as the drop target; anywhere else
    // the node the drag started on is the selected one again.
    if (!m_Dragging)
        return;
    if (QTreeWidgetItem* start = Node(m_DragStartKey))
        tvProject->setCurrentItem(start);
}

void frmZR4project::DragEnded() {
    // A drag dropped anywhere but on this tree leaves the selection where it started.
    DragLeft();
    m_Dragging = false;
    m_DragIndex = kNoDragSlot;
    m_DragStartKey.clear();
}

// ---------------------------------------------------------------------------------------------
// The board

bool frmZR4project::ReadMixer(const std::string& line, std::string& inBuffer, long Timeout,
                              BoardExchange::Pending pending, const char* ending) {
    return Link().ReadMixer(line, inBuffer, Timeout, pending, ending);
}

bool frmZR4project::SendCommand(const std::string& CommandName, std::string& Response) {
    return Link().SendCommand(CommandName, Response);
}

std::string frmZR4project::NoFreePortText() const {
    return kNoFreePort;
}

void frmZR4project::LinkProbed(bool /*found*/, bool olderBoard) {
    // Worked out at every connection: a board met earlier says nothing about this one.
    ZR4board = olderBoard ? 1 : 0;
}

void frmZR4project::ShowLink(const BoardLink& link) {
    fraComm->Show(link);
    cwbDownload->setEnabled(link.BoardAnswered());
}

void frmZR4project::LinkStateChanged(bool connected) {
    if (!connected) {
        TellTableWindowsConnected(false);
        return;
    }
    for (const TableSlot& s : m_TableSlots) {
        frmZR4ModuleWizard* w = m_TableWindows[static_cast<std::size_t>(s.WindowIndex.toInt())];
        if (!w)
            continue; // a window that is not loaded is told when it is shown
        Link().PutStatusInto(w->Moduleinfo);
        if (w->WindowOpen)
            w->Connected(true);
        w->ZR4boardFromProject = ZR4board;
    }
}

void frmZR4project::LinkRunsOtherSettings() {
    // Every table window on the link: what the board runs is not what it shows any more.
    for (const TableSlot& s : m_TableSlots)
        if (frmZR4ModuleWizard* w = TableWindow(s.WindowIndex.toInt()))
            w->BoardRunsOtherSettings();
}

void frmZR4project::LinkIdentityChanged() {
    // The board's identity has one copy, the link's: every table window's module follows it (a
    // window not loaded takes it when it is shown).
    for (frmZR4ModuleWizard* w : m_TableWindows)
        if (w) {
            Link().PutIdentityInto(w->Moduleinfo);
            // Its serial number label shows the link's copy.
            if (w->WindowOpen)
                w->fraComm->Show(Link());
        }
}

void frmZR4project::TellTableWindowsConnected(bool connected) {
    for (const TableSlot& s : m_TableSlots)
        if (frmZR4ModuleWizard* w = TableWindow(s.WindowIndex.toInt()))
            w->Connected(connected);
}

void frmZR4project::cmbTable_Click() {
    try {
        // A refused or unanswered pick leaves the combo on the board's table.
        if (!Link().TableChosen(cmbTable->currentText().toStdString()))
            ResetMousePointer();
    } catch (const std::exception& e) {
        EndWithPageError(e);
    }
}

void frmZR4project::cwbComm_ValueChanged(bool Value) {
    Link().ButtonToggled(fraComm->ConnectAsked(Value), PortList1->Port());
}

void frmZR4project::EndDownload() {
    m_MainDisabled.reset();
    if (m_Status)
        m_Status->hide();
    ResetMousePointer();
}

void frmZR4project::DownloadEndedOn(int table, const std::vector<int>& written) {
    // Every table the download wrote ended every window's claim; the board now runs what the
    // project's table stores, which is its file as the download sent it when it was written,
    // unless its power sequences were converted or cleared on the way.
    if (Link().TableUnknown() || Link().TableOfBoard() != table ||
        std::find(written.begin(), written.end(), table) == written.end())
        return;
    const TableSlot& s = m_TableSlots[static_cast<std::size_t>(table)];
    if (s.BoardStyle != ZR4board)
        return;
    if (frmZR4ModuleWizard* w = TableWindow(s.WindowIndex.toInt()))
        w->BoardRunsFile(s.Stamp);
}

void frmZR4project::cwbDownload_ValueChanged(bool Value) {
    // A press while an operation runs is ignored, as on every button of the window.
    if (!Value || BusyPointerShown())
        return;
    BringToFront();
    try {
        RefreshTree();
        for (const TableSlot& s : m_TableSlots) {
            frmZR4ModuleWizard* w = TableWindow(s.WindowIndex.toInt());
            if (!w || !w->UnsavedData)
                continue;
            const MsgAnswer answer = UI().MsgBox("Do you want to save changes to " + s.FileName +
                                                     " (only saved changes will be downloaded)?",
                                                 MsgButtons::YesNoCancel);
            if (answer == MsgAnswer::Cancel)
                return;
            // Changes the user wanted on the board but that never reached the file would
            // otherwise be replaced by the file's older settings under a success message.
            if (answer == MsgAnswer::Yes && !w->SaveForQuestion()) {
                UI().MsgBox("Nothing was downloaded: the changes to " + s.FileName + " were not saved.");
                return;
            }
        }

        ShowBusyPointer();
        RefreshTree();
        m_MainDisabled = std::make_unique<MainWindowDisabled>();
        if (!m_Status)
            m_Status = new frmTableStatus(MainWindow() ? static_cast<QWidget*>(MainWindow()) : this);
        m_Status->lblStatus->setText("Saving...");
        m_Status->show();
        LetWindowEventsRun();

        ValidateProjectTables(m_TableSlots);
        const bool oldStyleBoard = ZR4board != 0;
        const SequenceStyleResult style = ReconcileSequenceStyles(m_TableSlots, oldStyleBoard);
        if (!style.message.isEmpty())
            UI().MsgBox(style.message);
        if (style.stop) {
            EndDownload();
            return;
        }

        const std::vector<int> tables = TablesToDownload(m_TableSlots);
        for (int i : tables) {
            m_Status->lblStatus->setText(QStringLiteral("Saving Table %1...").arg(i));
            LetWindowEventsRun();
            if (!Link().SelectTable(std::to_string(i), false)) {
                EndDownload();
                return;
            }
            // The table's file goes into it: no window's settings are what the board runs.
            Link().BoardRunsOtherSettings();
            const TableSlot& s = m_TableSlots[static_cast<std::size_t>(i)];
            for (const std::string& line :
                 TableDownloadLines(*s.TableData, oldStyleBoard, lblFirmwareVersion->text())) {
                std::string reply;
                if (!SendCommand(line, reply)) {
                    EndDownload();
                    return;
                }
                if (IsUnexpected(reply))
                    RaiseUnexpectedResponse(reply);
            }
            if (!Link().SelectTable(std::to_string(Link().ActiveTable()), true)) {
                EndDownload();
                return;
            }
        }
        DownloadEndedOn(Link().ActiveTable(), tables);
        m_MainDisabled.reset();
        if (m_Status)
            m_Status->hide();
        // A table the user filled whose file is gone or cannot be read was passed over: the board
        // not holding it is said, each such table with its reason, not covered by a success
        // message.
        UI().MsgBox(DownloadClosingText(m_TableSlots));
        ResetMousePointer();
    } catch (const std::exception& e) {
        // The download ends first (a lost line has released the project already): the box is
        // shown over a window that is usable again.
        EndDownload();
        ShowPageError(e);
    }
}

} // namespace zr4
