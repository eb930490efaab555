#pragma once

#include "engine/CommSlots.h"
#include "model/clsQYModuleProperties.h"
#include "platform/AnsiFile.h"
#include "shell/BoardLink.h"
#include "shell/ChildWindow.h"
#include "shell/ConnectionPanel.h"
#include "shell/ProjectSlots.h"

#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QMimeData;
class QRadioButton;

namespace zr4 {

class CWButton;
class PortList;
class MainWindowDisabled;
class frmZR4ModuleWizard;
class frmZR4project;

// The project's tree of table slots. It passes the mouse and the drag and drop on to the
// project window, and never moves nodes by itself: a drop reorders the slots, and the window
// then rebuilds the tree.
class ProjectTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit ProjectTree(frmZR4project* form, QWidget* parent = nullptr);

    // The drag format: the project that started the drag and the dragged node's key. Only a
    // drag that this tree started is ever accepted.
    static QString MimeType();
    // The data of a drag of the node with that key, started in the tree of `form`.
    static QMimeData* DragData(const frmZR4project* form, const QString& key);

  protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

  private:
    bool OwnDrag(const QMimeData* data) const;
    frmZR4project* form_;
};

// The status window of a project download: no code of its own.
class frmTableStatus : public QWidget {
    Q_OBJECT
  public:
    explicit frmTableStatus(QWidget* parent = nullptr);
    QLabel* lblStatus;

  protected:
    void showEvent(QShowEvent* event) override;
};

// The window that groups the configuration files of a board's eight tables: a tree of the eight
// slots, a table window for each slot on demand, the project file, and its own connection to a
// board, through which it downloads every table in one run.
class frmZR4project : public QWidget,
                      public ProjectWindow,
                      public ConnectionControls,
                      private BoardLinkOwner {
    Q_OBJECT
  public:
    explicit frmZR4project(QWidget* parent = nullptr);
    ~frmZR4project() override;

    // ProjectWindow
    void Form_Load() override;
    bool QueryUnload() override;
    void FormUnload() override;
    bool IsNew() const override { return m_IsNew; }
    void IsNew(bool value) override { m_IsNew = value; }
    FileRead LoadedFile() const override { return m_FileRead; }
    QString HeldFile() const override { return m_IsNew || m_Unloaded ? QString() : m_ProjectFileName; }
    void FileWrittenElsewhere(const QString& path) override;
    void OpenedAgain() override;
    QString RefusalForWriter(const QString& path, const QWidget* writer) const override;
    QString ProjectFileName() const override { return m_ProjectFileName; }
    void ProjectFileName(const QString& value) override { m_ProjectFileName = value; }
    void SaveFile(const QString& FileName) override;
    void InsertFile() override;
    void RemoveFile() override;
    void ViewFile() override;

    // Public members.
    bool UnsavedData = false;
    std::int16_t ZR4board = 0;

    void ShowFile(int NKey);
    void DataChanged();
    // Writes the line and collects its answer; says a time-out in its own box.
    bool ReadMixer(const std::string& line, std::string& inBuffer, long Timeout,
                   BoardExchange::Pending pending = BoardExchange::Pending::Leave,
                   const char* ending = "\r\n");
    bool SendCommand(const std::string& CommandName, std::string& Response);

    // Event handlers.
    void PortList1_PortChanged();
    void cmbTable_Click();
    void cwbComm_ValueChanged(bool Value);
    void cwbDownload_ValueChanged(bool Value);
    void tvProject_DblClick(QTreeWidgetItem* item);
    void tvProject_MouseDown(const QPoint& pos);
    void tvProject_MouseUp(Qt::MouseButton Button, const QPoint& pos);
    void tvProject_Expand(QTreeWidgetItem* Node);
    void tvProject_Collapse(QTreeWidgetItem* Node);
    // Drag and drop: the start records the dragged slot; the drag over tells whether a drop on
    // the node would be taken; the drop reorders the slots.
    QString tvProject_OLEStartDrag();
    bool tvProject_OLEDragOver(QTreeWidgetItem* target);
    void tvProject_OLEDragDrop(QTreeWidgetItem* target);
    // The drag left the tree or its drop targets: the dragged node is the selected one again.
    void DragLeft();
    // A drag that ended anywhere else is over as well.
    void DragEnded();
    bool Dragging() const { return m_Dragging; }

    // What the window shows and holds, for the main window and the tests.
    // The table window of a slot's window index while it is loaded, else nullptr.
    frmZR4ModuleWizard* TableWindow(int windowIndex) const;
    QString ProjectPort() const { return m_ProjectPort; }
    const clsQYModuleProperties& BoardStatus() const { return m_Link->Status(); }
    // The project's link to its board, which its table windows use as well.
    BoardLink& Link() { return *m_Link; }
    // The node of a key ("Root", "a0".."a7"), or nullptr.
    QTreeWidgetItem* Node(const QString& key) const;
    static QString KeyOf(const QTreeWidgetItem* node);

    // Controls.
    // (The connection controls are ConnectionControls'; the window never reads optConnection.)
    QCheckBox* chkDualChannel;
    QPushButton* cwbDownload;
    ProjectTree* tvProject;
    frmTableStatus* StatusWindow() const { return m_Status; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildForm();
    void RefreshTree();
    void AddTableDetails(int NKey);
    void LoadTableFile(int NKey);
    void LoadProject();
    // Reads the project file again after another program wrote it, in place: the port, the form
    // and the slots, whose table windows follow a slot that names another file now as they follow
    // Enter File. The link and its board stay.
    void ReloadProject();
    // The file's port in the chooser, where the chooser can show it.
    void ShowPortOfFile();
    void BringToFront();
    // Makes `window` the active child again once the frame of a closed window has gone.
    void ActivateWhenGone(const QPointer<QWidget>& oldFrame, QWidget* window);
    void SetFileCaption(bool unsaved);
    bool AskToClose(); // the close part of QueryUnload: true when the window may close
    bool SaveProject();
    bool CloseTableWindow(int windowIndex); // true when the window is not open afterwards
    void TableWindowRenamed(frmZR4ModuleWizard* w);
    void TellTableWindowsConnected(bool connected);
    // The project's part of the link's connect and disconnect.
    std::string NoFreePortText() const override;
    void LinkProbed(bool found, bool olderBoard) override;
    void LinkStateChanged(bool connected) override;
    void LinkRunsOtherSettings() override;
    void LinkIdentityChanged() override;
    void ShowLink(const BoardLink& link) override;
    void BringLinkWindowToFront() override {}
    void EndDownload();
    // A download that ended on the project's table: the table window whose file it wrote there
    // unchanged holds what the board runs.
    void DownloadEndedOn(int table, const std::vector<int>& written);
    int SelectedSlot() const;

    bool m_IsNew = false;
    FileRead m_FileRead = FileRead::Whole;
    QString m_ProjectFileName;
    std::unique_ptr<BoardLink> m_Link;
    TableSlotArray m_TableSlots;
    std::array<QPointer<frmZR4ModuleWizard>, kTableSlots> m_TableWindows;
    // The project's "Port" field, as the configuration's Connection field is the connection
    // window's: the chooser's port once it shows one, else the file's own text ("255", "0", or a
    // number the chooser cannot show), which a save keeps.
    QString m_ProjectPort = QStringLiteral("255");
    TextForm m_ProjectForm = TextForm::Ansi; // the form the file was read in, which its saves keep
    FileStamp m_FileStamp;                   // what the project read from its file or last wrote into it
    int m_DragIndex = kNoDragSlot;
    bool m_Dragging = false;
    QString m_DragStartKey; // the node the drag started on, selected again when it ends elsewhere
    bool m_Unloaded = false;
    bool m_Rebuilding = false;
    QPointer<frmTableStatus> m_Status;
    // The main window takes no input while the tables go to the board.
    std::unique_ptr<MainWindowDisabled> m_MainDisabled;
};

} // namespace zr4
