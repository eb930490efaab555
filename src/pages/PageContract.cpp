#include "pages/PageContract.h"

#include "base/VbCompat.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QString>
#include <QWidget>

namespace zr4 {

namespace {

// Takes the keys that would cancel the page before the dialog does. A control that uses Escape
// itself (an edit going back to its value) has had it by the time it reaches the page.
class EscapeKeeper : public QObject {
  public:
    explicit EscapeKeeper(QDialog& page) : QObject(&page) { page.installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::KeyPress ||
            !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            return false;
        event->accept();
        return true;
    }
};

} // namespace

void KeepOpenOnEscape(QDialog& page) {
    new EscapeKeeper(page);
}

void FollowBoardState(QDialog& page, bool& dataChanged, const std::function<void(bool)>& setSynced) {
    frmZR4ModuleWizard* w = MainWindow() ? MainWindow()->ActiveConnection() : nullptr;
    if (!w)
        return;
    QObject::connect(w, &frmZR4ModuleWizard::BoardRunsOther, &page, [&dataChanged, setSynced] {
        const bool changed = dataChanged;
        setSynced(false);
        dataChanged = changed;
    });
}

bool RecordSynced(bool Synced, bool loading, bool& dataChanged, bool& syncedWithBox) {
    if (!Synced)
        dataChanged = true;
    if (loading)
        return false;
    syncedWithBox = Synced;
    return true;
}

void ShowSyncedButtons(QWidget* apply, QWidget* save, bool Synced) {
    apply->setEnabled(!Synced);
    save->setEnabled(Synced);
}

void LeavePageStep(QDialog& page, frmZR4ModuleWizard& w, bool GoBack,
                   const std::function<std::string()>& storeAndValidate, const PageErrorHandler& onError) {
    try {
        const std::string problems = storeAndValidate();
        if (!problems.empty() && UI().MsgBox(QString::fromStdString(problems) + "\r\n\r\nContinue anyway?",
                                             MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        w.Canceled = false;
        w.GoBack = GoBack;
        page.accept();
    } catch (const ZrError& e) {
        onError(e);
    }
}

void SavePage(frmZR4ModuleWizard& w, int channel, const PageErrorHandler& onError) {
    try {
        w.Save(channel);
    } catch (const ZrError& e) {
        onError(e);
    }
}

void RestorePage(frmZR4ModuleWizard& w, int channel, const std::function<void()>& reload,
                 const PageErrorHandler& onError) {
    try {
        if (w.Restore(channel))
            reload();
    } catch (const ZrError& e) {
        onError(e);
    }
}

bool ApplyAndRecord(frmZR4ModuleWizard& w, int channel, bool before,
                    const std::function<void(bool)>& setSynced, const std::function<void()>& onSent) {
    const bool sent = w.ApplyCommands(channel);
    if (sent && onSent)
        onSent();
    // A failed attempt keeps the page's state only where the board still runs what the page
    // showed: lines that went out, or a board found on another table, end the window's claim.
    const bool synced = sent || (before && w.SyncedWithBox(channel));
    setSynced(synced);
    w.SyncedWithBox(channel, synced);
    return sent;
}

} // namespace zr4
