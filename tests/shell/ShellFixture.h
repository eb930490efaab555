#pragma once

#include "base/VbCompat.h"
#include "engine/CommSlots.h"
#include "engine/ProgramState.h"
#include "shell/ShellServices.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"
#include "support/StandInPage.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zr4::test {

// A main window on scripted dialogs and a settings file of its own, with the program-wide
// state and the shell's registered services as a fresh program has them.
class ShellTest : public ::testing::Test {
  protected:
    ShellTest() {
        ResetProgramState();
        Services() = ShellServices{};
        UseStandInPages();
    }
    ~ShellTest() override {
        main.reset();
        Services() = ShellServices{};
        UseStandInPages();
    }

    // Builds the main window and runs its start-up.
    mdiZR4Setup& Start() {
        main = std::make_unique<mdiZR4Setup>();
        main->show();
        main->Form_Load();
        return *main;
    }
    // Builds the main window without the start-up (no window is opened).
    mdiZR4Setup& Build() {
        main = std::make_unique<mdiZR4Setup>();
        main->show();
        return *main;
    }

    QString WriteFile(const QString& name, const QByteArray& content = "//Connection=\r\n\r\n") {
        QFile f(h.Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return h.Path(name);
    }

    QStringList Captions() const {
        QStringList out;
        for (QWidget* w : main->ChildForms())
            out << w->windowTitle();
        return out;
    }

    static QMdiSubWindow* Sub(QWidget* child) { return qobject_cast<QMdiSubWindow*>(child->parentWidget()); }

    static int UsedSlots() {
        int n = 0;
        for (int i = 0; i < CommSlotPool::kSlots; ++i)
            n += CommSlots().Tag(i) == "used";
        return n;
    }

    UiHarness h;
    std::unique_ptr<mdiZR4Setup> main;
};

// Lets a test look at the program as each box comes up (to drop a line at that moment, or to
// see the pointer), then answers the box from the script.
class BoxWatch : public Dialogs {
  public:
    BoxWatch(ScriptedDialogs& script, std::function<void(const QString&)> onBox)
        : script_(script), onBox_(std::move(onBox)) {
        SetDialogs(this);
    }
    ~BoxWatch() override { SetDialogs(&script_); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    MsgAnswer MsgBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon) override {
        onBox_(text);
        return script_.MsgBox(text, buttons, title, icon);
    }
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        return script_.InputBox(prompt, title, defaultText);
    }
    QString GetOpenFileName(const FileDialogRequest& request) override {
        return script_.GetOpenFileName(request);
    }
    QString GetSaveFileName(const FileDialogRequest& request) override {
        return script_.GetSaveFileName(request);
    }

  private:
    ScriptedDialogs& script_;
    std::function<void(const QString&)> onBox_;
};

// Takes every free serial-port slot for its lifetime, as 60 open windows would, and gives
// them back at its end.
class AllSlotsTaken {
  public:
    AllSlotsTaken() {
        while (CommSlot s = CommSlot::Take())
            taken_.push_back(std::move(s));
    }

  private:
    std::vector<CommSlot> taken_;
};

// Runs actions on the modal windows that open while `body` runs: each action gets the next new
// modal window, in order. Waits on the windows themselves, never on time.
inline void WithModals(std::vector<std::function<void(QWidget*)>> actions,
                       const std::function<void()>& body) {
    QTimer timer;
    QPointer<QWidget> last; // a page may be allocated where the previous one was
    std::size_t next = 0;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last || next >= actions.size())
            return;
        last = modal;
        actions[next++](modal);
    });
    timer.start();
    body();
    timer.stop();
    EXPECT_EQ(next, actions.size()) << "modal windows expected but not shown";
}

} // namespace zr4::test
