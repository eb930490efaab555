#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace zr4 {

// Whether a key is still down, as the window system says it: the one record of the program's keys,
// for its dialogs and its buttons alike.
//
// Each press belongs to a hold of its key. A press goes on with the hold before it (a repeat of a
// held key) when its key was not let go since: under X, where every key event that reaches the
// program is seen as the server sent it (also one that the toolkit then drops at a window that a
// dialog blocks), when no release of the key came since its last press, or when it comes with the
// time stamp of the release just before it (the server hands a repeat over as such a pair). Where
// there is no X server (the offscreen platform), the events' own marks are the truth: the
// toolkit's repeat flag, or that pair. Every other press begins a hold of its own, however soon
// after the last. No time bound is involved.
//
// A key already down when a dialog opens does not answer it: the dialog withholds the events of
// the holds whose press the program had begun to handle when it was shown (their repeats and their
// release), so the key answers it only once let go and pressed anew. While another program has the
// keyboard, the keys go there: when the keyboard comes back, a key that the X server says is up
// was let go. This holds for every dialog window (message and input boxes, file dialogs, the
// program's own modal dialogs and pages), because it is judged where the window system's key
// events reach a window. The program's application object hands every event to Deliver.
class HeldKeys : public QAbstractNativeEventFilter {
  public:
    static HeldKeys& Instance();

    // Reads the window system's own key events from now on, where it is X. Called once the
    // application object exists.
    void Watch();
    // Delivers `event` to `receiver` by `deliver`, unless it is a key that a dialog must not take.
    bool Deliver(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);
    // Whether the key press goes on with a hold of its key rather than begin one. A press that no
    // window system delivered (one a program makes) goes by its repeat flag alone.
    bool Repeats(const QKeyEvent& key) const;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    using KeyId = quint64; // the X key code; where X does not say, the toolkit's key in the high half
    struct Key {
        quint64 hold = 0;        // the hold of its last press; 0: none known
        bool down = false;       // pressed, and no release since
        bool released = false;   // let go, unless a press with the release's time stamp follows
        quint64 releaseTime = 0; // the time of that release; 0: none
        bool handled = false;    // the program has begun handling a press of the hold
    };
    struct Verdict {
        KeyId id = 0;
        quint64 hold = 0;
        bool repeat = false;
    };
    struct Seen { // a key event of the X server, until the toolkit delivers it
        KeyId id;
        quint64 time;
        bool press;
        Verdict verdict;
    };
    struct Box {
        QPointer<QWidget> dialog;
        QSet<quint64> holds; // the holds begun before it opened
    };

    Verdict Record(KeyId id, quint64 time, bool press, bool flagged, bool server);
    // What the record says of a key event of the toolkit: the server's event it came from (taken
    // when `take`), or where X does not say, its own marks (recorded when `take`).
    Verdict Judge(const QKeyEvent& key, bool take);
    void Opened(QWidget* dialog);
    void Closed(QWidget* dialog);
    Box* BoxOf(QObject* receiver);
    // The keys the X server holds down now, by key code; nothing where there is no X server.
    std::optional<QSet<KeyId>> ServerKeysDown() const;
    // A key let go where the program was not told (another program had the keyboard).
    void LetGoUnseen(Key& key);

    bool server_ = false; // X's own key events are read
    quint64 lastHold_ = 0;
    QHash<KeyId, Key> keys_;
    QList<Seen> seen_;
    QList<std::pair<const QKeyEvent*, Verdict>> delivering_; // key events whose handlers run now
    QList<Box> boxes_;
};

} // namespace zr4
