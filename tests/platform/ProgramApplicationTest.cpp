// The last resort where events are delivered: an exception that a slot or an event handler lets
// through shows the program error box, and the program goes on.

#include "platform/ProgramApplication.h"
#include "base/VbCompat.h"
#include "platform/BusyPointer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <functional>
#include <stdexcept>

using namespace zr4;

namespace {

struct NotAStdException {};

// An object that raises its signal when it is delivered an event, as a control raises its
// signals from its event handlers. (Qt's own widget code, compiled without exceptions, keeps what
// an exception unwinds past it, so the test raises the signal from its own handler.)
class Sender : public QObject {
    Q_OBJECT
  signals:
    void Fired();

  protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        emit Fired();
        return true;
    }
};

// Delivers one event through the event loop, as the window system's events are delivered.
void Deliver(Sender& sender) {
    QCoreApplication::postEvent(&sender, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&sender, QEvent::User);
}

} // namespace

TEST(ProgramApplicationTest, AnExceptionLeavingASlotShowsTheProgramErrorBoxAndTheProgramGoesOn) {
    // The tests run under the program's application object, as the program does.
    ASSERT_NE(dynamic_cast<ProgramApplication*>(QCoreApplication::instance()), nullptr);
    test::UiHarness h;
    Sender sender;

    struct Case {
        const char* what;
        std::function<void()> raise;
        QString box;
    } cases[] = {
        {"a ZrError", [] { throw ZrError(ErrTimeout, "COMM Timeout!"); },
         "COMM Timeout!\r\rError number = 0x80040001"},
        {"another std::exception", [] { throw std::out_of_range("vector index 12 out of range"); },
         "vector index 12 out of range\r\rError number = 0x33"},
        {"no std::exception", [] { throw NotAStdException{}; }, "Internal error\r\rError number = 0x33"},
    };
    std::function<void()> onFired;
    int deliveries = 0;
    QObject::connect(&sender, &Sender::Fired, [&] {
        ++deliveries;
        if (onFired)
            onFired();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        onFired = c.raise;
        ShowBusyPointer(); // left on by the operation the exception ended
        Deliver(sender);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{c.box});
        EXPECT_FALSE(BusyPointerShown()) << "the normal pointer comes back before the box";
    }

    // The program goes on: the next event is delivered and ends normally.
    h.dialogs.Clear();
    onFired = nullptr;
    Deliver(sender);
    EXPECT_EQ(deliveries, 4);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

TEST(ProgramApplicationTest, AnEventDeliveredWithoutExceptionKeepsItsResult) {
    test::UiHarness h;
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
    EXPECT_FALSE(DeliverGuarded([] { return false; }));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

#include "ProgramApplicationTest.moc"
