// The life cycle the setup pages share with their window, on a real window and a simulated board.

#include "sequences/SequenceFixture.h"

#include "pages/PageContract.h"

#include <QDialog>

using namespace zr4;
using namespace zr4::test;

namespace {

class PageContractTest : public SequenceTest {};

TEST_F(PageContractTest, LeavingAsksAboutProblemsAndClosesOnlyWhenAllowed) {
    frmZR4ModuleWizard* w = Window();
    QDialog page;
    int stored = 0;
    int failures = 0;
    const auto storeWith = [&](std::string problems) {
        return [&stored, problems] {
            ++stored;
            return problems;
        };
    };
    const PageErrorHandler count = [&](const ZrError&) { ++failures; };

    w->Canceled = true;
    h.dialogs.Answer(MsgAnswer::No);
    LeavePageStep(page, *w, true, storeWith("The delay is too long."), count);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"The delay is too long.\r\n\r\nContinue anyway?"});
    EXPECT_EQ(page.result(), QDialog::Rejected) << "No keeps the page open";
    EXPECT_TRUE(w->Canceled);

    h.dialogs.Answer(MsgAnswer::Yes);
    LeavePageStep(page, *w, true, storeWith("The delay is too long."), count);
    EXPECT_EQ(page.result(), QDialog::Accepted);
    EXPECT_FALSE(w->Canceled);
    EXPECT_TRUE(w->GoBack);

    QDialog next;
    h.dialogs.Clear();
    LeavePageStep(next, *w, false, storeWith(""), count);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{}) << "nothing to ask about";
    EXPECT_EQ(next.result(), QDialog::Accepted);
    EXPECT_FALSE(w->GoBack);
    EXPECT_EQ(stored, 3);

    QDialog failing;
    w->Canceled = true;
    LeavePageStep(
        failing, *w, false, []() -> std::string { throw ZrError(13, "Type mismatch"); }, count);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(failing.result(), QDialog::Rejected);
    EXPECT_TRUE(w->Canceled);
}

TEST_F(PageContractTest, ApplyRecordsTheStateAndRunsTheExtraStepOnlyAfterASend) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    std::vector<bool> recorded;
    int extra = 0;
    const auto record = [&](bool s) { recorded.push_back(s); };

    EXPECT_TRUE(ApplyAndRecord(*w, 0, false, record, [&] { ++extra; }));
    EXPECT_EQ(recorded, std::vector<bool>{true});
    EXPECT_EQ(extra, 1);
    EXPECT_TRUE(w->SyncedWithBox(0));

    // A refused line: both go back to what the page recorded before, and the extra step is skipped
    // even when that was True.
    for (const bool before : {true, false}) {
        recorded.clear();
        sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 VLST"));
        h.dialogs.Answer(MsgAnswer::OK);
        EXPECT_FALSE(ApplyAndRecord(*w, 0, before, record, [&] { ++extra; }));
        EXPECT_EQ(recorded, std::vector<bool>{before});
        EXPECT_EQ(w->SyncedWithBox(0), before);
        EXPECT_EQ(extra, 1);
    }
}

} // namespace
