/*
 * Plays back queued answers in place of real dialogs for tests. Constructing one installs it as
 * the program's dialogs; destroying it puts the real ones back. Each box first records what it
 * showed, then Take hands it the front answer only when the kinds match. Otherwise the call is
 * noted as unexpected and the box returns what closing it would.
 */
#include "platform/ScriptedDialogs.h"

namespace zr4 {

ScriptedDialogs::ScriptedDialogs() {
    SetDialogs(this);
}
ScriptedDialogs::~ScriptedDialogs() {
    SetDialogs(nullptr);
}

ScriptedDialogs& ScriptedDialogs::Answer(MsgAnswer answer) {
    queue_.push_back({Kind::Message, answer, std::nullopt});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerInput(std::optional<QString> text) {
    // The answer field is unused here; a nullopt text makes InputBox act as cancelled.
    queue_.push_back({Kind::Input, MsgAnswer::OK, std::move(text)});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerOpen(QString path) {
    queue_.push_back({Kind::Open, MsgAnswer::OK, std::move(path)});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerSave(QString path) {
    queue_.push_back({Kind::Save, MsgAnswer::OK, std::move(path)});
    return *this;
}

QStringList ScriptedDialogs::Messages() const {
    QStringList out;
    for (const auto& s : shown_)
        if (s.kind == Kind::Message)
            out << s.text;
    return out;
}

void ScriptedDialogs::Clear() {
    queue_.clear();
    shown_.clear();
    unexpected_.clear();
}

// On a mismatch the front entry stays queued, so one unexpected box does not shift every later
// answer onto the wrong box.
bool ScriptedDialogs::Take(Kind kind, Queued& out, const QString& what) {
    if (queue_.empty() || queue_.front().kind != kind) {
        unexpected_ << what;
        if (onUnexpected)
            onUnexpected(what);
        return false;
    }
    out = queue_.front();
    queue_.pop_front();
    return true;
}

MsgAnswer ScriptedDialogs::MsgBox(const QString& text, MsgButtons buttons, const QString&, MsgIcon) {
    const QString shown = BoxText(text); // what the real box shows
    shown_.push_back({Kind::Message, shown, buttons, {}});
    Queued q;
    if (!Take(Kind::Message, q, "message box: " + shown)) {
        // The same answers QtDialogs::MsgBox gives for a closed box: OK for OK, No for YesNo,
        // Cancel otherwise.
        switch (buttons) {
        case MsgButtons::OK:
            return MsgAnswer::OK;
        case MsgButtons::YesNo:
            return MsgAnswer::No;
        default:
            return MsgAnswer::Cancel;
        }
    }
    return q.answer;
}

std::optional<QString> ScriptedDialogs::InputBox(const QString& prompt, const QString&, const QString&) {
    shown_.push_back({Kind::Input, prompt, MsgButtons::OKCancel, {}});
    Queued q;
    if (!Take(Kind::Input, q, "input box: " + prompt))
        return std::nullopt;
    return q.text;
}

QString ScriptedDialogs::GetOpenFileName(const FileDialogRequest& request) {
    shown_.push_back({Kind::Open, request.title, MsgButtons::OKCancel, request});
    Queued q;
    if (!Take(Kind::Open, q, "open dialog: " + request.title))
        return {};
    // An empty queued path comes back empty, as a cancel. A path with a line break shows a box,
    // which takes its own queued answer.
    return RefuseLineBreakInPath(*this, q.text.value_or(QString()));
}

QString ScriptedDialogs::GetSaveFileName(const FileDialogRequest& request) {
    shown_.push_back({Kind::Save, request.title, MsgButtons::OKCancel, request});
    // As the real dialog: a name the request refuses is said in a box, and the dialog stays open
    // for the next queued name.
    for (QString what = "save dialog: " + request.title;; what += " (after a refused name)") {
        Queued q;
        if (!Take(Kind::Save, q, what))
            return {};
        const QString path = q.text.value_or(QString());
        const QString why = request.refusal && !path.isEmpty() ? request.refusal(path) : QString();
        if (why.isEmpty())
            return RefuseLineBreakInPath(*this, path);
        // This refusal box takes a queued message answer too, so a test queues one between the
        // refused name and the next name.
        MsgBox(why, MsgButtons::OK, QString(), MsgIcon::Exclamation);
    }
}

} // namespace zr4
