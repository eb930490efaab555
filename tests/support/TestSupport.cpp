/*
 * Installs the harness's settings store globally while it lives, and fails the test on unexpected
 * or unused scripted dialogs.
 */
#include "support/TestSupport.h"

namespace zr4::test {

UiHarness::UiHarness() {
    dialogs.onUnexpected = [](const QString& what) { ADD_FAILURE() << "unexpected " << what.toStdString(); };
    settings = std::make_unique<SettingsStore>(dir.filePath("settings.ini"));
    SetSettings(settings.get());
}

UiHarness::~UiHarness() {
    // Uninstalled before the members, including the store, are destroyed.
    SetSettings(nullptr);
    if (!dialogs.AllAnswered())
        ADD_FAILURE() << "scripted answers left unused";
}

} // namespace zr4::test
