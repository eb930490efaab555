/*
 * Asks the questions about a window's file that changed on disk: each checks FileChangedSince
 * against the window's stamp first, and only a changed file brings up a box, whose text starts
 * with ChangedText.
 */
#include "shell/ChangedFile.h"

#include "base/VbCompat.h"
#include "platform/Dialogs.h"
#include "platform/ShortPath.h"

namespace zr4 {

namespace {

// The common opening of both questions, so they name the file alike.
QString ChangedText(const QString& path) {
    return "The file \"" + MiddleShortenedPath(path) +
           "\" changed since it was opened or saved, by another window or another program.";
}

} // namespace

// An unchanged file returns at once with no box; any answer but Yes throws, so the caller writes
// nothing.
void AskBeforeSavingOver(const FileStamp& stamp, const QString& path, const UserFileKind& kind) {
    if (!FileChangedSince(stamp, path, kind))
        return;
    if (UI().MsgBox(
            ChangedText(path) +
                "  Do you want to save over it?  No keeps the file as it is and the changes in this window.",
            MsgButtons::YesNo) != MsgAnswer::Yes)
        throw ZrError(ErrDialogCancel, "The file was not saved over.");
}

bool ReadAgainWhenOpened(const FileStamp& stamp, const QString& path, const UserFileKind& kind,
                         bool unsaved) {
    if (!FileChangedSince(stamp, path, kind))
        return false;
    // The || short-circuits, so a window without unsaved changes reads the changed file again with
    // no box.
    return !unsaved ||
           UI().MsgBox(
               ChangedText(path) +
                   "  Do you want to read it again and lose the changes in this window?  No keeps them.",
               MsgButtons::YesNo) == MsgAnswer::Yes;
}

QString CannotReadAgainText(const QString& path, const QString& why) {
    return "The file \"" + MiddleShortenedPath(path) +
           "\" changed since it was opened or saved and cannot be read again.  The window keeps what it "
           "shows, marked as not saved.\n\n" +
           why;
}

} // namespace zr4
