#pragma once

#include "platform/ScriptedDialogs.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zr4::test {

// Scripted dialogs whose unexpected boxes fail the running test, and a settings store in a
// temporary folder; both installed for the life of the object.
class UiHarness {
  public:
    UiHarness();
    ~UiHarness();
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

// The real dialogs while the object lives, for a box that takes the window system's input; then
// `scripted` again.
class RealDialogs {
  public:
    explicit RealDialogs(ScriptedDialogs& scripted) : scripted_(scripted) { SetDialogs(nullptr); }
    ~RealDialogs() { SetDialogs(&scripted_); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

  private:
    ScriptedDialogs& scripted_;
};

} // namespace zr4::test
