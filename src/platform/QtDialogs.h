/*
 * Declares the Dialogs implementation that shows real Qt message, input and file boxes. UI() hands
 * out one of these unless SetDialogs has installed another implementation in its place.
 */
#pragma once

#include "platform/Dialogs.h"

namespace zr4 {

// The real dialogs: QMessageBox, QInputDialog, QFileDialog.
class QtDialogs : public Dialogs {
  public:
    MsgAnswer MsgBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QString GetOpenFileName(const FileDialogRequest& request) override;
    QString GetSaveFileName(const FileDialogRequest& request) override;
};

} // namespace zr4
