#include "ShellFixture.h"

#include "shell/CWButton.h"
#include "shell/WizardPages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <deque>

using namespace zr4;
using namespace zr4::test;

namespace {

// Next and Previous accept the page after setting GoBack; CloseBox closes it without clearing
// Canceled.
enum class Leave { Next, Previous, CloseBox };

// What a scripted page saw when it opened.
struct Visit {
    int step;
    int channel;
    int input;
    // Whether the step's marker label was visible while its page was open.
    bool markerShown;
    // Read just after the constructor sets Canceled, so it is true in every Visit.
    bool canceledAtLoad;
    bool activeIsItsWindow;
};

// One step of the script: how the page is left, and what it does to the data before.
struct PageAction {
    Leave leave;
    std::function<void(frmZR4ModuleWizard&)> before;
};

// A page that keeps the page contract and is left as the script says, from its own event loop.
class ScriptedPage : public QDialog {
  public:
    // Canceled is set first so that a page left by its close box still counts as cancelled. The
    // zero-delay timer holds Act back until an event loop runs, so the page is left only once the
    // engine is running it.
    ScriptedPage(int step, PageAction action, std::vector<Visit>& visits) : action_(std::move(action)) {
        w_ = MainWindow()->ActiveConnection();
        w_->Canceled = true;
        visits.push_back({step, ProgramState().CurrentChannel, ProgramState().CurrentInput,
                          !w_->shpStep[step]->isHidden(), w_->Canceled, MainWindow()->ActiveForm() == w_});
        QTimer::singleShot(0, this, [this] { Act(); });
    }

  private:
    // The script's edit runs before the page is left, so the engine reads the changed flags when
    // the page returns.
    void Act() {
        if (action_.before)
            action_.before(*w_);
        if (action_.leave == Leave::CloseBox) {
            close();
            return;
        }
        // Only Next and Previous clear Canceled, mirroring a page that finished its step.
        w_->Canceled = false;
        w_->GoBack = action_.leave == Leave::Previous;
        accept();
    }
    PageAction action_;
    // Not owned: the connection window that was active when the page was built.
    frmZR4ModuleWizard* w_;
};

class StepEngineTest : public ShellTest {
  protected:
    // Build() skips Form_Load, so only the connection opened here exists and it is the active one.
    frmZR4ModuleWizard& Window() {
        Build();
        main->mnuNewConnection_Click();
        frmZR4ModuleWizard* w = main->ActiveConnection();
        w->pageFactory = [this](int step) -> std::unique_ptr<QDialog> {
            // An exhausted script fails the test but still returns a page that closes itself, so
            // the engine stops instead of waiting on a page nobody leaves.
            if (script.empty()) {
                ADD_FAILURE() << "page " << step << " opened beyond the script";
                return std::make_unique<ScriptedPage>(step, PageAction{Leave::CloseBox, {}}, visits);
            }
            PageAction a = script.front();
            script.pop_front();
            return std::make_unique<ScriptedPage>(step, a, visits);
        };
        return *w;
    }
    // Replaces only the pending actions; visits accumulate across scripts, so Steps() lists every
    // page of the test.
    void Script(std::initializer_list<PageAction> actions) { script.assign(actions.begin(), actions.end()); }
    std::vector<int> Steps() const {
        std::vector<int> out;
        for (const Visit& v : visits)
            out.push_back(v.step);
        return out;
    }

    std::deque<PageAction> script;
    std::vector<Visit> visits;
};

const PageAction kNext{Leave::Next, {}};
const PageAction kPrevious{Leave::Previous, {}};
const PageAction kClose{Leave::CloseBox, {}};

QColor Colour(const frmZR4ModuleWizard& w, int step) {
    return w.cwbStep[step]->OffColor();
}

} // namespace

TEST_F(StepEngineTest, StartAndNextRunEveryPageInOrder) {
    frmZR4ModuleWizard& w = Window();
    auto valid = [](auto setter) { return PageAction{Leave::Next, setter}; };
    // Input is set to B here, yet every visit sees input 0: Start switches to input A.
    ProgramState().CurrentInput = 1;
    Script({valid([](frmZR4ModuleWizard& m) {
                m.Moduleinfo.InputValid(0, true);
                m.Moduleinfo.InAName(0, "Camera");
            }),
            valid([](frmZR4ModuleWizard& m) {
                m.Moduleinfo.OutputValid(0, true);
                m.Moduleinfo.OutName(0, "Panel");
            }),
            valid([](frmZR4ModuleWizard& m) { m.Moduleinfo.OutputContentValid(0, true); }),
            valid([](frmZR4ModuleWizard& m) { m.Moduleinfo.VideoActionValid(0, true); }),
            valid([](frmZR4ModuleWizard& m) { m.Moduleinfo.BrightnessContrastValid(0, true); }), kNext});
    w.cwbStartWizard->click();

    EXPECT_EQ(Steps(), std::vector<int>({0, 1, 2, 3, 4, 5}));
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.step);
        EXPECT_EQ(v.channel, 0);
        EXPECT_TRUE(v.markerShown);
        EXPECT_TRUE(v.activeIsItsWindow);
    }
    EXPECT_EQ(visits[0].input, 0) << "the input pages edit input A";
    EXPECT_EQ(visits[5].input, 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Colour(w, k), frmZR4ModuleWizard::Green()) << k;
    EXPECT_EQ(Colour(w, 5), frmZR4ModuleWizard::Yellow()) << "adjustments not done are yellow, never red";
    for (QLabel* marker : w.shpStep)
        EXPECT_TRUE(marker->isHidden());
    EXPECT_EQ(w.cwbInAInput()->text(), "Camera");
    EXPECT_EQ(w.cwbInputAdjustmentsA()->text(), "Camera");
    EXPECT_EQ(w.cwbInAInput()->toolTip(), "Camera");
    EXPECT_EQ(w.cwbOutput()->text(), "Panel");
    // After the last page WizardStep is 6, one past the final step index.
    EXPECT_EQ(w.WizardStep(0), 6);
    EXPECT_FALSE(w.Canceled);
    EXPECT_TRUE(w.cwbApply->isEnabled()) << "the end step sets the Apply and Save buttons";
    EXPECT_FALSE(w.cwbSave->isEnabled());

    // A single Close is enough, since Resume after a finished run reopens page 0.
    Script({kClose});
    w.cwbResumeWizard->click();
    EXPECT_EQ(visits.back().step, 0) << "Resume after a completed run begins again";
}

TEST_F(StepEngineTest, PreviousGoesBackAndResumeReopensTheCancelledPage) {
    frmZR4ModuleWizard& w = Window();
    // Trace: Next on 0 opens 1, Previous goes back to 0, Next to 1, Next to 2, Close on 2 stops
    // with WizardStep 2.
    Script({kNext, kPrevious, kNext, kNext, kClose});
    w.cwbStartWizard->click();
    EXPECT_EQ(Steps(), std::vector<int>({0, 1, 0, 1, 2}));
    EXPECT_EQ(w.WizardStep(0), 2);
    EXPECT_TRUE(w.Canceled);

    // Resume reopens 2; Previous twice reaches 0, where Close leaves WizardStep 0.
    Script({kPrevious, kPrevious, kClose});
    w.cwbResumeWizard->click();
    EXPECT_EQ(Steps(), std::vector<int>({0, 1, 0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(w.WizardStep(0), 0);
}

TEST_F(StepEngineTest, PreviousOnTheFirstPageIsIgnored) {
    frmZR4ModuleWizard& w = Window();
    // Previous on page 0 does not reopen page 0: the engine moves on to page 1, where Close stops
    // it.
    Script({kPrevious, kClose});
    w.cwbStartWizard->click();
    EXPECT_EQ(Steps(), std::vector<int>({0, 1}));
}

TEST_F(StepEngineTest, APageClosedByItsBoxStopsTheEngine) {
    frmZR4ModuleWizard& w = Window();
    // Step 3 made invalid so that its colour after the close shows red.
    w.Moduleinfo.VideoActionValid(0, false);
    w.cwbApply->setEnabled(false);
    Script({kNext, kNext, PageAction{Leave::CloseBox, [](frmZR4ModuleWizard& m) {
                                         // The page closed without validating: the flag stays as it was.
                                         m.Moduleinfo.OutputValid(0, true);
                                     }}});
    // The output button begins at step 1; Next, Next, then Close on step 3.
    w.cwbOutput()->click();
    EXPECT_EQ(Steps(), std::vector<int>({1, 2, 3})) << "the output button starts at the output page";
    EXPECT_EQ(Colour(w, 3), frmZR4ModuleWizard::Red());
    // Step 0's colour was never set, so it is still a default, invalid QColor.
    EXPECT_FALSE(Colour(w, 0).isValid()) << "the input page did not run";
    EXPECT_TRUE(w.shpStep[3]->isHidden());
    EXPECT_EQ(w.WizardStep(0), 3);
    EXPECT_TRUE(w.cwbApply->isEnabled()) << "the end step ran";

    Script({kClose});
    w.cwbResumeWizard->click();
    EXPECT_EQ(visits.back().step, 3);
}

TEST_F(StepEngineTest, StepButtonsStartAtTheirStepAndSetTheInput) {
    struct Case {
        int button;
        int firstPage;
    };
    // Each case is button index and expected first page; buttons 0 and 5 also switch to input A.
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{4, 4}, Case{5, 5}}) {
        SCOPED_TRACE(c.button);
        visits.clear();
        frmZR4ModuleWizard& w = Window();
        ProgramState().CurrentInput = 1;
        Script({kClose});
        w.cwbStep[c.button]->click();
        ASSERT_EQ(Steps(), std::vector<int>{c.firstPage});
        if (c.button == 0 || c.button == 5)
            EXPECT_EQ(visits[0].input, 0);
        else
            EXPECT_EQ(visits[0].input, 1) << "other steps leave the current input";
        // Drops the main window so the next round's Window() builds a fresh one.
        main.reset();
    }
}

TEST_F(StepEngineTest, InvalidStepsTurnRedAndAdjustmentsYellow) {
    frmZR4ModuleWizard& w = Window();
    w.Moduleinfo.InputValid(0, true);
    // The first page clears the input flag that was set just before the run, so step 0 ends red
    // despite it.
    Script({PageAction{Leave::Next, [](frmZR4ModuleWizard& m) { m.Moduleinfo.InputValid(0, false); }}, kNext,
            kNext, kNext, kNext, kNext});
    w.cwbStartWizard->click();
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Colour(w, k), frmZR4ModuleWizard::Red()) << k;
    EXPECT_EQ(Colour(w, 5), frmZR4ModuleWizard::Yellow());
}

TEST_F(StepEngineTest, RefreshStepColoursValidatesEveryStep) {
    frmZR4ModuleWizard& w = Window();
    // Forced valid, then contradicted by an empty main source, to show the refresh recomputes the
    // flag rather than keeping it.
    w.Moduleinfo.OutputContentValid(0, true);
    w.Moduleinfo.MainSource(0, "");
    w.RefreshStepColours(0);
    EXPECT_FALSE(w.Moduleinfo.OutputContentValid(0));
    EXPECT_EQ(Colour(w, 2), frmZR4ModuleWizard::Red());
    EXPECT_EQ(Colour(w, 0),
              w.Moduleinfo.InputValid(0) ? frmZR4ModuleWizard::Green() : frmZR4ModuleWizard::Red());
    EXPECT_EQ(Colour(w, 5),
              w.Moduleinfo.AdjustmentsValid(0) ? frmZR4ModuleWizard::Green() : frmZR4ModuleWizard::Yellow());
}

TEST_F(StepEngineTest, AnErrorInTheEngineShowsThePageErrorBox) {
    frmZR4ModuleWizard& w = Window();
    // A factory that throws stands for any error raised while a page is being made.
    w.pageFactory = [](int) -> std::unique_ptr<QDialog> { throw ZrError(ErrTimeout, "COMM Timeout!"); };
    h.dialogs.Answer(MsgAnswer::OK);
    w.cwbStartWizard->click();
    // One OK box holding the thrown message and its error number.
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"COMM Timeout!\r\n\r\nError Number:  0x80040001"});
    EXPECT_FALSE(w.shpStep[0]->isHidden()) << "a marker that was shown stays";
}

// A step the program registers no page for is refused with the subscript error in the page error
// box; the wizard stops there.
TEST_F(StepEngineTest, AStepWithoutAPageShowsTheSubscriptError) {
    frmZR4ModuleWizard& w = Window();
    // Both page sources are cleared, so the step has no page at all.
    w.pageFactory = nullptr;
    Services().wizardPage = nullptr;
    h.dialogs.Answer(MsgAnswer::OK);
    w.cwbStartWizard->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Subscript out of range\r\n\r\nError Number:  0x9"});
}

TEST_F(ShellTest, StandInPagesKeepThePageContract) {
    Build();
    main->mnuNewConnection_Click();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    w->Moduleinfo.MainSource(0, "");
    const std::string problems = clsQYModuleProperties(w->Moduleinfo).ValidateOutputContentSetup(0);
    ASSERT_FALSE(problems.empty());
    // Answers for the two questions: No keeps the page, Yes lets it go on.
    h.dialogs.Answer(MsgAnswer::No).Answer(MsgAnswer::Yes);

    bool canceledWhileOpen = false;
    WithModals({[&](QWidget* page) {
                    auto* p = qobject_cast<StandInPage*>(page);
                    ASSERT_NE(p, nullptr);
                    EXPECT_EQ(p->windowTitle(), "Step #3:  Scale and Position");
                    canceledWhileOpen = w->Canceled;
                    p->cmdNext->click(); // No: the page stays
                    EXPECT_TRUE(p->isVisible());
                    p->cmdNext->click(); // Yes: on to the next page
                },
                [&](QWidget* page) {
                    auto* p = qobject_cast<StandInPage*>(page);
                    ASSERT_NE(p, nullptr);
                    EXPECT_EQ(p->windowTitle(), "Step #4:  Power Sequences");
                    EXPECT_TRUE(p->cmdPrevious->isEnabled());
                    p->close();
                }},
               [&] { w->cwbScalePosOutput()->click(); });

    EXPECT_TRUE(canceledWhileOpen);
    const QString question = QString::fromStdString(problems) + "\r\n\r\nContinue anyway?";
    EXPECT_EQ(h.dialogs.Messages(), QStringList({question, question}));
    EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::YesNo);
    // Leaving with problems still reported leaves step 2 red even though the user chose to
    // continue.
    EXPECT_EQ(w->cwbScalePosOutput()->OffColor(), frmZR4ModuleWizard::Red());
    // The second page was closed by its box, so the engine stops on step 3.
    EXPECT_EQ(w->WizardStep(0), 3);
    EXPECT_TRUE(w->Canceled);
}

TEST_F(ShellTest, TheFirstStandInPageCannotGoBack) {
    // Step indexes are zero-based: page 0 is titled Step #1, and WizardStepLabel(4) is #5.
    StandInPage first(0);
    EXPECT_FALSE(first.cmdPrevious->isEnabled());
    EXPECT_EQ(first.cmdPrevious->text(), "< Previous");
    EXPECT_EQ(first.cmdNext->text(), "Next >");
    EXPECT_EQ(first.windowTitle(), "Step #1:  Input Setup");
    EXPECT_STREQ(WizardStepLabel(4), "#5: Contrast / Brightness Setup");
}

TEST_F(StepEngineTest, AButtonSetThatDoesNotExistIsRefusedWithTheSubscriptError) {
    frmZR4ModuleWizard& w = Window();
    using Handler = void (frmZR4ModuleWizard::*)(int, bool);
    const std::vector<std::pair<const char*, Handler>> handlers = {
        {"Resume", &frmZR4ModuleWizard::cwbResumeWizard_ValueChanged},
        {"Start", &frmZR4ModuleWizard::cwbStartWizard_ValueChanged},
        {"input step", &frmZR4ModuleWizard::cwbInAInput_ValueChanged},
        {"output step", &frmZR4ModuleWizard::cwbOutput_ValueChanged},
    };
    // The link's slot is kept to check that a refused set leaves the link alone.
    const int slot = w.Link().CommNumber();
    for (const auto& [what, handler] : handlers) {
        // Set 2 lies past the window's sets and -1 before them; both are refused.
        for (int set : {2, -1}) {
            SCOPED_TRACE(std::string(what) + " of set " + std::to_string(set));
            h.dialogs.Clear();
            h.dialogs.Answer(MsgAnswer::OK);
            // Channel reset each round so that a handler moving it would show.
            ProgramState().CurrentChannel = 0;
            (w.*handler)(set, true);
            EXPECT_EQ(h.dialogs.Messages(), QStringList{"Subscript out of range\r\n\r\nError Number:  0x9"});
            EXPECT_TRUE(visits.empty()) << "no page opens";
            EXPECT_EQ(ProgramState().CurrentChannel, 0);
            // Both sets' WizardStep stay at 0, showing no step ran for either set.
            EXPECT_EQ(w.WizardStep(0), 0);
            EXPECT_EQ(w.WizardStep(1), 0);
            EXPECT_EQ(w.Link().CommNumber(), slot);
        }
    }
}
