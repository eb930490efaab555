#pragma once

#include <QString>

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
