#pragma once

#include "shell/BoardWindowFixture.h"

#include "model/clsQYModuleProperties.h"

#include <QFile>
#include <string>
#include <vector>

namespace zr4::test {

// A connection window on a simulated board, active in the main window, as the step engine
// has it when it shows an input page.
class AdjustAndMeasureTest : public BoardWindowTest {
  protected:
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = nullptr;

    // A window opened for the fixture configuration; connected to a board unless `connect` is
    // false. The board's transcript and the boxes start empty.
    void OpenBoardWindow(bool connect = true, const std::string& timeoutOn = {}) {
        sim = &StartBoard(kPortA, {6, 13}, timeoutOn);
        const QString path = h.Path("board.txt");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
        w = OpenWindow(path);
        ASSERT_NE(w, nullptr);
        if (connect) {
            Press(w->cwbComm, {MsgAnswer::No});
            ASSERT_TRUE(PortOpen(w));
            ASSERT_TRUE(w->MixerFound(0));
        }
        ASSERT_EQ(main->ActiveConnection(), w);
        sim->ClearTranscript();
        h.dialogs.Clear();
    }

    clsQYModuleProperties& M() { return w->Moduleinfo; }

    // The lines the board received since the transcript was cleared.
    std::vector<std::string> Wire() const { return sim->ReceivedLines(); }

    void SetBoard(const std::function<void(zr4sim::Board&)>& f) {
        sim->WithBoard([&](zr4sim::Board& b) {
            f(b);
            return 0;
        });
    }
};

} // namespace zr4::test
