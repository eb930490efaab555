// Every sequence the step editor can make goes through the page into the module, into a
// configuration file, and comes back whole when that file is opened in a new window.

#include "SequenceFixture.h"

#include "pages/sequences/frmSeqEditor.h"
#include "shell/ConnectionFile.h"

#include <QComboBox>

using namespace zr4;
using namespace zr4::test;

namespace zr4 {
static bool operator==(const SequenceStep& a, const SequenceStep& b) {
    return a.Action == b.Action && a.Param == b.Param;
}
static void PrintTo(const SequenceStep& s, std::ostream* os) {
    *os << '"' << s.Action.toStdString() << "\" \"" << s.Param.toStdString() << '"';
}
} // namespace zr4

namespace {

class SequenceRoundTripTest : public SequenceTest {
  protected:
    // The actions that the editor offers for a kind in the window's style.
    QStringList OfferedActions(int kind) {
        Sequences().SequenceKind = std::int16_t(kind);
        frmSeqEditor ed(main.get());
        QStringList actions;
        for (int i = 0; i < ed.cmbAction->count(); ++i)
            actions << ed.cmbAction->itemText(i);
        return actions;
    }

    // Every parameter the in-cell editors can write for an action, in display form.
    static QStringList Parameters(const QString& action) {
        switch (ParameterKindOf(action)) {
        case ParameterKind::Level:
            return {"High", "Ground"};
        case ParameterKind::OnOff:
            return {"On", "Off"};
        case ParameterKind::Delay:
            return {"1 msec", "255 msec", "007 msec", "100 msec"};
        case ParameterKind::OSDTime:
            return {"1 sec", "255 sec", "Indefinitely", "030 sec"};
        case ParameterKind::None:
            break;
        }
        return {""};
    }

    // Puts a kind's steps through the editor: OK checks them and writes the kind's list.
    void ThroughTheEditor(int kind, const std::vector<SequenceStep>& steps) {
        Sequences().SeqStepCount[kind] = std::int16_t(steps.size());
        Sequences().SeqSteps[kind] = steps.empty() ? std::vector<SequenceStep>{SequenceStep{}} : steps;
        Sequences().SequenceKind = std::int16_t(kind);
        frmSeqEditor ed(main.get());
        ed.cmdOk->click();
        ASSERT_EQ(ed.result(), QDialog::Accepted) << h.dialogs.Messages().join("|").toStdString();
    }

    static std::vector<SequenceStep> List(int kind) {
        const SequenceWork& w = Sequences();
        return {w.SeqSteps[kind].begin(), w.SeqSteps[kind].begin() + w.SeqStepCount[kind]};
    }
};

TEST_F(SequenceRoundTripTest, EverySequenceTheEditorMakesLoadsBackWholeFromAFile) {
    for (int board : {0, 1}) {
        SCOPED_TRACE(board == 1 ? "firmware before 6.0" : "firmware 6.0");
        // Every action of every kind with every parameter its editors write.
        std::vector<SequenceStep> all[4];
        Window()->ZR4board = board;
        for (int kind = 0; kind < 4; ++kind)
            for (const QString& action : OfferedActions(kind))
                for (const QString& param : Parameters(action))
                    all[kind].push_back({action, param});
        EXPECT_EQ(all[0].size(), board == 1 ? 36u : 53u) << "every action offered, with its parameters";
        std::size_t rounds = 0;
        for (const auto& steps : all)
            rounds = std::max(rounds, (steps.size() + 11) / 12);
        // The steps in sequences of twelve, the last of each kind shorter (and an empty one).
        for (std::size_t round = 0; round <= rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Window()->ZR4board = board;
            frmVideoAction page(main.get());
            std::vector<SequenceStep> made[4];
            for (int kind = 0; kind < 4; ++kind) {
                const std::size_t first = std::min(all[kind].size(), round * 12);
                const std::size_t last = std::min(all[kind].size(), first + 12);
                ThroughTheEditor(kind, {all[kind].begin() + first, all[kind].begin() + last});
                made[kind] = List(kind);
                ASSERT_EQ(made[kind].size(), last - first);
            }
            page.StoreSettings();

            const QString path = h.Path(QString("sequences%1_%2.txt").arg(board).arg(round));
            WriteConnectionFileTo(path, Window()->Moduleinfo, board == 1);
            frmZR4ModuleWizard* reopened = OpenWindow(path); // an invalid line would show a box
            ASSERT_NE(reopened, nullptr);
            EXPECT_EQ(reopened->ZR4board, board == 1 ? 1 : 0);
            frmVideoAction loaded(main.get());
            for (int kind = 0; kind < 4; ++kind)
                EXPECT_EQ(List(kind), made[kind]) << "kind " << kind;
            EXPECT_EQ(h.dialogs.Messages(), QStringList{});
            CloseWindows();
            window_ = nullptr;
        }
    }
}

} // namespace
