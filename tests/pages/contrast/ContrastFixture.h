#pragma once

#include "shell/BoardWindowFixture.h"

#include "pages/contrast/ContrastPages.h"

#include <QFile>

namespace zr4::test {

// Connection windows of a main window with the contrast pages registered, on simulated boards.
class ContrastTest : public BoardWindowTest {
  protected:
    void SetUp() override {
        RegisterContrastPages();
        BoardWindowTest::SetUp();
    }

    // A new window with no board: MixerFound stays False.
    frmZR4ModuleWizard* Unconnected() { return NewWindow(0); }

    // A window for the fixture configuration, connected to a board without loading it; the
    // board's transcript and the boxes start empty.
    frmZR4ModuleWizard* Connected(zr4sim::Simulator& sim) {
        const QString path = h.Path("board.txt");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
        frmZR4ModuleWizard* w = OpenWindow(path);
        Press(w->cwbComm, {MsgAnswer::No});
        EXPECT_TRUE(PortOpen(w));
        EXPECT_TRUE(w->MixerFound(0));
        sim.ClearTranscript();
        h.dialogs.Clear();
        return w;
    }
};

} // namespace zr4::test
