#pragma once

#include "shell/BoardWindowFixture.h"

#include "engine/SequenceCommands.h"
#include "pages/sequences/SequenceLists.h"
#include "pages/sequences/frmVideoAction.h"

#include <QFile>
#include <QListWidget>

namespace zr4::test {

// A main window with one connection window that the sequence pages work on, a simulated board
// to connect it to where a test needs one, and the sequence lists as a fresh program has them.
class SequenceTest : public BoardWindowTest {
  protected:
    void SetUp() override {
        BoardWindowTest::SetUp();
        ResetSequences();
    }

    // A new, unconnected window.
    frmZR4ModuleWizard* Window() {
        if (!window_)
            window_ = NewWindow(0);
        return window_;
    }

    // A window opened for the board fixture's configuration and connected (without loading the
    // board); the board's transcript and the boxes start empty.
    frmZR4ModuleWizard* ConnectedWindow(zr4sim::Simulator& sim, int furtherBoxes = 0) {
        const QString path = h.Path("board.txt");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
        window_ = OpenWindow(path);
        for (int i = 0; i < furtherBoxes; ++i)
            h.dialogs.Answer(MsgAnswer::OK);
        Press(window_->cwbComm, {MsgAnswer::No});
        EXPECT_TRUE(PortOpen(window_));
        sim.ClearTranscript();
        h.dialogs.Clear();
        return window_;
    }

    // Writes a sequence of a kind into the module, keyword form, channel 0.
    void SetSequence(int kind, const std::vector<std::pair<std::string, std::string>>& steps,
                     int channel = 0) {
        clsQYModuleProperties& m = Window()->Moduleinfo;
        for (int i = 0; i < 12; ++i)
            SetSequenceStep(m, kind, channel * 12 + i, i < int(steps.size()) ? steps[i].first : "",
                            i < int(steps.size()) ? steps[i].second : "");
    }

    static QStringList Items(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    frmZR4ModuleWizard* window_ = nullptr;
};

} // namespace zr4::test
