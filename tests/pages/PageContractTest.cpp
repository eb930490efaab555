// The life cycle the setup pages share with their window, on a real window and a simulated board.

#include "sequences/SequenceFixture.h"

#include "pages/PageContract.h"
#include "pages/contrast/frmBrightnessContrast.h"
#include "pages/contrast/frmContrastTable.h"
#include "pages/contrast/frmOverlayMixSetup.h"
#include "pages/input/frmCaptureTimingSetup.h"
#include "pages/input/frmZR4Adjust.h"
#include "pages/output/frmOutputContent.h"
#include "pages/output/frmOutputSetup.h"
#include "pages/sequences/frmOSD.h"
#include "pages/sequences/frmSeqEditor.h"
#include "support/QueuedInput.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <set>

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

    // A failure before anything went out: both go back to what the page recorded before. A refused
    // line, after others went out: the board runs neither the old settings nor the page's, so
    // neither claims them. The extra step is skipped either way.
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "recorded true before" : "recorded false before");
        recorded.clear();
        w->SyncedWithBox(0, before);
        w->Moduleinfo.OutputValid(0, false);
        h.dialogs.Answer(MsgAnswer::OK);
        EXPECT_FALSE(ApplyAndRecord(*w, 0, before, record, [&] { ++extra; }));
        EXPECT_EQ(recorded, std::vector<bool>{before});
        EXPECT_EQ(w->SyncedWithBox(0), before);
        w->Moduleinfo.OutputValid(0, true);

        recorded.clear();
        sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 VLST"));
        h.dialogs.Answer(MsgAnswer::OK);
        EXPECT_FALSE(ApplyAndRecord(*w, 0, before, record, [&] { ++extra; }));
        EXPECT_EQ(recorded, std::vector<bool>{false});
        EXPECT_FALSE(w->SyncedWithBox(0));
        EXPECT_EQ(extra, 1);
    }
}

// Return in an edit of a page or an editor takes the edit's value and presses no button: a
// dialog otherwise makes its first push button the default when it is shown, so Return in a
// value would open the step editor, a file dialog or the next page. (The input setup page, which
// asks for its alias when an edit is left, has its own test.)
TEST_F(PageContractTest, ReturnInAnEditOfAPageOrEditorPressesNoButton) {
    // A window on a configuration whose pages have their edits in use.
    const QString path = h.Path("board.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
    OpenWindow(path);
    SetSequence(0, {{"1", "PANEL ON"}});
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> dialogs = {
        {"output setup", [] { return std::make_unique<frmOutputSetup>(MainWindow()); }},
        {"scale/position", [] { return CreateOutputContentPage(); }},
        {"overlay/mix", [] { return std::make_unique<frmOverlayMixSetup>(MainWindow()); }},
        {"contrast/backlight", [] { return std::make_unique<frmBrightnessContrast>(MainWindow()); }},
        {"contrast table editor", [] { return std::make_unique<frmContrastTable>(MainWindow()); }},
        {"power sequences", [] { return std::make_unique<frmVideoAction>(MainWindow()); }},
        {"step editor", [] { return std::make_unique<frmSeqEditor>(MainWindow()); }},
        {"on-screen display", [] { return std::make_unique<frmOSD>(MainWindow()); }},
        {"adjustments", [] { return CreateAdjustPage(); }},
    };
    int edits = 0;
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> d = make();
        d->show();
        QCoreApplication::processEvents();
        QStringList pressed;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            QObject::connect(b, &QPushButton::clicked, d.get(), [&pressed, b] { pressed << b->text(); });
        // Return where no edit has the focus (the step list, a grid), then in every edit.
        d->setFocus();
        QTest::keyClick(d.get(), Qt::Key_Return);
        for (QWidget* e : d->findChildren<QWidget*>()) {
            const bool takesValues = qobject_cast<QLineEdit*>(e) || qobject_cast<QAbstractSpinBox*>(e) ||
                                     qobject_cast<QComboBox*>(e);
            if (!takesValues || !e->isVisible() || !e->isEnabled())
                continue;
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Return);
            ++edits;
        }
        EXPECT_EQ(pressed, QStringList{});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        d->hide();
        h.dialogs.Clear();
    }
    EXPECT_GT(edits, 20) << "edits of the pages were tried";
}

// A page ends only by its own buttons or its close box. Escape, which a dialog takes for its close
// box, ends no page, wherever the focus stands: on the page, a check box, an option, a button, a
// list or an edit. (The editors and the measurement dialogs keep Escape as their Cancel or Close.)
TEST_F(PageContractTest, EscapeEndsNoPage) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    SetSequence(0, {{"1", "PANEL ON"}});
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> pages = {
        {"input setup", [] { return LoadInputSetupPage(); }},
        {"output setup", [] { return std::make_unique<frmOutputSetup>(MainWindow()); }},
        {"scale/position", [] { return CreateOutputContentPage(); }},
        {"power sequences", [] { return std::make_unique<frmVideoAction>(MainWindow()); }},
        {"contrast/backlight", [] { return std::make_unique<frmBrightnessContrast>(MainWindow()); }},
        {"adjustments", [] { return CreateAdjustPage(); }},
        {"overlay/mix", [] { return std::make_unique<frmOverlayMixSetup>(MainWindow()); }},
    };
    std::set<QString> kinds;
    for (const auto& [name, make] : pages) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> page = make();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        int finished = 0;
        QObject::connect(page.get(), &QDialog::finished, [&finished] { ++finished; });
        std::vector<QWidget*> focus{page.get()};
        for (QWidget* c : page->findChildren<QWidget*>())
            if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy())
                focus.push_back(c);
        for (QWidget* c : focus) {
            c->setFocus();
            QueueKeyClick(c, Qt::Key_Escape);
            RunTheEventLoop();
            ASSERT_TRUE(page->isVisible())
                << c->metaObject()->className() << " " << c->objectName().toStdString();
            kinds.insert(c->metaObject()->className());
        }
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(w->Canceled) << "the page was not left";
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        page->hide();
    }
    for (const char* kind : {"QCheckBox", "QPushButton", "QRadioButton", "QComboBox"})
        EXPECT_EQ(kinds.count(kind), 1u) << kind << " had the focus";
}

} // namespace
