// Every board flow against every fault the simulated board can inject on the flow's line: the
// board falls silent, answers late, answers garbage, answers an error line, or drops the line in
// the middle of its reply. For every cell the flow ends, no success message follows a failure,
// the window ends in one of its stated states, and no file is left half-written.

#include "FlowFixture.h"

#include "LunetraCtl.h"
#include "engine/ProgramState.h"
#include "maintenance/EdidCommands.h"
#include "maintenance/EdidFiles.h"
#include "maintenance/FontDownload.h"
#include "maintenance/FpgaDownload.h"
#include "maintenance/MaintenanceSupport.h"
#include "maintenance/frmCalibrate.h"
#include "pages/contrast/frmContrastTable.h"
#include "pages/input/frmZR4Adjust.h"
#include "platform/BoardExchange.h"
#include "platform/BusyPointer.h"
#include "shell/ProjectFile.h"
#include "shell/frmZR4project.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zr4::test {
namespace {

// Goes on at every box, and keeps the texts of the message boxes.
class MatrixDialogs : public GoingOnDialogs {
  public:
    QStringList messages;
    // Sees each box as it opens (a user who takes a while to read it).
    std::function<void(const QString&)> onBox;

  protected:
    void Noted(const QString& text) override {
        // No box opens while a line waits for its answer: the user's reading time is not the
        // board's.
        EXPECT_FALSE(BoardExchange::Waiting()) << "a box inside a wait: " << text.toStdString();
        if (onBox)
            onBox(text);
        // What the box shows holds no control character (a reply's DC1 among them).
        const QString shown = BoxText(text);
        EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [](QChar c) {
            return c.category() == QChar::Other_Control && c != u'\r' && c != u'\n';
        })) << shown.toStdString();
        messages << text;
    }
};

enum class Fault {
    NoReply,
    LateReply,
    Garbage,
    ErrorLine,
    LineClosed,
    PowerCycle,          // the board goes silent with the power and starts afresh
    SplitReply,          // the reply comes in pieces of three bytes
    Dc3End,              // the reply ends with DC3 DC1
    LateInside,          // the reply comes just before the exchange's time-out
    LateOutside,         // the reply comes just after it
    LateOutsideThenNext, // the answer comes after the time-out, just as the next line is written
    ErrorBeforeEcho,     // "ERROR junk" arrives between the line and its echo
    ChatterBeforeEcho,   // text without an error arrives between the line and its echo
    OtherLineEcho,       // the board hears another line and answers that one
};

// Faults after which the window cannot know the board's table until it reads the board's status:
// the combo keeps what the board last reported.
bool TableUnknownAfter(Fault f) {
    return f == Fault::NoReply || f == Fault::PowerCycle || f == Fault::LateOutside ||
           f == Fault::LateOutsideThenNext || f == Fault::ErrorBeforeEcho || f == Fault::OtherLineEcho;
}

const char* Name(Fault f) {
    switch (f) {
    case Fault::NoReply:
        return "no reply";
    case Fault::LateReply:
        return "late reply";
    case Fault::Garbage:
        return "garbage";
    case Fault::ErrorLine:
        return "error line";
    case Fault::LineClosed:
        return "line closed";
    case Fault::PowerCycle:
        return "power cycle";
    case Fault::SplitReply:
        return "split reply";
    case Fault::Dc3End:
        return "DC3 DC1 end";
    case Fault::LateInside:
        return "late, just inside the time-out";
    case Fault::LateOutside:
        return "late, just outside the time-out";
    case Fault::LateOutsideThenNext:
        return "late, just outside the time-out, then the next command";
    case Fault::ErrorBeforeEcho:
        return "an error before the echo";
    case Fault::ChatterBeforeEcho:
        return "text before the echo";
    case Fault::OtherLineEcho:
        return "an echo of another line";
    }
    return "";
}

// The clock of the cells whose point is a reply just inside or just outside a time-out, and
// the board's side of it. It runs at a hundredth of real time, so that neither the wait for the
// board to take the line nor the rest of the flow (a font download's 4,608 acknowledgements of a
// second each) eats into a time-out on a loaded machine. When the board receives the line, the
// exchange waiting for its reply sees its time all but gone (or gone) at its second reading
// after the receipt, so that it has read its start before, whichever came first; the board holds
// its answer until that reading has been taken. So both sides are on this clock, and no
// scheduling of the two threads can let the reply in before the shift or after the time-out.
// Every receipt of the line shifts once (a flow may send it twice).
class ShiftClock : public Clock {
  public:
    ShiftClock() { timer_.start(); }
    std::int64_t Ms() override {
        std::lock_guard lock(mutex_);
        const std::int64_t real = timer_.elapsed();
        value_ += static_cast<double>(real - lastReal_) / 100.0;
        lastReal_ = real;
        if (pending_ > 0 && ++readsSinceReceipt_ == 2) {
            value_ += static_cast<double>(shiftMs_);
            --pending_;
            readsSinceReceipt_ = 0;
            ++shifts_;
            shifted_.notify_all();
        }
        return static_cast<std::int64_t>(value_);
    }
    void Sleep(std::int64_t) override {}

    // Shifts by `ms` at every receipt of a line holding `text`, and has the board answer such a
    // line only after the shift.
    void ShiftWhenReceived(zr4sim::Simulator& sim, const std::string& text, std::int64_t ms) {
        {
            std::lock_guard lock(mutex_);
            shiftMs_ = ms;
            released_ = false;
        }
        sim.OnTranscript([this, text](const zr4sim::TranscriptEntry& e) {
            if (e.dir != zr4sim::TranscriptEntry::Dir::In || e.bytes.find(text) == std::string::npos)
                return;
            std::lock_guard lock(mutex_);
            ++pending_;
            ++receipts_;
            readsSinceReceipt_ = 0;
        });
        sim.lineHook = [this, text](zr4sim::Simulator&, const std::string& line) {
            if (line.find(text) == std::string::npos)
                return false;
            std::unique_lock lock(mutex_);
            const int receipt = receipts_;
            // A program that never reads its clock again has failed anyway: the cell says so.
            shifted_.wait_for(lock, std::chrono::seconds(60),
                              [&] { return released_ || shifts_ >= receipt; });
            return false; // the board answers as it would
        };
    }
    // The cell is over: the board answers whatever comes now at once, and the next cell starts
    // afresh.
    void Reset() {
        std::lock_guard lock(mutex_);
        pending_ = 0;
        readsSinceReceipt_ = 0;
        receipts_ = 0;
        shifts_ = 0;
        released_ = true;
        shifted_.notify_all();
    }

  private:
    QElapsedTimer timer_;
    std::mutex mutex_;
    std::condition_variable shifted_;
    double value_ = 0;
    std::int64_t lastReal_ = 0;
    std::int64_t shiftMs_ = 0;
    int pending_ = 0;
    int readsSinceReceipt_ = 0;
    int receipts_ = 0;
    int shifts_ = 0;
    bool released_ = false;
};

// A clock at a hundredth of real time, for the cells whose fault is no time-out (a late or
// split reply, garbage, an error line, a lost line): every time-out of the flow keeps a margin
// that a loaded machine cannot eat (a font download's 4,608 acknowledgements of a second each
// are a hundred seconds each), so that a stalled thread never fails the cell for a reason that
// is not the fault under test.
class SlowClock : public Clock {
  public:
    SlowClock() { timer_.start(); }
    std::int64_t Ms() override { return timer_.elapsed() / 100; }
    void Sleep(std::int64_t) override {}

  private:
    QElapsedTimer timer_;
};

struct Flow {
    const char* name;
    std::string line;           // the line whose exchange gets the fault
    std::vector<QString> okays; // boxes that belong to the flow's normal course
    QString success;            // the message that claims success ("" when the flow has none)
    bool project = false;       // runs on a project window
    QString file;               // a file the flow writes (checked: old or whole)
    std::function<bool(const QByteArray&)> whole; // whether a written file is complete
    std::function<void()> run;
    long timeoutMs = 10000; // the time-out of the exchange that carries the line
    int faultedReads = 1;   // how many exchanges of the line get the fault
};

// Waits on a condition of the board's thread; false after a deadline that no load reaches.
template <class F> bool WaitUntil(F&& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class FaultMatrixTest : public FlowFixture<MatrixDialogs> {
  protected:
    ShiftClock shiftClock;
    SlowClock slowClock;
    std::string heldLine; // the line whose answer the board holds until the exchange's time passed

    void SetUp() override {
        // A transfer is never the fault under test here: the board waits for a download's next
        // byte however long the program's thread is held up on a loaded machine.
        boardByteModeTimeoutMs = 0;
        FlowFixture::SetUp();
    }

    void ConnectWindow() {
        dialogs.messages.clear();
        FlowFixture::ConnectWindow();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(dialogs.messages, QStringList{kLoadQuestion});
    }

    // timeoutMs: the time-out of the exchange that carries the line.
    void Inject(Fault fault, const std::string& line, long timeoutMs = 10000) {
        using K = zr4sim::FaultKind;
        switch (fault) {
        case Fault::PowerCycle:
            sim->InjectFault(zr4sim::Fault::Make(K::PowerCycle, line, 300));
            clock.ArmWhenReceived(*sim, line);
            break;
        case Fault::SplitReply:
            SetClock(&slowClock);
            sim->InjectFault(zr4sim::Fault::Make(K::SplitReply, line, 1, "3"));
            break;
        case Fault::Dc3End:
            SetClock(&slowClock);
            sim->InjectFault(zr4sim::Fault::Make(K::Dc3End, line));
            break;
        case Fault::LateInside:
            // The board answers once the exchange has seen all but 600 ms of its time pass.
            SetClock(&shiftClock);
            shiftClock.ShiftWhenReceived(*sim, line, timeoutMs - 600);
            break;
        case Fault::LateOutside:
            // The board answers once the exchange has seen its time pass.
            SetClock(&shiftClock);
            shiftClock.ShiftWhenReceived(*sim, line, timeoutMs + 1);
            heldLine = line;
            break;
        case Fault::LateOutsideThenNext:
            // The answer is held until the next line comes in, so it arrives after the wait for
            // it has ended, however the machine schedules the two sides.
            SetClock(&shiftClock);
            sim->InjectFault(zr4sim::Fault::Make(K::HeldReply, line));
            shiftClock.ShiftWhenReceived(*sim, line, timeoutMs + 1);
            break;
        case Fault::ErrorBeforeEcho:
            sim->InjectFault(zr4sim::Fault::Make(K::TextBeforeEcho, line, 0, "ERROR junk\r\n"));
            break;
        case Fault::ChatterBeforeEcho:
            sim->InjectFault(zr4sim::Fault::Make(K::TextBeforeEcho, line, 0, "chatter\r\n"));
            break;
        case Fault::OtherLineEcho:
            // A table selection is heard as another table; any other line as a harmless query.
            sim->InjectFault(zr4sim::Fault::Make(
                K::Misheard, line, 0, line.rfind("ZR4 Table=", 0) == 0 ? "ZR4 Table=6" : "ZR4 VLST?"));
            clock.ArmWhenReceived(*sim, line);
            break;
        case Fault::NoReply:
            sim->InjectFault(zr4sim::Fault::Make(K::NoReply, line));
            clock.ArmWhenReceived(*sim, line);
            break;
        case Fault::LateReply:
            SetClock(&slowClock);
            sim->InjectFault(zr4sim::Fault::Make(K::LateReply, line, 200));
            break;
        case Fault::Garbage:
            SetClock(&slowClock);
            sim->InjectFault(zr4sim::Fault::Make(K::Garbage, line));
            break;
        case Fault::ErrorLine:
            SetClock(&slowClock);
            sim->InjectFault(zr4sim::Fault::Make(K::ErrorReply, line));
            break;
        case Fault::LineClosed:
            SetClock(&slowClock);
            sim->InjectFault(zr4sim::Fault::Make(K::CloseMidReply, line));
            break;
        }
    }

    int BoardTable() {
        return sim->WithBoard([](zr4sim::Board& b) { return b.Table(); });
    }

    // One of the two stated states of a connection window.
    void ExpectWindowState(Fault fault) {
        const bool connected = window->cwbComm->isChecked();
        EXPECT_EQ(PortOpen(window), connected) << "a pressed button means an open port";
        EXPECT_EQ(window->PortList1->isEnabled(), !connected);
        EXPECT_EQ(window->cmbTable->isEnabled(), connected);
        EXPECT_EQ(window->chkAuto->isEnabled(), connected);
        EXPECT_EQ(window->MixerFound(0), connected);
        if (connected && !TableUnknownAfter(fault)) {
            EXPECT_EQ(window->cmbTable->currentText().toInt(), BoardTable())
                << "the combo shows the board's table";
        }
    }
    // Whatever the fault left, the window's next status read shows the board's table in the combo;
    // until then a window that may show another table than the board's is not synchronised.
    void ExpectStatusReadShowsBoardTable(Fault fault) {
        if (!window->cwbComm->isChecked())
            return;
        if (TableUnknownAfter(fault) && window->cmbTable->currentText().toInt() != BoardTable()) {
            EXPECT_FALSE(window->SyncedWithBox(0)) << "a window showing another table is not synchronised";
        }
        clock.armed = false;
        shiftClock.Reset();
        SetClock(&clock);
        // The board's late answer, and what it starts (a download's byte mode), come before the
        // status read, however the machine schedules the board's thread.
        if (!heldLine.empty()) {
            ASSERT_TRUE(WaitUntil([&] { return BoardAnswered(heldLine); })) << heldLine;
        }
        // A board that lost its power, or took a download's announcement the program then gave
        // up, takes lines again once it is up, or once it has given its download up as a board
        // does (the matrix's boards otherwise wait for a download's next byte for ever).
        sim->SetByteModeTimeout(zr4sim::Options{}.byteModeTimeoutMs);
        ASSERT_TRUE(WaitUntil(
            [&] { return sim->PoweredUp() && sim->downloads().Active() == zr4sim::Downloads::Kind::None; }));
        dialogs.messages.clear();
        EXPECT_TRUE(window->GetStatus(0)) << dialogs.messages.join(" | ").toStdString();
        EXPECT_EQ(window->cmbTable->currentText().toInt(), BoardTable())
            << "the status read shows the board's table in the combo";
    }
    // After an answer that came too late, the next command's result is its own: a refusal of it
    // is said, as its own, and nothing is sent after the refused line.
    void ExpectNextCommandIsItsOwn(const Flow& flow) {
        clock.armed = false;
        shiftClock.Reset();
        SetClock(&clock);
        frmZR4ModuleWizard* w = nullptr;
        if (flow.project && project->cwbComm->isChecked()) {
            project->ShowFile(2);
            w = project->TableWindow(2);
        } else if (!flow.project && window->cwbComm->isChecked()) {
            w = window;
        }
        if (!w)
            return;
        const bool save = flow.line != "ZR4 Save";
        const std::string line = save ? "ZR4 Save" : "ZR4 Restore";
        SCOPED_TRACE("the next command, " + line);
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, line));
        dialogs.messages.clear();
        // A board that took a table late is found on it before anything goes into a table: the
        // window says so, sends nothing, and shows the board's table; the user saves again.
        sim->ClearTranscript();
        bool done = save ? w->Save(0) : w->Restore(0);
        if (save && !flow.project && !dialogs.messages.filter("The ZR4 board is on table").isEmpty()) {
            EXPECT_EQ(w->cmbTable->currentText().toInt(), BoardTable());
            const std::vector<std::string> wire = sim->ReceivedLines();
            EXPECT_EQ(std::count(wire.begin(), wire.end(), line), 0)
                << "nothing is written into another table";
            dialogs.messages.clear();
            done = w->Save(0);
        }
        EXPECT_FALSE(done) << "the board refused it";
        EXPECT_TRUE(dialogs.messages.contains("Unexpected Response:  ERROR\r\n\r\nError Number:  0x80040005"))
            << dialogs.messages.join(" | ").toStdString();
        const std::vector<std::string> wire = sim->ReceivedLines();
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire.back(), line) << "nothing is sent after the refused line";
    }
    void ExpectProjectState(const Flow& flow, Fault fault) {
        const bool connected = project->cwbComm->isChecked();
        EXPECT_EQ(MSComm(project->Link().CommNumber()).PortOpen(), connected)
            << "a pressed button means an open port";
        EXPECT_EQ(project->PortList1->isEnabled(), !connected);
        EXPECT_EQ(project->cwbDownload->isEnabled(), connected) << "Save Tables to ZR4";
        EXPECT_EQ(project->cmbTable->isEnabled(), connected);
        for (int i = 0; i < 8; ++i)
            if (frmZR4ModuleWizard* w = project->TableWindow(i)) {
                EXPECT_EQ(w->cwbComm->isChecked(), connected) << "table window " << i;
            }
        // A table window selects its own table on the board; the project's combo shows the table
        // of the project's own selections.
        const bool tableWindowFlow = QString(flow.name).startsWith("table window");
        if (connected && !tableWindowFlow && !TableUnknownAfter(fault)) {
            EXPECT_EQ(project->cmbTable->currentText().toInt(), BoardTable())
                << "the combo shows the board's table";
        }
    }
    void ExpectNoOperationLeft() {
        EXPECT_FALSE(BusyPointerShown());
        EXPECT_TRUE(main->isEnabled());
        EXPECT_FALSE(mscFPGALoad().PortOpen());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() &&
                         (w->objectName() == "frmDownloadStatus" || w->windowTitle() == "Saving..."))
                << "progress window left";
    }

    // One cell: a fresh board and window, the fault on the flow's line, the flow, and what
    // must hold after it.
    // Flows that more than one table of faults runs.
    Flow FontDownloadFlow() {
        return Flow{"font download",
                    "EEBLAST WRITE FONT",
                    {},
                    "Font load successful!  Cycle power to use the new font.",
                    false,
                    {},
                    nullptr,
                    [] { mnuFontDownload_Click(); }};
    }

    Flow ProjectComboFlow() {
        return Flow{"project combo",
                    "ZR4 Table=4",
                    {},
                    "",
                    true,
                    {},
                    nullptr,
                    [this] {
                        project->cmbTable->setCurrentText("4");
                        project->cmbTable_Click();
                    },
                    5000};
    }

    Flow ProjectDisconnectFlow() {
        return Flow{"project disconnect",
                    "ZR4 Table=0",
                    {},
                    "",
                    true,
                    {},
                    nullptr,
                    [this] { project->cwbComm->setChecked(false); },
                    5000};
    }

    Flow TableWindowApplyFlow() {
        return Flow{"table window Apply", "ZR4 Apply", {}, "", true, {}, nullptr, [this] {
                        project->ShowFile(5);
                        ASSERT_TRUE(project->TableWindow(5));
                        project->TableWindow(5)->cwbApply_ValueChanged(0, true);
                    }};
    }

    // The calibration text file, written through the dialog that `calibrate` holds meanwhile.
    Flow CalibrationTextFileFlow(std::unique_ptr<frmCalibrate>& calibrate) {
        const auto whole = [](const QByteArray& bytes) {
            return bytes.endsWith("//!!!CYCLE POWER!!!\r\n") && !bytes.contains("  ") &&
                   !bytes.contains(" \r\n");
        };
        return Flow{"calibration text file",
                    "RGA 00 5F",
                    {},
                    "",
                    false,
                    h.Path("cal.txt"),
                    whole,
                    [this, &calibrate] {
                        calibrate = std::make_unique<frmCalibrate>(window, main.get());
                        calibrate->Form_Load();
                        dialogs.savePath = h.Path("cal.txt");
                        // Both reads of the register get the fault: the one that counts fails.
                        calibrate->cmdProduceText->click();
                        calibrate.reset();
                    },
                    5000,
                    2};
    }

    // An answer held until the next line needs a next line the board takes as one, and a flow
    // that does not ask the same line again.
    static bool CellApplies(const Flow& flow, Fault fault) {
        if (fault != Fault::LateOutsideThenNext)
            return true;
        // A board that has taken a download's announcement waits for its bytes: the next line is
        // no line to it.
        if (flow.line == "EEBLAST WRITE FONT")
            return false;
        // A flow that asks the same line again takes the late answer as the answer to the same
        // question: content cannot tell the two apart, and it is the board's answer.
        return flow.faultedReads == 1;
    }

    void RunCell(const Flow& flow, Fault fault) {
        const QByteArray oldFile = "old file\r\n";
        SCOPED_TRACE(std::string(flow.name) + " / " + Name(fault));
        if (flow.project)
            ConnectProject();
        else
            ConnectWindow();
        if (HasFatalFailure())
            return;
        if (!flow.file.isEmpty()) {
            QFile f(flow.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(oldFile);
        }
        dialogs.messages.clear();
        for (int k = 0; k < flow.faultedReads; ++k)
            Inject(fault, flow.line, flow.timeoutMs);
        const QStringList entriesBefore = QDir(h.dir.path()).entryList(QDir::Files);

        flow.run(); // the flow ends: it returned

        const std::vector<std::string> wire = sim->ReceivedLines();
        EXPECT_TRUE(std::any_of(wire.begin(), wire.end(), [&](const std::string& l) {
            return l.find(flow.line) != std::string::npos;
        })) << "the flow reached the line of its fault";
        const QStringList shown = dialogs.messages;
        // The first box that is neither a question of the flow nor its success is a failure;
        // no success message may follow it.
        int firstFailure = -1;
        for (int i = 0; i < shown.size(); ++i) {
            const bool normal = std::find(flow.okays.begin(), flow.okays.end(), shown[i]) != flow.okays.end();
            const bool success = !flow.success.isEmpty() && shown[i].startsWith(flow.success);
            if (!normal && !success) {
                firstFailure = i;
                break;
            }
        }
        if (firstFailure >= 0 && !flow.success.isEmpty()) {
            for (int i = firstFailure; i < shown.size(); ++i)
                EXPECT_FALSE(shown[i].startsWith(flow.success))
                    << "success after: " << shown[firstFailure].toStdString();
        }
        // A board that answers late but within the time-out, in pieces or with DC3 DC1 at the
        // end is no failure.
        if (fault == Fault::LateReply || fault == Fault::LateInside || fault == Fault::SplitReply ||
            fault == Fault::Dc3End || fault == Fault::ChatterBeforeEcho) {
            EXPECT_EQ(firstFailure, -1) << shown.join(" | ").toStdString();
        }
        // A silent board, an error line and a lost line never end in success.
        if (fault == Fault::NoReply || fault == Fault::ErrorLine || fault == Fault::LineClosed ||
            fault == Fault::PowerCycle || fault == Fault::LateOutside ||
            fault == Fault::LateOutsideThenNext || fault == Fault::ErrorBeforeEcho ||
            fault == Fault::OtherLineEcho) {
            if (!flow.success.isEmpty()) {
                for (const QString& s : shown)
                    EXPECT_FALSE(s.startsWith(flow.success)) << s.toStdString();
            }
            EXPECT_GE(firstFailure, 0) << "the failure is said: " << shown.join(" | ").toStdString();
        }
        // Text before the echo is judged as pending text is, whatever the exchange (the probe of a
        // connect says no more than that no board answered).
        if (fault == Fault::ErrorBeforeEcho && flow.line != "ZR4 Status?") {
            EXPECT_TRUE(shown.join(" | ").contains("Unexpected Message:  ERROR junk"))
                << shown.join(" | ").toStdString();
        }
        // One box per failure: a lost line is said once, and nothing about a closed port follows.
        if (fault == Fault::LineClosed) {
            EXPECT_EQ(shown.filter("was lost").size(), 1) << shown.join(" | ").toStdString();
            EXPECT_TRUE(shown.filter("The serial port is not open").isEmpty())
                << shown.join(" | ").toStdString();
        }

        SCOPED_TRACE(shown.join(" | ").toStdString());
        if (flow.project)
            ExpectProjectState(flow, fault);
        else
            ExpectWindowState(fault);
        ExpectNoOperationLeft();
        if (fault == Fault::LateOutsideThenNext)
            ExpectNextCommandIsItsOwn(flow);
        if (!flow.project)
            ExpectStatusReadShowsBoardTable(fault);
        if (!flow.file.isEmpty()) {
            QFile f(flow.file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray now = f.readAll();
            EXPECT_TRUE(now == oldFile || flow.whole(now)) << now.toStdString();
        }
        EXPECT_EQ(QDir(h.dir.path()).entryList(QDir::Files), entriesBefore) << "no file left behind";
        EndCell();
    }

    // The lines the board received first, since its transcript was last cleared.
    void ExpectWireStart(const std::vector<std::string>& start) {
        const std::vector<std::string> wire = sim->ReceivedLines();
        EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                            wire.size(), start.size()))),
                  start);
    }

    // Whether the board has written anything since it last received a line holding `text`.
    bool BoardAnswered(const std::string& text) const {
        const std::vector<zr4sim::TranscriptEntry> t = sim->Transcript();
        bool answered = false;
        for (const zr4sim::TranscriptEntry& e : t) {
            if (e.dir == zr4sim::TranscriptEntry::Dir::In && e.bytes.find(text) != std::string::npos)
                answered = false;
            else if (e.dir == zr4sim::TranscriptEntry::Dir::Out)
                answered = true;
        }
        return answered;
    }

    void EndCell() {
        heldLine.clear();
        clock.armed = false;
        SetClock(&clock);
        // The board's hook stays until the board goes: it may be running on the board's thread.
        shiftClock.Reset();
        if (sim)
            sim->OnTranscript(nullptr);
        CloseCell();
        dialogs.messages.clear();
    }
};

TEST_F(FaultMatrixTest, EveryFlowEndsTrueUnderEveryFault) {
    const QByteArray oldFile = "old file\r\n";
    QString edidIn = QString(ZR4_FIXTURES_DIR) + "/edid/analog-128.txt";
    std::vector<std::uint8_t> image(300);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 1);
    {
        QFile f(h.Path("image.rpd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    }
    const auto edidWhole = [](const QByteArray& bytes) {
        try {
            return ReadEdidText(bytes.toStdString()).size() == 128;
        } catch (const std::exception&) {
            return false;
        }
    };
    std::unique_ptr<frmContrastTable> editor;
    std::unique_ptr<frmCalibrate> calibrate;

    const std::vector<Flow> flows = {
        {"connect + load",
         "ZR4 OSYNC?",
         {"Do you want to load settings from the ZR4 into the wizard?"},
         "",
         false,
         {},
         nullptr,
         [&] {
             window->cwbComm->setChecked(false);
             dialogs.messages.clear();
             window->cwbComm->setChecked(true);
         }},
        {"Apply", "ZR4 Apply", {}, "", false, {}, nullptr, [&] { window->cwbApply_ValueChanged(0, true); }},
        {"Save", "ZR4 Save", {}, "", false, {}, nullptr, [&] { window->Save(0); }},
        {"Restore",
         "ZR4 Restore",
         {"Any changes that have been made will be lost.\r\n\r\nContinue?"},
         "",
         false,
         {},
         nullptr,
         [&] { window->cwbRestore_ValueChanged(0, true); }},
        {"table change",
         "ZR4 Table=3",
         {"Do you want to load settings from the ZR4 table into the wizard?"},
         "",
         false,
         {},
         nullptr,
         [&] {
             window->cmbTable->setCurrentText("3");
             window->cmbTable_Click();
         }},
        {"project download",
         "ZR4 Table=5",
         {},
         "Tables saved successfully!",
         true,
         {},
         nullptr,
         [&] { project->cwbDownload->click(); }},
        FontDownloadFlow(),
        {"FPGA download",
         "ZR4 Status?",
         {},
         "FPGA updated.",
         false,
         {},
         nullptr,
         [&] {
             dialogs.openPath = h.Path("image.rpd");
             mnuFPGA_Click();
         }},
        {"EDID read",
         "ZR4 WIC A0 7",
         {},
         "EDID read successfully!",
         false,
         h.Path("edid.txt"),
         edidWhole,
         [&] {
             dialogs.savePath = h.Path("edid.txt");
             mnuReadEDID_Click();
         }},
        {"EDID load",
         "ZR4 WIC A0 7 ",
         {},
         "EDID loaded successfullly!",
         false,
         {},
         nullptr,
         [&] {
             dialogs.openPath = edidIn;
             mnuLoadEDID_Click();
         }},
        {"contrast table write",
         "WGT 02 0F",
         {},
         "Contrast tables written to hardware.",
         false,
         {},
         nullptr,
         [&] {
             editor = std::make_unique<frmContrastTable>(main.get());
             editor->cmdQ3Write_Click();
             editor.reset();
         }},
        {"calibration Set",
         "ZR4 CFG",
         {},
         "",
         false,
         {},
         nullptr,
         [&] {
             calibrate = std::make_unique<frmCalibrate>(window, main.get());
             calibrate->Form_Load();
             calibrate->txtSerialNum->setText("500");
             calibrate->txtRev->setText("B");
             calibrate->cmdSet->click();
             calibrate.reset();
         }},
        CalibrationTextFileFlow(calibrate),
    };
    const Fault faults[] = {Fault::NoReply,       Fault::LateReply,          Fault::Garbage,
                            Fault::ErrorLine,     Fault::LineClosed,         Fault::ErrorBeforeEcho,
                            Fault::OtherLineEcho, Fault::LateOutsideThenNext};

    for (const Flow& flow : flows)
        for (Fault fault : faults) {
            if (!CellApplies(flow, fault))
                continue;
            RunCell(flow, fault);
            if (HasFatalFailure())
                return;
        }
}

} // namespace
} // namespace zr4::test

namespace zr4::test {
namespace {

const QString kAutoMessage =
    "The ZR4 table mode is set to AUTO.  It will now be set to fixed mode while editing, and will be reset "
    "to AUTO upon disconnecting, if the option remains selected.";
const QString kLoadQuestion = "Do you want to load settings from the ZR4 into the wizard?";

// The project window's own table selections and its table windows, under every fault.
TEST_F(FaultMatrixTest, ProjectAndTableWindowFlowsEndTrueUnderEveryFault) {
    const std::vector<Flow> flows = {
        {"project AUTO connect",
         "ZR4 Table=2",
         {kAutoMessage},
         "",
         true,
         {},
         nullptr,
         [&] {
             project->cwbComm->setChecked(false);
             Preset(*sim, {"ZR4 Table=2", "ZR4 Table=AUTO"});
             dialogs.messages.clear();
             project->cwbComm->setChecked(true);
         },
         5000},
        ProjectComboFlow(),
        ProjectDisconnectFlow(),
        TableWindowApplyFlow(),
        {"table window Save",
         "ZR4 Save",
         {},
         "",
         true,
         {},
         nullptr,
         [&] {
             project->ShowFile(2);
             ASSERT_TRUE(project->TableWindow(2));
             project->TableWindow(2)->Save(0);
         }},
    };
    for (const Flow& flow : flows)
        for (Fault fault :
             {Fault::NoReply, Fault::LateReply, Fault::Garbage, Fault::ErrorLine, Fault::LineClosed}) {
            RunCell(flow, fault);
            if (HasFatalFailure())
                return;
        }
}

// The project's flows when an answer is not the one waited for: it comes after its time-out,
// text comes before its echo, or the board heard another line.
TEST_F(FaultMatrixTest, ProjectFlowsTakeOnlyTheirOwnAnswers) {
    const std::vector<Flow> flows = {
        ProjectComboFlow(),
        {"project download, at Save",
         "ZR4 Save",
         {},
         "Tables saved successfully!",
         true,
         {},
         nullptr,
         [&] { project->cwbDownload->click(); }},
        ProjectDisconnectFlow(),
        TableWindowApplyFlow(),
    };
    for (const Flow& flow : flows)
        for (Fault fault : {Fault::LateOutsideThenNext, Fault::ErrorBeforeEcho, Fault::ChatterBeforeEcho,
                            Fault::OtherLineEcho}) {
            RunCell(flow, fault);
            if (HasFatalFailure())
                return;
        }
}

// Every kind of exchange (status probe, full command, table selection, live adjustment, a
// maintenance command's announcement, the calibration reads) with a reply that comes just
// inside or just outside its time-out, in pieces, ended by DC3 DC1, or not at all because the
// board lost its power.
TEST_F(FaultMatrixTest, EveryKindOfExchangeEndsTrueWhateverTheLineDoes) {
    std::unique_ptr<frmCalibrate> calibrate;
    const std::vector<Flow> flows = {
        {"connect probe",
         "ZR4 Status?",
         {kLoadQuestion},
         "",
         false,
         {},
         nullptr,
         [&] {
             window->cwbComm->setChecked(false);
             dialogs.messages.clear();
             window->cwbComm->setChecked(true);
         },
         3000},
        {"load",
         "ZR4 OSYNC?",
         {kLoadQuestion},
         "",
         false,
         {},
         nullptr,
         [&] {
             window->cwbComm->setChecked(false);
             dialogs.messages.clear();
             window->cwbComm->setChecked(true);
         }},
        {"Save", "ZR4 Save", {}, "", false, {}, nullptr, [&] { window->Save(0); }},
        {"table change",
         "ZR4 Table=3",
         {"Do you want to load settings from the ZR4 table into the wizard?"},
         "",
         false,
         {},
         nullptr,
         [&] {
             window->cmbTable->setCurrentText("3");
             window->cmbTable_Click();
         },
         5000},
        {"adjust page",
         "ZR4 ADJA",
         {},
         "",
         false,
         {},
         nullptr,
         [&] {
             frmZR4Adjust page(std::make_shared<frmZR4Adjust::Fields>());
             page.cmdAdjUp_Click();
         },
         5000},
        ProjectDisconnectFlow(),
        TableWindowApplyFlow(),
        FontDownloadFlow(),
        CalibrationTextFileFlow(calibrate),
    };
    for (const Flow& flow : flows)
        for (Fault fault : {Fault::LateInside, Fault::LateOutside, Fault::SplitReply, Fault::Dc3End,
                            Fault::PowerCycle, Fault::LateOutsideThenNext, Fault::ErrorBeforeEcho,
                            Fault::ChatterBeforeEcho, Fault::OtherLineEcho}) {
            if (!CellApplies(flow, fault))
                continue;
            RunCell(flow, fault);
            if (HasFatalFailure())
                return;
        }
}

} // namespace
} // namespace zr4::test

namespace zr4::test {
namespace {

// A window that closes waits for the board's last answer no longer than the status probe waits:
// an answer just inside that time is taken without a word; one just outside it is a time-out,
// said when the window closes alone (the disconnect button would have waited for it). The window
// closes either way, and the board gets its one line.
TEST_F(FaultMatrixTest, AClosingWindowWaitsNoLongerThanTheStatusProbe) {
    for (const Fault fault : {Fault::LateInside, Fault::LateOutside}) {
        SCOPED_TRACE(Name(fault));
        ConnectWindow();
        ASSERT_FALSE(HasFatalFailure());
        window->chkAuto->setChecked(true); // the user chose AUTO on disconnect
        window->UnsavedData = false;
        sim->ClearTranscript();
        dialogs.messages.clear();
        Inject(fault, "ZR4 Table=AUTO", kStatusProbeMs);

        EXPECT_TRUE(Sub(window)->close());

        EXPECT_EQ(dialogs.messages, fault == Fault::LateInside
                                        ? QStringList{}
                                        : QStringList{"COMM Timeout!\r\n\r\nError Number:  0x80040001"});
        EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Table=AUTO"});
        EXPECT_TRUE(main->ChildForms().isEmpty());
        EndCell();
    }

    // On a line left unsettled by an earlier time-out, the status read that clears the way waits
    // no longer either: a status answer just after the probe's time is a time-out, and nothing
    // more is sent.
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    window->chkAuto->setChecked(true);
    window->UnsavedData = false;
    // A Save the board never answers leaves the line unsettled.
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "ZR4 Save"));
    clock.ArmWhenReceived(*sim, "ZR4 Save");
    EXPECT_FALSE(window->Save(0));
    clock.armed = false;
    sim->ClearTranscript();
    dialogs.messages.clear();
    Inject(Fault::LateOutside, "ZR4 Status?", kStatusProbeMs);

    EXPECT_TRUE(Sub(window)->close());

    EXPECT_EQ(dialogs.messages, QStringList{"COMM Timeout!\r\n\r\nError Number:  0x80040001"});
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});
    EXPECT_TRUE(main->ChildForms().isEmpty());
    EndCell();
}

// The exit says nothing, also not what the board answered late: a refusal of a Save that timed
// out, which comes with the read that settles the line, is not put in a box while the program
// ends. The board still gets that read and its one AUTO line.
TEST_F(FaultMatrixTest, TheExitSaysNoLateRefusal) {
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    window->chkAuto->setChecked(true); // the user chose AUTO on disconnect
    window->UnsavedData = false;
    dialogs.messages.clear();
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::HeldReply, "ZR4 Save", 0, "ERROR 12"));
    clock.ArmWhenReceived(*sim, "ZR4 Save");
    EXPECT_FALSE(window->Save(0));
    EXPECT_EQ(dialogs.messages, QStringList{"COMM Timeout!\r\n\r\nError Number:  0x80040001"});
    clock.armed = false;
    sim->ClearTranscript();
    dialogs.messages.clear();

    EXPECT_TRUE(main->close());

    EXPECT_EQ(dialogs.messages, QStringList{});
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=AUTO"}));
    EXPECT_TRUE(sim->WithBoard([](zr4sim::Board& b) { return b.Auto(); }));
    EXPECT_TRUE(main->ChildForms().isEmpty());
    EndCell();
}

// A late refusal heard by the read that settles the line, which then loses the line: the loss is
// the one box, and the refusal heard on the way is not said after it.
TEST_F(FaultMatrixTest, ALineLostAfterALateRefusalSaysOnlyTheLoss) {
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    dialogs.messages.clear();
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::HeldReply, "ZR4 Save", 0, "ERROR 12"));
    clock.ArmWhenReceived(*sim, "ZR4 Save");
    EXPECT_FALSE(window->Save(0));
    EXPECT_EQ(dialogs.messages, QStringList{"COMM Timeout!\r\n\r\nError Number:  0x80040001"});
    clock.armed = false;
    dialogs.messages.clear();
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 Status?"));

    EXPECT_FALSE(window->Save(0));

    EXPECT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(dialogs.messages.filter("was lost").size(), 1) << dialogs.messages.join(" | ").toStdString();
    EXPECT_TRUE(dialogs.messages.filter("refused").isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_FALSE(window->cwbComm->isChecked());
    EndCell();
}

// A time-out never leads to a write into a table the window does not show, and every answer is
// judged as its own line's: a time-out (silence, then a board back on another table) in the load
// after a pick, in Restore's load, in Save and in Apply (the user then applies again), each
// followed by the user's next Save; a retry of a timed-out Save that the board refuses; a late
// refusal arriving with the next echo; a misheard AUTO fix at connect. After every cell the combo
// shows the board's table or the window is not synchronised, no Save or Apply went into a table
// other than the one shown, every refusal was said as its own line's, and no box showed a control
// character.
TEST_F(FaultMatrixTest, ATimeOutNeverLeadsToASaveIntoAnotherTable) {
    using K = zr4sim::FaultKind;
    const QString pickLoad = "Do you want to load settings from the ZR4 table into the wizard?";
    const QString restoreQuestion = "Any changes that have been made will be lost.\r\n\r\nContinue?";
    const QString timeoutBox = "COMM Timeout!\r\n\r\nError Number:  0x80040001";
    std::mutex savedMutex;
    std::vector<int> savedInto; // the board's table at every "ZR4 Save" and "ZR4 Apply" it received

    const auto powerCycleOn = [&](const std::string& line) {
        sim->WithBoard([](zr4sim::Board& b) { b.powerOnTable = 3; });
        sim->InjectFault(zr4sim::Fault::Make(K::PowerCycle, line, 300));
        clock.ArmWhenReceived(*sim, line);
    };
    const auto pick = [&](const char* table, bool load) {
        if (!load)
            dialogs.declined = QStringList{pickLoad};
        window->cmbTable->setCurrentText(table);
        window->cmbTable_Click();
        dialogs.declined.clear();
    };
    // A step of the user: whatever "ZR4 Save" or "ZR4 Apply" it sends goes into the table the
    // window shows.
    const auto step = [&](const std::function<void()>& run) {
        const int shown = window->cmbTable->currentText().toInt();
        std::size_t before = 0;
        {
            std::lock_guard lock(savedMutex);
            before = savedInto.size();
        }
        run();
        std::lock_guard lock(savedMutex);
        for (std::size_t i = before; i < savedInto.size(); ++i)
            EXPECT_EQ(savedInto[i], shown) << "a Save or an Apply went into a table the window did not show";
    };
    const auto moved = [](int shown, int board) {
        return QString("The ZR4 board is on table %1, not on table %2").arg(board).arg(shown);
    };

    struct Cell {
        const char* name;
        std::function<void()> fault; // the flow under its fault; its time-out is said
        QString afterSave;           // a box the user's next Save shows ("": none but success)
        bool saved;                  // whether the next Save reaches the board
    };
    const std::vector<Cell> cells = {
        {"load after a pick",
         [&] {
             powerCycleOn("ZR4 OTIME?");
             pick("5", true);
         },
         moved(5, 3), false},
        {"Restore's load",
         [&] {
             powerCycleOn("ZR4 OTIME?");
             window->cwbRestore_ValueChanged(0, true);
         },
         moved(0, 3), false},
        {"Save after an Apply",
         [&] {
             pick("2", false);
             window->cwbApply_ValueChanged(0, true);
             ASSERT_TRUE(window->SyncedWithBox(0));
             powerCycleOn("ZR4 Save");
             step([&] { window->cwbSave_ValueChanged(0, true); });
         },
         moved(2, 3), false},
        {"an Apply retried after a time-out in Apply",
         [&] {
             pick("2", false);
             powerCycleOn("ZR4 Apply");
             window->cwbApply_ValueChanged(0, true);
             clock.armed = false;
             ASSERT_TRUE(WaitUntil([&] { return sim->PoweredUp(); }));
             // The Save is off while the window is not synchronised: the user applies again.
             step([&] { window->cwbApply_ValueChanged(0, true); });
             EXPECT_FALSE(dialogs.messages.filter(moved(2, 3)).isEmpty())
                 << dialogs.messages.join(" | ").toStdString();
         },
         "", true},
        {"a retry of a timed-out Save that the board refuses",
         [&] {
             sim->InjectFault(zr4sim::Fault::Make(K::HeldReply, "ZR4 Save"));
             clock.ArmWhenReceived(*sim, "ZR4 Save");
             step([&] { window->Save(0); });
             clock.armed = false;
             sim->InjectFault(zr4sim::Fault::Make(K::ErrorReply, "ZR4 Save"));
         },
         "Unexpected Response:  ERROR\r\n\r\nError Number:  0x80040005", true},
        {"a late refusal with the next echo",
         [&] {
             sim->InjectFault(zr4sim::Fault::Make(K::HeldReply, "ZR4 Restore", 0, "ERROR 7"));
             clock.ArmWhenReceived(*sim, "ZR4 Restore");
             window->cwbRestore_ValueChanged(0, true);
         },
         "The board refused \"ZR4 Restore\" after its time-out: ERROR 7", true},
        {"a misheard AUTO fix at connect",
         [&] {
             window->cwbComm->setChecked(false);
             Preset(*sim, {"ZR4 Table=1", "ZR4 Table=AUTO"});
             sim->InjectFault(zr4sim::Fault::Make(K::Misheard, "ZR4 Table=1", 0, "ZR4 Table=4"));
             clock.ArmWhenReceived(*sim, "ZR4 Table=1");
             window->cwbComm->setChecked(true);
             ASSERT_TRUE(window->cwbComm->isChecked());
         },
         moved(1, 4), false},
    };

    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.name);
        ConnectWindow();
        if (HasFatalFailure())
            return;
        {
            std::lock_guard lock(savedMutex);
            savedInto.clear();
        }
        sim->lineHook = [&](zr4sim::Simulator& s, const std::string& line) {
            if (line == "ZR4 Save" || line == "ZR4 Apply") {
                const int table = s.WithBoard([](zr4sim::Board& b) { return b.Table(); });
                std::lock_guard lock(savedMutex);
                savedInto.push_back(table);
            }
            return false;
        };
        dialogs.messages.clear();
        cell.fault();
        EXPECT_TRUE(dialogs.messages.contains(timeoutBox)) << dialogs.messages.join(" | ").toStdString();
        clock.armed = false;
        ASSERT_TRUE(WaitUntil([&] { return sim->PoweredUp(); }));
        ASSERT_TRUE(window->cwbComm->isChecked());
        EXPECT_TRUE(window->cmbTable->currentText().toInt() == BoardTable() || !window->SyncedWithBox(0))
            << "the combo shows the board's table or the window is not synchronised";

        // The user's next Save.
        dialogs.messages.clear();
        sim->ClearTranscript();
        bool saved = false;
        step([&] { saved = window->Save(0); });
        const std::vector<std::string> wire = sim->ReceivedLines();
        EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 Save"), cell.saved ? 1 : 0);
        if (cell.afterSave.isEmpty())
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        else
            EXPECT_TRUE(std::any_of(dialogs.messages.begin(), dialogs.messages.end(), [&](const QString& m) {
                return m.startsWith(cell.afterSave);
            })) << dialogs.messages.join(" | ").toStdString();
        // A refusal is said as its own line's: a late one never as the Save's, nor as a message
        // of no line.
        EXPECT_EQ(saved, cell.saved && !cell.afterSave.startsWith("Unexpected"));
        EXPECT_TRUE(dialogs.messages.filter("Unexpected Message").isEmpty())
            << dialogs.messages.join(" | ").toStdString();
        EXPECT_EQ(window->cmbTable->currentText().toInt(), BoardTable())
            << "the status read showed the board's table";
        EXPECT_TRUE(window->cmbTable->currentText().toInt() == BoardTable() || !window->SyncedWithBox(0));
        sim->lineHook = nullptr;
        EndCell();
    }
}

} // namespace
} // namespace zr4::test

namespace zr4::test {
namespace {

// Real time, plus what the test adds: a user's reading time while a box is open.
class ReadingClock : public Clock {
  public:
    ReadingClock() { timer_.start(); }
    std::int64_t Ms() override { return timer_.elapsed() + added; }
    void Sleep(std::int64_t) override {}

    std::atomic<std::int64_t> added{0};

  private:
    QElapsedTimer timer_;
};

// Real time until it is armed; from the given reading after that on, every reading is five
// seconds after the one before, so that the exchange waiting then times out, having had the
// chance to read what was on the line when it was armed.
class ReadsThenJumpClock : public Clock {
  public:
    ReadsThenJumpClock() { timer_.start(); }
    std::int64_t Ms() override {
        if (armed && ++readsSinceArmed_ > 3)
            jump_ += 5000;
        return timer_.elapsed() + jump_;
    }
    void Sleep(std::int64_t) override {}

    // Arms the clock once the board has written a piece holding `text`.
    void ArmWhenSent(zr4sim::Simulator& sim, const std::string& text) {
        sim.OnTranscript([this, text](const zr4sim::TranscriptEntry& e) {
            if (e.dir == zr4sim::TranscriptEntry::Dir::Out && e.bytes.find(text) != std::string::npos)
                armed = true;
        });
    }

    std::atomic<bool> armed{false};

  private:
    QElapsedTimer timer_;
    std::int64_t jump_ = 0;
    int readsSinceArmed_ = 0;
};

// A clock that stands still until the board has taken the line it waits for, then moves 100 ms
// at every reading; the board moves it on by hand (an answer that took the board long).
class TickClock : public Clock {
  public:
    std::int64_t Ms() override {
        if (ticking)
            now += 100;
        return now;
    }
    void Sleep(std::int64_t) override {}

    std::atomic<std::int64_t> now{1000000};
    std::atomic<bool> ticking{false};
};

// Waits, at most a moment, for a condition of the program's thread from the board's thread.
void AwaitBriefly(const std::atomic<bool>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!condition && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

const QString kTimeoutText = "COMM Timeout!\r\n\r\nError Number:  0x80040001";

// A late refusal that the read settling the line hears is said in a box only once that read is
// over: the user may take a minute over it while the board answered at once, and the flow's own
// line still goes out and is answered.
TEST_F(FaultMatrixTest, AUsersReadingTimeNeverCountsAsTheBoards) {
    const QString pickLoad = "Do you want to load settings from the ZR4 table into the wizard?";
    const QString refusal = "The board refused \"ZR4 Save\" after its time-out: ERROR 12";
    std::unique_ptr<frmCalibrate> calibrate;
    struct Case {
        const char* name;
        std::string line; // the flow's own line, sent after the settle read
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"table pick", "ZR4 Table=3",
         [&] {
             dialogs.declined = QStringList{pickLoad};
             window->cmbTable->setCurrentText("3");
             window->cmbTable_Click();
             dialogs.declined.clear();
         }},
        {"calibration Set", "ZR4 CFG",
         [&] {
             calibrate = std::make_unique<frmCalibrate>(window, main.get());
             calibrate->Form_Load();
             calibrate->txtSerialNum->setText("500");
             calibrate->txtRev->setText("B");
             calibrate->cmdSet->click();
             calibrate.reset();
         }},
        {"font download", "EEBLAST WRITE FONT", [&] { mnuFontDownload_Click(); }},
        {"Restore", "ZR4 Restore", [&] { window->cwbRestore_ValueChanged(0, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectWindow();
        ASSERT_FALSE(HasFatalFailure());
        // A Save times out; the board refuses it late, with its answer to the next line.
        dialogs.messages.clear();
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::HeldReply, "ZR4 Save", 0, "ERROR 12"));
        clock.ArmWhenReceived(*sim, "ZR4 Save");
        EXPECT_FALSE(window->Save(0));
        EXPECT_EQ(dialogs.messages, QStringList{kTimeoutText});
        clock.armed = false;

        ReadingClock reading;
        SetClock(&reading);
        std::atomic<bool> refusalShown{false};
        bool ownLineBeforeBox = false;
        dialogs.onBox = [&](const QString& text) {
            if (text != refusal)
                return;
            // Said before the flow's own line goes out: the user reads why the earlier line
            // failed before anything more is sent.
            const std::vector<std::string> wire = sim->ReceivedLines();
            ownLineBeforeBox = std::any_of(wire.begin(), wire.end(),
                                           [&](const std::string& l) { return l.rfind(c.line, 0) == 0; });
            reading.added += 60000;
            refusalShown = true;
        };
        // The board answers the status read once the refusal is in a box, or after a moment when
        // no box opens meanwhile: the two answers never come as one piece.
        sim->lineHook = [&](zr4sim::Simulator&, const std::string& line) {
            if (line == "ZR4 Status?")
                AwaitBriefly(refusalShown);
            return false;
        };
        dialogs.messages.clear();
        sim->ClearTranscript();

        c.run();

        sim->lineHook = nullptr;
        dialogs.onBox = nullptr;
        SetClock(&clock);
        EXPECT_EQ(dialogs.messages.filter(refusal).size(), 1) << dialogs.messages.join(" | ").toStdString();
        EXPECT_FALSE(ownLineBeforeBox) << "the refusal is said before the flow's own line is written";
        EXPECT_TRUE(dialogs.messages.filter("Timeout").isEmpty())
            << dialogs.messages.join(" | ").toStdString();
        EXPECT_TRUE(dialogs.messages.filter("did not answer").isEmpty())
            << dialogs.messages.join(" | ").toStdString();
        const std::vector<std::string> wire = sim->ReceivedLines();
        const auto own = std::find_if(wire.begin(), wire.end(),
                                      [&](const std::string& l) { return l.rfind(c.line, 0) == 0; });
        ASSERT_NE(own, wire.end()) << "the flow's own line went out";
        EXPECT_EQ(std::count(wire.begin(), own, "ZR4 Status?"), 1) << "one status read settles the line";
        EndCell();
    }
}

// After a line's wait ended early (its time-out, or an error before its echo), what the board
// says of it later is judged as that line's, with exactly one status read to settle the line;
// a status read settles, a late status answer does not unsettle again, a complete answer to no
// line does, and a line given up on once the line is settled is owed no more.
TEST_F(FaultMatrixTest, WhatComesLateIsJudgedAsItsOwnLines) {
    using K = zr4sim::FaultKind;
    const QString restoreQuestion = "Any changes that have been made will be lost.\r\n\r\nContinue?";
    const QString lateRefusal = "The board refused \"ZR4 Save\" after its time-out: ERROR 7";
    ReadsThenJumpClock readsClock;
    struct Cell {
        const char* name;
        std::function<void()> fault;             // the first step
        QStringList faultBoxes;                  // exactly what it says
        std::vector<std::string> faultWireStart; // what the board receives first in it
        std::function<bool()> next;              // the user's next step
        QStringList nextBoxes;                   // exactly what it says
        bool nextDone;
        std::vector<std::string> wireStart; // what the board receives first in the next step
    };
    const auto restore = [&] { return window->Restore(0); };
    const auto save = [&] { return window->Save(0); };
    const auto misheardRestore = [&] {
        // The board answers the next Restore as if it had heard a Save, and refuses it.
        sim->InjectFault(zr4sim::Fault::Make(K::RawReply, "ZR4 Restore", 0, "ZR4 Save\r\nERROR 9\r\n>\x11"));
        return window->Restore(0);
    };
    const QString misheardBox =
        "Unexpected Message:  ZR4 Save\r\nERROR 9\r\n>\x11\r\n\r\nError Number:  0x80040005";
    const std::vector<Cell> cells = {
        {"an answer split across its time-out",
         [&] {
             sim->InjectFault(zr4sim::Fault::Make(K::RawReply, "ZR4 Save", 0, "ZR4 Save\r\nERROR 7\r\n"));
             SetClock(&readsClock);
             readsClock.ArmWhenSent(*sim, "ERROR 7");
             EXPECT_FALSE(window->Save(0));
             readsClock.armed = false;
             sim->OnTranscript(nullptr);
             SetClock(&clock);
             // The end of the answer comes just before the next status answer.
             sim->InjectFault(zr4sim::Fault::Make(K::TextBeforeEcho, "ZR4 Status?", 0, ">\x11"));
         },
         {kTimeoutText},
         {"ZR4 Status?", "ZR4 Save"},
         save,
         QStringList{lateRefusal},
         true,
         {"ZR4 Status?", "ZR4 Save"}},
        {"error text without its end just before the echo, the rest after",
         [&] {
             sim->InjectFault(zr4sim::Fault::Make(K::RawReply, "ZR4 Save", 0, "ERROR junk\r\nZR4 Save\r\n"));
             EXPECT_FALSE(window->Save(0));
             sim->InjectFault(zr4sim::Fault::Make(K::TextBeforeEcho, "ZR4 Status?", 0, "ERROR 7\r\n>\x11"));
         },
         {"Unexpected Message:  ERROR junk\r\n\r\n\r\nError Number:  0x80040005"},
         {"ZR4 Status?", "ZR4 Save"},
         save,
         QStringList{lateRefusal},
         true,
         {"ZR4 Status?", "ZR4 Save"}},
        {"a late status answer",
         [&] {
             Inject(Fault::LateOutside, "ZR4 Status?", kCommandMs);
             EXPECT_FALSE(window->GetStatus(0));
             shiftClock.Reset();
             SetClock(&clock);
             ASSERT_TRUE(WaitUntil([&] { return BoardAnswered("ZR4 Status?"); }));
             ASSERT_TRUE(MSComm(window->Link().CommNumber()).WaitForData(5000));
         },
         {kTimeoutText},
         {"ZR4 Status?"},
         restore,
         QStringList{restoreQuestion},
         true,
         {"ZR4 Status?", "ZR4 Restore", "ZR4 Apply"}},
        {"a line never answered, then a settle read and an answer to it",
         [&] {
             sim->InjectFault(zr4sim::Fault::Make(K::NoReply, "ZR4 Save"));
             clock.ArmWhenReceived(*sim, "ZR4 Save");
             EXPECT_FALSE(window->Save(0));
             clock.armed = false;
             // A read of the window's own: its settle read finds the Save answered or lost.
             std::string reply;
             EXPECT_TRUE(window->ReadMixer("ZR4 OSYNC?", reply, kDirectMs));
         },
         {kTimeoutText},
         {"ZR4 Status?", "ZR4 Save", "ZR4 Status?", "ZR4 OSYNC?"},
         misheardRestore,
         QStringList{restoreQuestion, misheardBox},
         false,
         {"ZR4 Status?", "ZR4 Restore"}},
        {"a line never answered, then a status read",
         [&] {
             sim->InjectFault(zr4sim::Fault::Make(K::NoReply, "ZR4 Save"));
             clock.ArmWhenReceived(*sim, "ZR4 Save");
             EXPECT_FALSE(window->Save(0));
             clock.armed = false;
             EXPECT_TRUE(window->GetStatus(0));
         },
         {kTimeoutText},
         {"ZR4 Status?", "ZR4 Save", "ZR4 Status?"},
         misheardRestore,
         QStringList{restoreQuestion, misheardBox},
         false,
         {"ZR4 Status?", "ZR4 Restore"}},
        {"a complete answer to no line before the echo",
         [&] {
             sim->InjectFault(
                 zr4sim::Fault::Make(K::TextBeforeEcho, "ZR4 Restore", 0, "ZR4 VLST?\r\n4\r\n>\x11"));
             EXPECT_TRUE(window->Restore(0));
         },
         // The line is settled again before the next line: the board may have heard one otherwise.
         {restoreQuestion},
         {"ZR4 Status?", "ZR4 Restore", "ZR4 Status?", "ZR4 Apply"},
         save,
         QStringList{},
         true,
         {"ZR4 Status?", "ZR4 Save"}},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.name);
        ConnectWindow();
        ASSERT_FALSE(HasFatalFailure());
        dialogs.messages.clear();
        sim->ClearTranscript();
        cell.fault();
        EXPECT_EQ(dialogs.messages, cell.faultBoxes) << dialogs.messages.join(" | ").toStdString();
        ExpectWireStart(cell.faultWireStart);

        dialogs.messages.clear();
        sim->ClearTranscript();
        EXPECT_EQ(cell.next(), cell.nextDone);
        EXPECT_EQ(dialogs.messages, cell.nextBoxes) << dialogs.messages.join(" | ").toStdString();
        ExpectWireStart(cell.wireStart);
        EndCell();
    }
}

// No Save or Apply goes into a table other than the one the window shows: a board that came back
// from a power cycle on another table while the window was idle is found by the status read
// before the first line into a table, said, and shown, and the window no longer claims the
// board runs its settings, so that no second press saves that table's own; a status read that
// the board refuses after a time-out tells no table, is said, and the window goes back to the
// table the board last reported, sending nothing. Each cell starts where a user does:
// synchronised, after an Apply or a load.
TEST_F(FaultMatrixTest, NoSaveOrApplyGoesIntoATableTheWindowDoesNotShow) {
    const QString moved = "The ZR4 board is on table 3, not on table 0";
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    const std::vector<Case> starts = {
        {"after an Apply", [&] { return window->ApplyCommands(0); }},
        {"after a load", [&] { return window->LoadFromMixer(0); }},
    };
    const std::vector<Case> cases = {
        {"Save", [&] { return window->Save(0); }},
        {"Apply", [&] { return window->ApplyCommands(0); }},
    };
    for (const Case& start : starts)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + start.name);
            ConnectWindow();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(window->cmbTable->currentText(), "0");
            if (start.run())
                window->SyncedWithBox(0, true); // as the button or the page records it
            ASSERT_TRUE(window->SyncedWithBox(0)) << dialogs.messages.join(" | ").toStdString();
            ASSERT_TRUE(window->cwbSave->isEnabled());
            // The power goes off and on while no line is under way; the board starts on table 3.
            sim->WithBoard([](zr4sim::Board& b) {
                b.powerOnTable = 3;
                b.PowerUp();
                return 0;
            });
            dialogs.messages.clear();
            sim->ClearTranscript();

            EXPECT_FALSE(c.run());

            ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").toStdString();
            EXPECT_TRUE(dialogs.messages.front().startsWith(moved)) << dialogs.messages.front().toStdString();
            EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"}) << "nothing is written";
            EXPECT_EQ(window->cmbTable->currentText(), "3");
            EXPECT_FALSE(window->SyncedWithBox(0));
            EXPECT_FALSE(window->cwbSave->isEnabled()) << "no second Save stores table 3's own settings";
            EXPECT_TRUE(window->cwbApply->isEnabled());
            EndCell();
        }

    // After a time-out, a table pick whose status read the board refuses.
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "ZR4 Save"));
    clock.ArmWhenReceived(*sim, "ZR4 Save");
    EXPECT_FALSE(window->Save(0));
    clock.armed = false;
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::RawReply, "ZR4 Status?", 0,
                                         "ZR4 Status?\r\nERROR 5\r\n>\x11"));
    dialogs.messages.clear();
    sim->ClearTranscript();
    window->cmbTable->setCurrentText("3");
    window->cmbTable_Click();
    EXPECT_EQ(dialogs.messages,
              QStringList{"Unexpected Response:  ERROR 5\r\n\r\nError Number:  0x80040005"});
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"}) << "the pick is not sent";
    EXPECT_EQ(window->cmbTable->currentText(), "0") << "the table the board last reported";
    EXPECT_FALSE(window->SyncedWithBox(0));
    EXPECT_EQ(BoardTable(), 0);
    // The next Apply reads the status again and goes into the table the window shows.
    dialogs.messages.clear();
    sim->ClearTranscript();
    EXPECT_TRUE(window->ApplyCommands(0)) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(window->cmbTable->currentText(), "0");
    EXPECT_EQ(BoardTable(), 0);
    EndCell();
}

// A flow that judges what is pending itself (the adjust page's live changes) leaves a late answer
// on a line a time-out left unsettled to the read that settles it, which says a refusal as its own
// line's before the flow's line goes out.
TEST_F(FaultMatrixTest, ALateRefusalPendingBeforeALiveChangeIsSaidAsItsLines) {
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    Inject(Fault::LateOutside, "ZR4 Save", kCommandMs);
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Save"));
    EXPECT_FALSE(window->Save(0));
    shiftClock.Reset();
    SetClock(&clock);
    ASSERT_TRUE(WaitUntil([&] { return BoardAnswered("ZR4 Save"); }));
    ASSERT_TRUE(MSComm(window->Link().CommNumber()).WaitForData(5000));
    dialogs.messages.clear();
    sim->ClearTranscript();
    {
        frmZR4Adjust page(std::make_shared<frmZR4Adjust::Fields>());
        page.cmdAdjUp_Click();
    }
    EXPECT_EQ(dialogs.messages, QStringList{"The board refused \"ZR4 Save\" after its time-out: ERROR"});
    const std::vector<std::string> wire = sim->ReceivedLines();
    ASSERT_GE(wire.size(), 2u);
    EXPECT_EQ(wire[0], "ZR4 Status?");
    EXPECT_EQ(wire[1].rfind("ZR4 ADJA=", 0), 0u) << wire[1];
    EndCell();
}

// A window closing on a line that an earlier time-out left unsettled waits no longer than the
// status probe in all, the read that settles the line included: here the board takes 2.5 s over
// the status answer and never answers the AUTO line.
TEST_F(FaultMatrixTest, AClosingWindowOnAnUnsettledLineWaitsTheProbesTimeInAll) {
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    window->chkAuto->setChecked(true); // the user chose AUTO on disconnect
    window->UnsavedData = false;
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "ZR4 Save"));
    clock.ArmWhenReceived(*sim, "ZR4 Save");
    EXPECT_FALSE(window->Save(0));
    clock.armed = false;

    TickClock ticks;
    SetClock(&ticks);
    sim->lineHook = [&](zr4sim::Simulator&, const std::string& line) {
        if (line == "ZR4 Status?")
            ticks.now += 2500;
        return false;
    };
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "ZR4 Table=AUTO"));
    sim->OnTranscript([&](const zr4sim::TranscriptEntry& e) {
        if (e.dir == zr4sim::TranscriptEntry::Dir::In && e.bytes.find("ZR4 Table=AUTO") != std::string::npos)
            ticks.ticking = true;
    });
    sim->ClearTranscript();
    dialogs.messages.clear();
    const std::int64_t start = ticks.now;

    EXPECT_TRUE(Sub(window)->close());

    EXPECT_LE(ticks.now - start, kStatusProbeMs + 100) << "the close waited longer than the status probe";
    EXPECT_EQ(dialogs.messages, QStringList{kTimeoutText});
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=AUTO"}));
    EXPECT_TRUE(main->ChildForms().isEmpty());
    sim->lineHook = nullptr;
    SetClock(&clock);
    EndCell();
}

// A window closing on a line whose settle read hears a late refusal says it in a box before the
// AUTO line goes out: the minutes the user reads it are not the board's, whose answers came at
// once, so the AUTO line is still sent and the board is back in AUTO mode.
TEST_F(FaultMatrixTest, AClosingWindowCountsNoReadingTimeAsTheBoards) {
    const QString refusal = "The board refused \"ZR4 Save\" after its time-out: ERROR 12";
    ConnectWindow();
    ASSERT_FALSE(HasFatalFailure());
    window->chkAuto->setChecked(true); // the user chose AUTO on disconnect
    window->UnsavedData = false;
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::HeldReply, "ZR4 Save", 0, "ERROR 12"));
    clock.ArmWhenReceived(*sim, "ZR4 Save");
    EXPECT_FALSE(window->Save(0));
    clock.armed = false;

    ReadingClock reading;
    SetClock(&reading);
    dialogs.onBox = [&](const QString& text) {
        if (text == refusal)
            reading.added += 5000;
    };
    sim->ClearTranscript();
    dialogs.messages.clear();

    EXPECT_TRUE(Sub(window)->close());

    dialogs.onBox = nullptr;
    SetClock(&clock);
    EXPECT_EQ(dialogs.messages, QStringList{refusal});
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=AUTO"}));
    EXPECT_TRUE(sim->WithBoard([](zr4sim::Board& b) { return b.Auto(); }))
        << "the board is back in AUTO mode";
    EXPECT_TRUE(main->ChildForms().isEmpty());
    EndCell();
}

// The board's refusal is known only by the word "error" or "ERROR" in its reply, however it is
// worded: in every flow that judges a reply, each wording ends the flow at the refused line, is
// said, and leaves no success claimed. The one place the word is no refusal is a message's own
// text lines in the answer to its query: there every wording is the message's text, in the load
// and in a late answer alike.
TEST_F(FaultMatrixTest, EveryWordingOfARefusalIsOneWhereverAReplyIsJudged) {
    using K = zr4sim::FaultKind;
    const std::vector<std::string> wordings = {
        "Syntax error", "Command ERROR 3", "?error", "Save error 2", "EEPROM write error", "ERROR7",
        "*ERROR*", "ERROR\r\nUnknown command",
        // Texts of on-screen messages: in any other reply, refusals like the rest.
        "VIDEO ERROR", "no error", "ERRORS: 0", "ERROR 5"};
    {
        QFile f(h.Path("image.rpd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, '\x5A'));
    }
    const auto pageBox = [](const std::string& wording) {
        return QString::fromStdString("Unexpected Response:  " + wording +
                                      "\r\n\r\nError Number:  0x80040005");
    };
    const auto menuBox = [](const std::string& wording) {
        return QString::fromStdString("Unexpected Response:  " + wording + "\r\rError number = 0x80040005");
    };
    struct Flow {
        const char* name;
        bool project;
        std::function<void(const std::string& wording)> fault; // how the board refuses
        std::function<bool()> run; // whether the flow claims success (its result, its message)
        std::function<QString(const std::string& wording)> box; // the box that says the refusal
        std::function<void()> check;                            // what else must hold
        bool messageText = false;                               // the wording is a message's text, no refusal
    };
    std::vector<std::string> boardBefore;
    const auto refuse = [&](const std::string& line) {
        return [&, line](const std::string& wording) {
            sim->InjectFault(zr4sim::Fault::Make(K::ErrorReply, line, 0, wording));
        };
    };
    // Nothing goes out after the refused line, and a refused settings line leaves the board
    // running its old value and the window not synchronised.
    const auto endsAt = [&](const std::string& line) {
        const std::vector<std::string> wire = sim->ReceivedLines();
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire.back().rfind(line, 0), 0u) << wire.back();
    };
    const auto notSynchronised = [&] {
        EXPECT_FALSE(window->SyncedWithBox(0));
        EXPECT_TRUE(window->cwbApply->isEnabled());
        EXPECT_FALSE(window->cwbSave->isEnabled());
        EXPECT_EQ(sim->WithBoard([](zr4sim::Board& b) { return b.Query("OTIME").lines; }), boardBefore);
    };
    // The announcement is the last thing the board received: after it, only the status read
    // that shows the board still takes lines, and not one byte of the image or the font.
    const auto noByteAfter = [&](const std::string& announcement) {
        const std::uint64_t in = sim->BytesIn();
        EXPECT_TRUE(window->GetStatus(0));
        std::vector<std::string> wire = sim->ReceivedLines();
        ASSERT_GE(wire.size(), 2u);
        EXPECT_EQ(wire[wire.size() - 2].rfind(announcement, 0), 0u) << wire[wire.size() - 2];
        EXPECT_EQ(wire.back(), "ZR4 Status?");
        EXPECT_EQ(sim->BytesIn() - in, std::string("ZR4 Status?\r\n").size()) << "bytes of the transfer";
    };
    const auto late = [&](const std::string& line) {
        return [&, line](const std::string& wording) {
            sim->InjectFault(zr4sim::Fault::Make(K::HeldReply, line, 0, wording));
            clock.ArmWhenReceived(*sim, line);
        };
    };
    const std::vector<Flow> flows = {
        {"a settings line in Apply", false, refuse("ZR4 OTIME="),
         [&] {
             window->cwbApply_ValueChanged(0, true);
             return window->SyncedWithBox(0);
         },
         pageBox,
         [&] {
             endsAt("ZR4 OTIME=");
             notSynchronised();
         }},
        {"ZR4 Apply", false, refuse("ZR4 Apply"),
         [&] {
             window->cwbApply_ValueChanged(0, true);
             return window->SyncedWithBox(0);
         },
         pageBox,
         [&] {
             endsAt("ZR4 Apply");
             EXPECT_TRUE(window->cwbApply->isEnabled());
             EXPECT_FALSE(window->cwbSave->isEnabled());
         }},
        {"ZR4 Save", false, refuse("ZR4 Save"), [&] { return window->Save(0); }, pageBox,
         [&] { endsAt("ZR4 Save"); }},
        {"ZR4 Restore", false, refuse("ZR4 Restore"), [&] { return window->Restore(0); }, pageBox,
         [&] { endsAt("ZR4 Restore"); }},
        {"the project download", true, refuse("ZR4 OTIME="),
         [&] {
             project->cwbDownload->click();
             return dialogs.messages.contains("Tables saved successfully!");
         },
         pageBox, [&] { endsAt("ZR4 OTIME="); }},
        {"the FPGA announcement", false, refuse("FPGA WRITE"),
         [&] {
             dialogs.openPath = h.Path("image.rpd");
             mnuFPGA_Click();
             return !dialogs.messages.filter("FPGA updated.").isEmpty();
         },
         menuBox, [&] { noByteAfter("FPGA WRITE 300"); }},
        {"the font announcement", false, refuse("EEBLAST WRITE FONT"),
         [&] {
             mnuFontDownload_Click();
             return !dialogs.messages.filter("Font load successful!").isEmpty();
         },
         menuBox, [&] { noByteAfter("EEBLAST WRITE FONT"); }},
        {"pending input", false,
         [&](const std::string& wording) {
             const std::string text = wording + "\r\n";
             sim->SendUnsolicited(text);
             SerialLine& port = MSComm(window->Link().CommNumber());
             ASSERT_TRUE(
                 WaitUntil([&] { return port.InBufferCount() >= static_cast<std::int64_t>(text.size()); }));
         },
         [&] { return window->Save(0); },
         [](const std::string& wording) {
             return QString::fromStdString("Unexpected Message:  " + wording +
                                           "\r\n\r\n\r\nError Number:  0x80040005");
         },
         [&] { EXPECT_TRUE(sim->ReceivedLines().empty()) << "nothing is sent"; }},
        {"a late answer", false, late("ZR4 Save"),
         [&] {
             EXPECT_FALSE(window->Save(0));
             EXPECT_EQ(dialogs.messages, QStringList{kTimeoutText});
             clock.armed = false;
             dialogs.messages.clear();
             return !window->GetStatus(0);
         },
         [](const std::string& wording) {
             return QString::fromStdString("The board refused \"ZR4 Save\" after its time-out: " + wording);
         },
         nullptr},
        // A message holding the wording as its text lines: the load takes it with no box and an
        // Apply sends it back as it was.
        {"a message's text in the load", false,
         [&](const std::string& wording) {
             // A board set up as a configuration every page takes, so that the Apply goes out.
             std::vector<std::string> lines = CommandLinesOf(Fixture("board_v6.txt"));
             std::erase_if(lines, [](const std::string& l) { return l.rfind("ZR4 NVMA=", 0) == 0; });
             int k = 0;
             for (const QString& part : QString::fromStdString(wording).split("\r\n"))
                 lines.push_back("ZR4 OSD1=" + std::to_string(++k) + " " + part.toStdString());
             Preset(*sim, lines);
             boardBefore = sim->WithBoard([](zr4sim::Board& b) { return b.Query("OSD1").lines; });
         },
         [&] { return window->LoadFromMixer(0) && window->ApplyCommands(0); }, nullptr,
         [&] {
             EXPECT_EQ(window->Moduleinfo.OSD1Message(0), boardBefore[0]);
             EXPECT_EQ(sim->WithBoard([](zr4sim::Board& b) { return b.Query("OSD1").lines; }), boardBefore);
         },
         true},
        {"a late answer to a message query", false,
         [&](const std::string& wording) {
             Preset(*sim,
                    {"ZR4 OSD1=1 " + QString::fromStdString(wording).section("\r\n", 0, 0).toStdString()});
             late("ZR4 OSD1?")("");
         },
         [&] {
             EXPECT_FALSE(window->LoadFromMixer(0));
             EXPECT_EQ(dialogs.messages, QStringList{kTimeoutText});
             clock.armed = false;
             dialogs.messages.clear();
             return window->GetStatus(0);
         },
         nullptr, nullptr, true},
    };
    for (const Flow& flow : flows)
        for (const std::string& wording : wordings) {
            SCOPED_TRACE(std::string(flow.name) + " / " + wording);
            if (flow.project)
                ConnectProject();
            else
                ConnectWindow();
            ASSERT_FALSE(HasFatalFailure());
            boardBefore = sim->WithBoard([](zr4sim::Board& b) { return b.Query("OTIME").lines; });
            dialogs.messages.clear();
            sim->ClearTranscript();
            flow.fault(wording);
            ASSERT_FALSE(HasFatalFailure());
            const bool done = flow.run();
            dialogs.messages.removeAll("Any changes that have been made will be lost.\r\n\r\nContinue?");
            if (flow.messageText) {
                EXPECT_TRUE(done);
                EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
            } else {
                EXPECT_FALSE(done) << "the refusal is no success";
                EXPECT_EQ(dialogs.messages, QStringList{flow.box(wording)})
                    << dialogs.messages.join(" | ").toStdString();
            }
            if (flow.check)
                flow.check();
            EXPECT_FALSE(BusyPointerShown());
            EndCell();
            ASSERT_FALSE(HasFatalFailure());
        }
}

} // namespace
} // namespace zr4::test
