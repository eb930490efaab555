#pragma once

#include <QString>

class QWidget;

namespace zr4 {

// What the main window uses of every child window: its kind, and the two halves of closing.
// The exit asks every child first (QueryUnload) and unloads them only when none refused.
class ChildWindow {
  public:
    virtual ~ChildWindow() = default;
    // 0 connection window, 1 project window.
    virtual int WindowType() const = 0;
    // The window's load: runs once, after the opener has set its members and before it is shown.
    virtual void Form_Load() = 0;
    // Asks to save unsaved data; false when the window refuses to close.
    virtual bool QueryUnload() = 0;
    // Gives back what the window holds and records it in the reopen list during an exit.
    // Runs once; closing the window afterwards asks nothing more.
    virtual void FormUnload() = 0;
    // True for a window that another window closes with itself (a project's table window):
    // the exit leaves it to its owner, which asks for it and closes it first.
    virtual bool ClosedByOwner() const { return false; }
    // The file the window stands for, which its Save writes; "" while it has none (a new window).
    virtual QString HeldFile() const { return {}; }
    // Another window or command has just written `path` (RefuseFileOfAnotherWindow let it). A
    // window standing for that file no longer shows what the file holds and marks itself so.
    virtual void FileWrittenElsewhere(const QString& path) { (void)path; }
    // The user opened the window's file once more (Open Connection, Open Project, the reopen list,
    // View File): the window is to show what the file holds now. Where the file changed since the
    // window read or wrote it, a window without changes reads it again, and one with changes asks
    // whether to give them up and read it again.
    virtual void OpenedAgain() {}
    // Why `writer` may not write `path` though no open window stands for it (a project's table
    // window onto the file of another of the project's slots); "" when nothing here forbids it.
    virtual QString RefusalForWriter(const QString& path, const QWidget* writer) const {
        (void)path;
        (void)writer;
        return {};
    }

    // How the load read the file the window was opened for. A window is tied to a file only when
    // it read it whole; otherwise it turns itself into a new window (IsNew) at once, so that no
    // save can put what it holds in the file's place. Its opener then applies the one rule: a
    // window that read nothing of its file is not opened; one that read part of it (the user
    // stopped at an invalid line, or the file was refused after some of it was taken) opens as a
    // new, unnamed window holding what was read, where such a window makes sense (a project's
    // table window stands for its slot's file and is not opened either).
    enum class FileRead { Whole, Partly, Nothing };
    virtual FileRead LoadedFile() const { return FileRead::Whole; }
};

// What the main window's File menu and table menu call on a project window.
// Failures are raised as ZrError.
class ProjectWindow : public ChildWindow {
  public:
    int WindowType() const override { return 1; }
    virtual bool IsNew() const = 0;
    virtual void IsNew(bool value) = 0;
    virtual QString ProjectFileName() const = 0;
    virtual void ProjectFileName(const QString& value) = 0;
    virtual void SaveFile(const QString& FileName) = 0;
    virtual void InsertFile() = 0;
    virtual void RemoveFile() = 0;
    virtual void ViewFile() = 0;
};

} // namespace zr4
