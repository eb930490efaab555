#pragma once

#include "shell/ChildWindow.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace zr4 {

class ChildWindow;
class ProjectWindow;
class frmZR4ModuleWizard;

// The multi-document main window: the program's only top-level window. It builds the program-wide
// tables, reopens the files of the last orderly exit, carries the menus, keeps the program's few
// settings and runs the exit. Pages, dialogs and maintenance commands reach the window the user
// works in through ActiveForm().
class mdiZR4Setup : public QMainWindow {
    Q_OBJECT
  public:
    explicit mdiZR4Setup(QWidget* parent = nullptr);
    ~mdiZR4Setup() override;

    // The start-up; called once the window is shown.
    void Form_Load();

    QMdiArea* mdiArea() const { return mdi_; }
    // The active child window's widget, or nullptr. It stays the same while a modal page is open.
    QWidget* ActiveForm() const;
    // The active child as a connection window, or nullptr.
    frmZR4ModuleWizard* ActiveConnection() const;
    // The child windows in the order they were opened.
    QList<QWidget*> ChildForms() const;

    // Open a window for a file, or a new connection window. A window of the kind that stands for
    // the file already is brought forward instead. A window that could not read its file is not
    // opened (nullptr), or opened as a new window when it read part of it.
    frmZR4ModuleWizard* OpenConnectionWindow(bool IsNew, const QString& FileName);
    QWidget* OpenProjectWindow(const QString& FileName);
    // Loads nothing: shows an already loaded child window as a modeless child and makes it active.
    QMdiSubWindow* ShowChild(QWidget* child);
    // The one way a child window comes forward (Open onto a window's file, the Window menu, a
    // project's table, the end of a download): shown normal if minimised, raised, made the active
    // child, and given the focus: `focus` when it can take it, else the control the user left
    // it on, else its first control that takes the focus, else its frame. The focus, not the
    // activation, decides which child stays active: when a dialog closes, or the main window is
    // enabled again, the window system hands the focus back to the main window's focus widget,
    // and the child holding that becomes the active one again.
    void BringForward(QWidget* form, QWidget* focus = nullptr);

    // Menu commands.
    void mnuNewConnection_Click();
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void mnuNewProject_Click();
    void mnuOpenProject_Click();
    void mnuSaveProject_Click();
    void mnuSaveProjectAs_Click();
    void mnuExit_Click();
    void mnuFile_Click();        // enabling rules, when the File menu opens
    void mnuMaintenance_Click(); // enabling rules, when the Maintenance menu opens
    void mnuSetFeedbackLevel_Click();
    void mnuManualHelp_Click();
    void mnuAbout_Click();
    void mnuEnterFile_Click();
    void mnuRemoveFile_Click();
    void mnuViewFile_Click();

    // The manual, beside the program or in its installed data folder; empty when in neither.
    static QString ManualPath();

    // Menus and items, named as the other windows refer to them.
    QMenu* mnuFile = nullptr;
    QAction* mnuNewConnection = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuNewProject = nullptr;
    QAction* mnuOpenProject = nullptr;
    QAction* mnuSaveProject = nullptr;
    QAction* mnuSaveProjectAs = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuMaintenance = nullptr;
    QAction* mnuCalibrate = nullptr;
    QAction* mnuContrastTable = nullptr;
    QAction* mnuFPGA = nullptr;
    QAction* mnuFPGAspeed = nullptr;
    QAction* mnuFontDownload = nullptr;
    QAction* mnuLoadEDID = nullptr;
    QAction* mnuReadEDID = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuSetFeedbackLevel = nullptr;
    QMenu* mnuWindow = nullptr;
    QAction* mnuWindowTile = nullptr;
    QAction* mnuWindowCascade = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuManualHelp = nullptr;
    QAction* mnuAbout = nullptr;
    // Never in the menu bar: the project window shows it as a pop-up menu over its tables.
    QMenu* mnuTable = nullptr;
    QAction* mnuEnterFile = nullptr;
    QAction* mnuRemoveFile = nullptr;
    QAction* mnuViewFile = nullptr;

    // The reopen list and the counters of new windows. The list is written only during an exit;
    // a child window that refuses to close clears SaveSessionList.
    bool SaveSessionList = false;
    std::int16_t SessionFileIndex = 0;
    std::int16_t SessionProjIndex = 0;
    std::int16_t NewConnectionCount = 0;
    std::int16_t NewProjectCount = 0;

    // The file name the file dialog starts with; New Connection and New Project set it.
    QString cdgFileName;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenus();
    void FillWindowMenu();
    void TileHorizontally();
    void Cascade();
    ProjectWindow* ActiveProject() const;          // raises when the active child is not a project window
    frmZR4ModuleWizard* RequireConnection() const; // raises when it is not a connection window
    void SaveProjectCaption(QWidget* project);
    void DeleteReopenList(const QString& prefix);
    // Makes a window a new one, named and captioned as New Connection or New Project names it.
    void NameNewConnection(frmZR4ModuleWizard* w);
    void NameNewProject(QWidget& w, ProjectWindow& project); // w is the project window's widget
    // Shows a window after its load, or deletes it when it read nothing of its file; false then.
    bool ShowLoaded(QWidget* w, ChildWindow::FileRead read, const std::function<void()>& nameAsNew);
    // The open window of a kind (ChildWindow::WindowType) that stands for the file, or nullptr.
    QWidget* WindowOfFile(const QString& FileName, int windowType) const;

    QMdiArea* mdi_;
};

// The program's main window, or nullptr before it exists.
mdiZR4Setup* MainWindow();

// Keeps the user's input away from every window while a long command runs (the main window
// disabled), from its construction until End() or its end, on every path. Disabling takes the
// focus away, and the window system would hand it to the first child that takes it when the
// main window is enabled again: the window that was active, and the control that had the focus,
// are brought forward again.
class MainWindowDisabled {
  public:
    MainWindowDisabled();
    ~MainWindowDisabled();
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;
    void End();

  private:
    QPointer<mdiZR4Setup> main_;
    QPointer<QWidget> form_;
    QPointer<QWidget> focus_;
};

// One file has one window that can always save it. Before anything writes `path` (a window's
// Save or Save As, its close or download question, a project's save, the maintenance commands'
// files; `writer` is the writing window, or nullptr), raises 0x80040006 when another open window
// stands for that file, naming that window so that the user can tell it from their own; that
// window would otherwise go on showing its settings under the name of a file holding others. A
// window writing the file it stands for itself is never refused. The project of a table window
// refuses it another slot's file too.
void RefuseFileOfAnotherWindow(const QString& path, const QWidget* writer);
// The sentence RefuseFileOfAnotherWindow raises, or "" when `writer` may write `path`.
QString RefusalOfFile(const QString& path, const QWidget* writer);
// The same rule for a save dialog (FileDialogRequest::refusal), so that the dialog refuses such a
// name before it asks whether to replace the file, and stays open for another one.
std::function<QString(const QString&)> FileRefusalFor(const QWidget* writer);
// After a write that RefuseFileOfAnotherWindow let through: every other window is told, so that a
// window standing for the same file (a project's table window beside a stand-alone window, two
// projects sharing a table) marks that it no longer shows its file's settings, and a project
// rereads the slots naming it.
void FileWritten(const QString& path, const QWidget* writer);

// The connection window that pages, dialogs and maintenance commands work on: the main window's
// active connection window. Raises error 91 when there is none (or the active child is a project
// window), as reaching for a window that is not there would.
frmZR4ModuleWizard& ActiveWizard();

} // namespace zr4
