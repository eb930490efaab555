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

} // namespace zr4::test
