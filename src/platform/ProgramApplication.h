#pragma once

#include <QApplication>
#include <functional>

namespace zr4 {

// The last resort for an exception that leaves an event handler or a slot uncaught: runs the
// delivery and, when it throws, shows the program error box (the pointer normal first) and
// returns false; the program goes on with its windows as they are. Any exception counts, also
// one that is no std::exception (shown as error 51, "Internal error").
bool DeliverGuarded(const std::function<bool()>& deliver);

// The program's application object: every event is delivered through DeliverGuarded, so that
// an uncaught exception no longer ends the program with every unsaved window; and through
// HeldKeys, so that a key already down when a dialog opens does not answer it (which reads the X
// server's own key events from its start).
class ProgramApplication : public QApplication {
  public:
    ProgramApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace zr4
