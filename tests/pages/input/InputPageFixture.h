#pragma once

#include "shell/BoardWindowFixture.h"

#include "pages/input/frmCaptureTimingSetup.h"
#include "platform/InstrumentControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace zr4::test {

// The input setup page built on a real connection window of a main window, on scripted
// dialogs; with a simulated board when a test connects the window.
class InputPageTest : public BoardWindowTest {
  protected:
    // A window of its own without a board (never connected).
    frmZR4ModuleWizard* IdleWindow() {
        frmZR4ModuleWizard* w = NewWindow(0);
        w->Moduleinfo.InAName(0, "Camera");
        return w;
    }

    // A window opened for the fixture's configuration on port 9 and connected to a board of
    // firmware 6.13 without loading it; the board's transcript starts empty.
    frmZR4ModuleWizard* ConnectedWindow(zr4sim::Simulator*& simOut) {
        zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
        const QString path = h.Path("board.txt");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
        frmZR4ModuleWizard* w = OpenWindow(path);
        Press(w->cwbComm, {MsgAnswer::No});
        EXPECT_TRUE(PortOpen(w));
        EXPECT_TRUE(w->MixerFound(0));
        sim.ClearTranscript();
        h.dialogs.Clear();
        simOut = &sim;
        return w;
    }

    // A complete, valid progressive timing (800 x 600 at 60 Hz) for input index i.
    static void ValidTiming(clsQYModuleProperties& m, int i) {
        m.InputType(i, "PROG");
        m.InputSource(i, "ADC");
        m.InputADCSync(i, "DSS");
        m.InputVTotal(i, "628");
        m.InputVActive(i, "600");
        m.InputVPulseWidth(i, "4");
        m.InputVBackPorchOdd(i, "23");
        m.InputOddOffset(i, "0");
        m.InputVPolarity(i, "1");
        m.InputHTotal(i, "1056");
        m.InputHActive(i, "800");
        m.InputHPulseWidth(i, "128");
        m.InputHBackPorch(i, "88");
        m.InputHPolarity(i, "1");
        m.InputLineTimeOrPixelClock(i, "LINE");
        m.InputLineTime(i, "26.4");
        m.InputPixelClock(i, "40");
        m.AOIHOffset(i, "0");
        m.AOIHSize(i, "400");
        m.AOIVOffset(i, "0");
        m.AOIVSize(i, "400");
    }

    std::unique_ptr<frmCaptureTimingSetup> Page() {
        auto page = std::make_unique<frmCaptureTimingSetup>(main.get());
        page->Form_Load();
        return page;
    }

    static void Pick(QComboBox* list, const QString& name) {
        const int k = list->findText(name);
        ASSERT_GE(k, 0) << name.toStdString();
        list->setCurrentIndex(k);
    }
};

} // namespace zr4::test
