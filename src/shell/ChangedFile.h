#pragma once

#include "platform/AnsiFile.h"

#include <QString>

// A window writes over only what it read from its file or last wrote into it (FileStamp): another
// window or program may have written the file since. These are the questions it asks then, each
// said in one place.
namespace zr4 {

// Before a window writes `path` over the file it read or last wrote (`stamp`): when the file holds
// other bytes now (FileChangedSince), asks whether to save over it. No keeps both, the file as it
// is and the window's changes: it raises ZrError ErrDialogCancel, on which the save ends without a
// further box, as on a cancelled file dialog.
void AskBeforeSavingOver(const FileStamp& stamp, const QString& path, const UserFileKind& kind);

// The file of an open window was opened once more (Open, the reopen list, View File). True when the
// window is to read it again: it changed since the window read or wrote it, and the window has no
// changes of its own (`unsaved` false) or the user chose to give them up.
bool ReadAgainWhenOpened(const FileStamp& stamp, const QString& path, const UserFileKind& kind, bool unsaved);

// The box of a window that could not read its changed file again (`why`: the reader's reason). The
// window keeps what it shows, marked as not saved.
QString CannotReadAgainText(const QString& path, const QString& why);

} // namespace zr4
