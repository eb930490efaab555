#pragma once

// What every setup page of the wizard does the same way with its window: leaving a step, Save,
// Restore and the bookkeeping around Apply. The pages keep their own controls, validation and
// error form and hand them in; the order of the steps lives here once.

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace zr4 {

class ZrError;
class frmZR4ModuleWizard;

// What a page does with a failure: show the page error box (platform/ErrorBoxes), as
// ShowPageError, or as EndWithPageError after Apply, Save and Restore, which may have set the
// pointer busy.
using PageErrorHandler = std::function<void(const ZrError&)>;

// The part of SetSynced every page shares. A change (Synced false) marks the page's data changed;
// while the page loads nothing more happens (false). Otherwise the page records the state in
// syncedWithBox (true); the page then shows it on its buttons where the window found the board.
bool RecordSynced(bool Synced, bool loading, bool& dataChanged, bool& syncedWithBox);
// Apply is offered while the board lacks the page's settings, Save once it holds them.
void ShowSyncedButtons(QWidget* apply, QWidget* save, bool Synced);

// A page ends only by its own buttons (Previous, Next or Finish) or its close box: Escape, which a
// dialog takes for its close box, would end the wizard and drop the page's work, wherever the
// focus stands. Every page calls this once it is built.
void KeepOpenOnEscape(QDialog& page);

// Leaves a wizard step. storeAndValidate stores every control into the model and returns the
// page's validation text; a non-empty text is asked about ("Continue anyway?") and No keeps the
// page open. Otherwise the window learns that the step was left (and in which direction) and the
// page closes. A failure goes to onError and the page stays open.
void LeavePageStep(QDialog& page, frmZR4ModuleWizard& w, bool GoBack,
                   const std::function<std::string()>& storeAndValidate, const PageErrorHandler& onError);

// Save: the window writes the channel's settings into the board's flash.
void SavePage(frmZR4ModuleWizard& w, int channel, const PageErrorHandler& onError);

// Restore: the window reads the board's saved settings back; the page reloads when it did.
void RestorePage(frmZR4ModuleWizard& w, int channel, const std::function<void()>& reload,
                 const PageErrorHandler& onError);

// A page shows whether the board runs its settings, as its window does. When the board comes to
// run something else while the page is open (the page's own Save or Apply found it on another
// table, a line timed out), the window says so and the page follows: Apply on, Save off. The
// page's settings have not changed, so nothing is marked changed. setSynced is the page's
// SetSynced. Every page calls this once it is built; without an active connection window it
// does nothing.
void FollowBoardState(QDialog& page, bool& dataChanged, const std::function<void(bool)>& setSynced);

// Sends the channel's stored settings. The page and the window then both record whether the board
// holds them: true after a send, otherwise what the page recorded before the attempt (before), as
// long as the window still holds it (an attempt that wrote lines, or found the board on another
// table, ended that).
// A page with more to do after a successful send, before the state is recorded, passes onSent.
// Throws what the send throws; the caller reports it in its own form.
bool ApplyAndRecord(frmZR4ModuleWizard& w, int channel, bool before,
                    const std::function<void(bool)>& setSynced, const std::function<void()>& onSent = {});

} // namespace zr4
