#pragma once

#include "platform/Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace zr4 {

// Dialogs answered from a script, for tests. Each shown box takes the next queued answer;
// every text and button set shown is kept in the transcript. A box with no queued answer,
// or of another kind than the one queued, is unexpected: it is recorded, onUnexpected is
// called (tests make that a failure) and the box gets its cancelling answer.
class ScriptedDialogs : public Dialogs {
  public:
    enum class Kind { Message, Input, Open, Save };

    struct Shown {
        Kind kind;
        QString text; // message text, input prompt, or dialog title
        MsgButtons buttons = MsgButtons::OK;
        FileDialogRequest request;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Queue answers, in the order the boxes will be shown.
    ScriptedDialogs& Answer(MsgAnswer answer);
    ScriptedDialogs& AnswerInput(std::optional<QString> text);
    ScriptedDialogs& AnswerOpen(QString path); // empty path = cancel
    ScriptedDialogs& AnswerSave(QString path);

    const std::vector<Shown>& Transcript() const { return shown_; }
    QStringList Messages() const; // the texts of the message boxes shown, in order
    const QStringList& Unexpected() const { return unexpected_; }
    bool AllAnswered() const { return queue_.empty(); }
    void Clear();

    std::function<void(const QString&)> onUnexpected;

    MsgAnswer MsgBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QString GetOpenFileName(const FileDialogRequest& request) override;
    QString GetSaveFileName(const FileDialogRequest& request) override;

  private:
    struct Queued {
        Kind kind;
        MsgAnswer answer = MsgAnswer::OK;
        std::optional<QString> text;
    };
    bool Take(Kind kind, Queued& out, const QString& what);

    std::deque<Queued> queue_;
    std::vector<Shown> shown_;
    QStringList unexpected_;
};

} // namespace zr4
