#include "../../shell/BoardWindowFixture.h"

#include "engine/OutputCommands.h"
#include "engine/ParseReply.h"
#include "engine/VesaStandards.h"
#include "pages/output/frmOutputSetup.h"
#include "platform/InstrumentControls.h"
#include "shell/clsToolTip.h"
#include "support/CoreTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTest>
#include <cmath>
#include <functional>

using namespace zr4;
using namespace zr4::test;

namespace {

const QString kNotConnected = "The ZR4 board is not connected.\r\n\r\nError Number:  0x80040002";

// A page on a fresh connection window of a main window (no board), built after the test has
// put its values into the window's module.
class OutputSetupPageTest : public ShellTest {
  protected:
    void SetUp() override {
        Build();
        main->mnuNewConnection_Click();
        w = main->ActiveConnection();
        ASSERT_NE(w, nullptr);
        BuildVesaStandards();
    }
    void TearDown() override { page.reset(); }

    clsQYModuleProperties& M() { return w->Moduleinfo; }

    frmOutputSetup& Open() {
        page = std::make_unique<frmOutputSetup>(main.get());
        return *page;
    }

    // A channel 0 output of 1344 x 806 (1024 x 768 active) with a 65 MHz internal clock.
    void Xga() {
        M().SyncSource(0, "CLOCK");
        M().OutputHTotal(0, "1344");
        M().OutputHActive(0, "1024");
        M().OutputHPulseWidth(0, "136");
        M().OutputHBackPorch(0, "160");
        M().OutputHPolarity(0, "0");
        M().OutputVTotal(0, "806");
        M().OutputVActive(0, "768");
        M().OutputVPulseWidth(0, "6");
        M().OutputVBackPorch(0, "29");
        M().OutputVPolarity(0, "0");
        M().OutputPixelClock(0, "65");
        M().ScaledAOIHSize(0, "1000");
        M().ScaledAOIVSize(0, "700");
    }
    // Input A of channel 0: 800 pixels, 20 µs a line, 625 lines (40 MHz, 80 Hz).
    void InputTiming(const char* hTotal = "800", const char* lineTime = "20", const char* vTotal = "625") {
        M().InputHTotal(0, hTotal);
        M().InputLineTime(0, lineTime);
        M().InputVTotal(0, vTotal);
    }

    void Connected(const char* fwConfig, const char* fwRev) {
        M().FWConfig(0, fwConfig);
        M().FWRev(0, fwRev);
        const QSignalBlocker quiet(w->cwbComm);
        w->cwbComm->setChecked(true);
    }

    static int ListIndexOf(const std::string& name) {
        const VesaStandardTable& t = OutputVesaStandards();
        for (int i = 0; i < t.size(); ++i)
            if (t[i].Name == name)
                return i + 1;
        return -1;
    }

    frmZR4ModuleWizard* w = nullptr;
    std::unique_ptr<frmOutputSetup> page;
};

TEST_F(OutputSetupPageTest, LoadFillsTheControlsAndDerivesPorchesClockAndRate) {
    Xga();
    M().OutputEQPulseWidth(0, "13.5");
    M().OutputFSPulseWidth(0, "12.5");
    frmOutputSetup& p = Open();

    EXPECT_EQ(p.windowTitle(), "Step #2:  Output Setup");
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(p.cwnHTotal->Value(), 1344);
    EXPECT_EQ(p.cwnHTotalInt->Value(), 1344);
    EXPECT_EQ(p.cwnHFrontPorch->Value(), 24);
    EXPECT_EQ(p.cwnHFrontPorchIntPixel->Value(), 24);
    EXPECT_EQ(p.cwnVFrontPorch->Value(), 3);
    EXPECT_EQ(p.cwnFrontPorchInt->Value(), 3);
    EXPECT_EQ(p.cwnVActiveInt->Value(), 768);
    EXPECT_EQ(p.cwnPixelClock->Value(), 65);
    EXPECT_NEAR(p.cwnLineTime->Value(), 1344.0 / 65, 1e-9);
    EXPECT_EQ(p.cwnFrameRate->ShownText(), "60.0 Hz");
    EXPECT_EQ(p.cwnFrameRateInt->ShownText(), "60.0 Hz");
    EXPECT_EQ(p.cwnPixelClock->ShownText(), "65.0000");
    EXPECT_EQ(p.cwnLineTime->ShownText(), "20.677");
    EXPECT_EQ(p.cwnHSPulseWidth->ShownText(), "2.092");
    EXPECT_EQ(p.cwnFrameRateInt->Value(), p.cwnFrameRate->Value());
    EXPECT_NEAR(p.cwnHSPulseWidth->Value(), 136 / 65.0, 1e-12);
    EXPECT_NEAR(p.cwnEQPulseWidth->Value(), 13.5 / 65.0, 1e-12);
    EXPECT_EQ(p.cmbVesaStandard->currentText(), "1024 x 768 @ 60Hz");
    EXPECT_EQ(p.cmbVesaStandardInt->currentIndex(), p.cmbVesaStandard->currentIndex());
    EXPECT_TRUE(p.optHSync[0]->isChecked());
    EXPECT_TRUE(p.optHSyncInt[0]->isChecked());
    EXPECT_FALSE(p.fraProgressive->isHidden());
    EXPECT_TRUE(p.fraInterlaced->isHidden());
    EXPECT_FALSE(p.fraClock->isHidden());
    EXPECT_TRUE(p.fraFrameRatio->isHidden());
    EXPECT_FALSE(p.DataChangedMark());
    EXPECT_TRUE(p.cmdApply->isEnabled());
    EXPECT_FALSE(p.cmdSave->isEnabled());
    EXPECT_TRUE(p.cmdPrevious->isEnabled());

    // Store without a change writes what was loaded, and marks nothing.
    p.StoreSettings();
    EXPECT_EQ(M().OutputVBackPorch(0), "29");
    EXPECT_EQ(M().OutputPixelClock(0), "65");
    EXPECT_EQ(M().OutputEQPulseWidth(0), "13.5");
    EXPECT_EQ(M().OutputVesaStandard(0), "1024 x 768 @ 60Hz");
    EXPECT_FALSE(w->UnsavedData);

    // A new clock makes the µs edits step by its pixel period and rounds the pixel widths.
    p.cwnPixelClock->SetValue(50);
    EXPECT_NEAR(p.cwnHSPulseWidth->Increment(), 1 / 50.0, 1e-12);
    EXPECT_NEAR(p.cwnHSPulseWidth->PageIncrement(), 5 / 50.0, 1e-12);
    EXPECT_NEAR(p.cwnEQPulseWidth->Value(), 14 / 50.0, 1e-12);
    EXPECT_EQ(p.cwnEQPulseWidthPixel->Value(), 14);
    EXPECT_NEAR(p.cwnFSPulseWidth->Value(), 12 / 50.0, 1e-12);
    EXPECT_EQ(p.cwnFSPulseWidthPixel->Value(), 12);
}

TEST_F(OutputSetupPageTest, VerticalFrontPorchRoundsHalfLinesToEven) {
    M().OutputVTotal(0, "525");
    M().OutputVActive(0, "480");
    M().OutputVBackPorch(0, "16.5");
    M().OutputVPulseWidth(0, "2.5");
    frmOutputSetup& p = Open();
    EXPECT_EQ(p.cwnVFrontPorch->Value(), 27);
    // The half lines survive the load: storing gives back what was loaded.
    p.StoreSettings();
    EXPECT_EQ(M().OutputVBackPorch(0), "16.5");
    EXPECT_EQ(M().OutputVPulseWidth(0), "2.5");
}

TEST_F(OutputSetupPageTest, LoadComputesTheFrameRatioClockWhateverIsStored) {
    InputTiming("800", "32", "525");
    M().SyncSource(0, "RATIO");
    M().OutputInFrames(0, "1");
    M().OutputOutFrames(0, "2");
    M().OutputHTotal(0, "800");
    M().OutputVTotal(0, "525");
    M().OutputPixelClock(0, "12.5");
    frmOutputSetup& p = Open();
    EXPECT_NEAR(p.cwnPixelClock->Value(), 50, 1e-9);
    EXPECT_TRUE(p.optSync[1]->isChecked());
    EXPECT_TRUE(p.fraClock->isHidden());
    EXPECT_FALSE(p.fraFrameRatio->isHidden());
}

// A frame-ratio clock that cannot be worked out keeps the clock the module gives: the page opens, and its
// validation speaks when it is left.
TEST_F(OutputSetupPageTest, AFrameRatioClockThatCannotBeWorkedOutStillOpensThePage) {
    struct Case {
        const char* lineTime;
        const char* inFrames;
        const char* said; // what the validation says, or nothing
    };
    for (const Case& c : {Case{"32", "0", "The number of input frames cannot be 0."}, Case{"0", "1", ""},
                          Case{"", "", "The number of input frames cannot be 0."}}) {
        InputTiming("800", c.lineTime, "525");
        M().SyncSource(0, "RATIO");
        M().OutputInFrames(0, c.inFrames);
        M().OutputOutFrames(0, "2");
        M().OutputHTotal(0, "800");
        M().OutputVTotal(0, "525");
        frmOutputSetup* p = nullptr;
        ASSERT_NO_THROW(p = &Open()) << c.lineTime << " " << c.inFrames;
        EXPECT_EQ(p->cwnPixelClock->Value(), 0) << "the module has no frame-ratio clock either";
        EXPECT_TRUE(p->optSync[1]->isChecked());
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        if (*c.said) {
            h.dialogs.Answer(MsgAnswer::Yes);
            p->cmdNext->click();
            ASSERT_EQ(h.dialogs.Messages().size(), 1);
            EXPECT_TRUE(h.dialogs.Messages()[0].contains(c.said)) << h.dialogs.Messages()[0].toStdString();
        } else {
            p->cmdNext->click();
        }
        EXPECT_FALSE(w->Canceled);
        EXPECT_EQ(M().SyncSource(0), "RATIO");
        h.dialogs.Clear();
        // The page opens again from what it stored.
        EXPECT_NO_THROW(Open());
    }
}

// Frame Sync and External Sync hide In Frames and Out Frames: a count of 0 is refused with a text
// that says where the counts are set, and the page sends nothing.
TEST_F(OutputSetupPageTest, AZeroFrameCountUnderFrameSyncSaysWhereTheCountsAre) {
    struct Case {
        const char* source;
        int option;
        const char* said;
    };
    for (
        const Case& c :
        {Case{
             "FSYNC", 2,
             "The number of input frames cannot be 0.  Frame Sync works out its clock from the frame counts, which are set under Frame Ratio: select Frame Ratio, set In Frames, then select Frame Sync again."},
         Case{
             "EXT", 3,
             "The number of input frames cannot be 0.  External Sync works out its clock from the frame counts, which are set under Frame Ratio: select Frame Ratio, set In Frames, then select External Sync again."}}) {
        Xga();
        InputTiming();
        M().SyncSource(0, c.source);
        M().OutputInFrames(0, "0");
        M().OutputOutFrames(0, "1");
        frmOutputSetup& p = Open();
        ASSERT_TRUE(p.optSync[c.option]->isChecked());
        EXPECT_TRUE(p.fraFrameRatio->isHidden());
        h.dialogs.Answer(MsgAnswer::OK);
        p.cmdApply->click();
        ASSERT_EQ(h.dialogs.Messages().size(), 1) << c.source;
        EXPECT_TRUE(h.dialogs.Messages()[0].contains(c.said)) << h.dialogs.Messages()[0].toStdString();
        EXPECT_TRUE(p.fraFrameRatio->isAncestorOf(p.cwnInFrames)); // where the text says
        h.dialogs.Clear();
    }
}

TEST_F(OutputSetupPageTest, LoadReadsKeywordsExactlyAndTheMappingAsANumber) {
    struct Case {
        const char* mapping;
        int element; // -1: unchanged from the initial SPWG
        bool gray;
    };
    for (const Case& c : {Case{"0", 0, false}, Case{"1", 0, false}, Case{"3", 1, false}, Case{"2", 1, false},
                          Case{"7", 0, true}, Case{"6", 1, true}, Case{"5", 0, false}}) {
        M().OutputLVDSMapping(0, c.mapping);
        frmOutputSetup& p = Open();
        EXPECT_TRUE(p.optLVDSMapping[c.element]->isChecked()) << c.mapping;
        EXPECT_EQ(p.chkGreenToGray->isChecked(), c.gray) << c.mapping;
    }
    M().OutputLVDSMapping(0, "x");
    EXPECT_THROW(Open(), ZrError);
    M().OutputLVDSMapping(0, "0");

    M().SyncSource(0, "clock");
    M().OutputScanType(0, "INT");
    M().OutputDCSEnabled(0, "1");
    M().OutputSyncFormat(0, "XOR");
    frmOutputSetup& p = Open();
    EXPECT_TRUE(p.optSync[0]->isChecked()); // no keyword: the group keeps its choice
    EXPECT_TRUE(p.optOutputScanType[1]->isChecked());
    EXPECT_TRUE(p.optSyncFormat[3]->isChecked());
    EXPECT_FALSE(p.fraInterlaced->isHidden());
}

// A format read in lower case from a file or a board is kept upper case, so the page selects
// it and the next store sends the same format.
TEST_F(OutputSetupPageTest, ALowerCaseSyncFormatReadFromAFileSelectsItsOption) {
    Xga();
    M().OutputScanType(0, "INT");
    M().OutputDCSEnabled(0, "1");
    ParseReply("ZR4 OCSYNC=and 2.5 3 32 64", M());
    frmOutputSetup& p = Open();
    EXPECT_TRUE(p.optSyncFormat[4]->isChecked());
    p.StoreSettings();
    EXPECT_EQ(BuildOCSYNCCommand(M(), 0), "ZR4 OCSYNC=AND 2.5 3 32 64");
}

TEST_F(OutputSetupPageTest, ExternalSyncNeedsFirmware41OnAConnectedWindow) {
    struct Case {
        const char* config;
        const char* rev;
        bool enabled;
    };
    for (const Case& c : {Case{"3", "9", false}, Case{"4", "0", false}, Case{"4", "1", true},
                          Case{"5", "0", true}, Case{"", "", false}}) {
        Connected(c.config, c.rev);
        EXPECT_EQ(Open().optSync[3]->isEnabled(), c.enabled) << c.config << "." << c.rev;
    }
    // A window that is not connected never disables it, whatever the firmware fields say.
    Connected("3", "0");
    {
        const QSignalBlocker quiet(w->cwbComm);
        w->cwbComm->setChecked(false);
    }
    EXPECT_TRUE(Open().optSync[3]->isEnabled());
}

TEST_F(OutputSetupPageTest, ScaledAreaWiderThanTheOutputIsResetAtLoad) {
    // A new module: no active width yet, so the scaled width becomes 0; only the width is tested.
    M().OutputContentValid(0, true);
    Open();
    EXPECT_EQ(M().ScaledAOIHSize(0), "0");
    EXPECT_EQ(M().ScaledAOIVSize(0), "400");
    EXPECT_FALSE(M().OutputContentValid(0));

    Xga();
    M().ScaledAOIHOffset(0, "100");
    M().ScaledAOIHSize(0, "1000");
    M().OutputContentValid(0, true);
    Open();
    EXPECT_EQ(M().ScaledAOIHOffset(0), "0");
    EXPECT_EQ(M().ScaledAOIHSize(0), "1024");
    EXPECT_FALSE(M().OutputContentValid(0));

    M().ScaledAOIHOffset(0, "24");
    M().ScaledAOIHSize(0, "1000");
    M().OutputContentValid(0, true);
    Open();
    EXPECT_EQ(M().ScaledAOIHOffset(0), "24");
    EXPECT_TRUE(M().OutputContentValid(0));
}

TEST_F(OutputSetupPageTest, DacUsedForcesTheElectricalFormatAtLoadAndOnClick) {
    M().OutputDacUsed(0, "1");
    M().OutputVideoType(0, "LVDS");
    M().OutputLVDSMapping(0, "2");
    M().OutputClockEdge(0, "0");
    M().Output6BitDither(0, "1");
    frmOutputSetup& p = Open();
    EXPECT_TRUE(p.optVideo[0]->isChecked());
    EXPECT_TRUE(p.optLVDSMapping[0]->isChecked());
    EXPECT_TRUE(p.optClockEdge[1]->isChecked());
    EXPECT_FALSE(p.chk6BitDither->isChecked());
    for (QWidget* c :
         std::initializer_list<QWidget*>{p.optVideo[0], p.optVideo[1], p.optLVDSMapping[1], p.optClockEdge[0],
                                         p.cwnClockSkew, p.chkDualPixel, p.chk6BitDither})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(p.chkGreenToGray->isEnabled());
    EXPECT_FALSE(p.DataChangedMark());

    // Clearing the box enables them again without bringing the earlier choices back.
    p.chkDacUsed->click();
    EXPECT_TRUE(p.optVideo[1]->isEnabled());
    EXPECT_TRUE(p.optVideo[0]->isChecked());
    EXPECT_TRUE(p.DataChangedMark());

    // A ticked green-to-grayscale stays as it is when the box is ticked by the user.
    p.optVideo[1]->click();
    p.optLVDSMapping[1]->click();
    p.chkGreenToGray->click();
    p.chk6BitDither->click();
    p.chkDacUsed->click();
    EXPECT_TRUE(p.optVideo[0]->isChecked());
    EXPECT_TRUE(p.optLVDSMapping[0]->isChecked());
    EXPECT_FALSE(p.chk6BitDither->isChecked());
    EXPECT_TRUE(p.chkGreenToGray->isChecked());
    EXPECT_TRUE(p.chkGreenToGray->isEnabled());
    p.StoreSettings();
    EXPECT_EQ(M().OutputLVDSMapping(0), "7");
    EXPECT_EQ(M().OutputVideoType(0), "PARALLEL");
    EXPECT_EQ(M().OutputClockEdge(0), "1");
    EXPECT_EQ(M().OutputDacUsed(0), "1");
}

TEST_F(OutputSetupPageTest, FrameRatioClockFollowsTheChoiceAndTheFrameCounts) {
    Xga();
    InputTiming();
    M().OutputInFrames(0, "4");
    M().OutputOutFrames(0, "3");
    frmOutputSetup& p = Open();
    p.optSync[1]->click();
    EXPECT_NEAR(p.cwnPixelClock->Value(), 64.99584, 1e-9);
    EXPECT_TRUE(p.fraClock->isHidden());
    EXPECT_EQ(p.cmbVesaStandard->currentText(), "1024 x 768 @ 60Hz"); // within 0.1 % of 65 MHz

    p.cwnOutFrames->SetValue(4);
    EXPECT_NEAR(p.cwnPixelClock->Value(), 86.66112, 1e-9);

    // Without input timing the choice fails in the error box; the frame switches all the same.
    p.optSync[0]->click();
    InputTiming("800", "0", "625");
    const double before = p.cwnPixelClock->Value();
    h.dialogs.Answer(MsgAnswer::OK);
    p.optSync[1]->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("Error Number:  0xB"))
        << h.dialogs.Messages()[0].toStdString();
    EXPECT_FALSE(p.fraFrameRatio->isHidden());
    EXPECT_EQ(p.cwnPixelClock->Value(), before);

    // A standard chosen now fails at its clock: the vertical values, the line time and the
    // total follow the row, the rest keeps its values, and the editor recomputes again after.
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmbVesaStandard->setCurrentIndex(ListIndexOf("800 x 600 @ 60Hz"));
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("Error Number:  0xB"));
    EXPECT_EQ(p.cwnVActive->Value(), 600);
    EXPECT_EQ(p.cwnHTotal->Value(), 1056);
    EXPECT_EQ(p.cwnHActive->Value(), 1024);
    p.cwnHTotal->SetValue(1000);
    EXPECT_NEAR(p.cwnPixelClock->Value(), 1000 / p.cwnLineTime->Value(), 1e-9);
}

TEST_F(OutputSetupPageTest, NumbersKeepThePointInACommaLocale) {
    Xga();
    InputTiming();
    M().OutputInFrames(0, "4");
    M().OutputOutFrames(0, "3");
    M().OutputVPulseWidth(0, "6.5");
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InBothLocales([&] {
        frmOutputSetup& p = Open();
        p.optSync[1]->click();
        EXPECT_EQ(p.cwnPixelClock->ShownText(), "64.9958");
        p.StoreSettings();
        EXPECT_EQ(M().OutputPixelClock(0), "64.99584");
        EXPECT_EQ(M().OutputVPulseWidth(0), "6.5");
        p.optSync[0]->click();
        p.cwnLineTime->Editor()->setText("20.5");
        emit p.cwnLineTime->editingFinished();
        EXPECT_EQ(p.cwnLineTime->Value(), 20.5);
        p.StoreSettings();
        EXPECT_EQ(M().OutputPixelClock(0), NumText(1344 / 20.5));
    });
    QLocale::setDefault(before);
}

TEST_F(OutputSetupPageTest, ChoosingAStandardCopiesTheRowAndEveryRowMatchesItself) {
    frmOutputSetup& p = Open();
    p.optLineTimeOrPixelClock[1]->click();
    p.cmbVesaStandard->setCurrentIndex(ListIndexOf("480p60"));
    EXPECT_EQ(p.cwnHTotal->Value(), 858);
    EXPECT_EQ(p.cwnPixelClock->ShownText(), "27.0270");
    EXPECT_EQ(p.cwnFrameRate->ShownText(), "60.0 Hz");
    EXPECT_TRUE(p.optLineTimeOrPixelClock[0]->isChecked());
    EXPECT_EQ(p.cmbVesaStandard->currentText(), "480p60");
    EXPECT_TRUE(p.DataChangedMark());

    const VesaStandardTable& t = OutputVesaStandards();
    for (int i = 0; i < t.size(); ++i) {
        p.cmbVesaStandardInt->setCurrentIndex(i + 1);
        EXPECT_EQ(p.cmbVesaStandard->currentIndex(), i + 1) << t[i].Name;
        EXPECT_EQ(p.cmbVesaStandardInt->currentIndex(), i + 1) << t[i].Name;
    }

    // "Custom" changes nothing and the list finds the row again at once.
    p.cmbVesaStandard->setCurrentIndex(ListIndexOf("1024 x 768 @ 60Hz"));
    const double total = p.cwnHTotal->Value();
    p.cmbVesaStandard->setCurrentIndex(0);
    EXPECT_EQ(p.cwnHTotal->Value(), total);
    EXPECT_EQ(p.cmbVesaStandard->currentText(), "1024 x 768 @ 60Hz");

    // The clock matches within 0.1 % of the row's, bounds included.
    p.cmbVesaStandard->setCurrentIndex(ListIndexOf("640 x 480 @ 60Hz"));
    for (const auto& [clock, matches] : {std::pair{25.15, true}, std::pair{25.2, true},
                                         std::pair{25.149, false}, std::pair{25.201, false}}) {
        p.cwnPixelClock->SetValue(clock);
        EXPECT_EQ(p.cmbVesaStandard->currentText(), matches ? "640 x 480 @ 60Hz" : "Custom") << clock;
        EXPECT_EQ(p.cwnHTotal->Value(), 800) << clock;
    }
}

TEST_F(OutputSetupPageTest, CompositeRowsSelectTheirSyncFormatAndPanel) {
    frmOutputSetup& p = Open();
    p.cmbVesaStandard->setCurrentIndex(ListIndexOf("1024 x 768 @ 43Hz Interlaced"));
    EXPECT_TRUE(p.optOutputScanType[1]->isChecked());
    EXPECT_TRUE(p.optOutputSyncType[1]->isChecked());
    EXPECT_TRUE(p.optSyncFormat[3]->isChecked());
    EXPECT_FALSE(p.fraInterlaced->isHidden());
    EXPECT_EQ(p.cmbVesaStandardInt->currentText(), "1024 x 768 @ 43Hz Interlaced");

    p.cmbVesaStandard->setCurrentIndex(ListIndexOf("1080i30"));
    EXPECT_TRUE(p.optOutputScanType[1]->isChecked());
    EXPECT_TRUE(p.optOutputSyncType[0]->isChecked());
    EXPECT_TRUE(p.optSyncFormat[0]->isChecked());
    // A row without a format matches with composite sync as well.
    p.optOutputSyncType[1]->click();
    EXPECT_EQ(p.cmbVesaStandard->currentText(), "1080i30");
}

TEST_F(OutputSetupPageTest, TimingPanelAndCompositeFieldsFollowScanAndSyncType) {
    frmOutputSetup& p = Open();
    p.optOutputSyncType[1]->click(); // progressive, composite
    EXPECT_TRUE(p.fraProgressive->isHidden());
    EXPECT_FALSE(p.fraInterlaced->isHidden());
    for (int k : {0, 3, 4})
        EXPECT_TRUE(p.optSyncFormat[k]->isEnabled()) << k;
    for (int k : {1, 2})
        EXPECT_FALSE(p.optSyncFormat[k]->isEnabled()) << k;
    EXPECT_TRUE(p.cwnEqPulseBefore->isEnabled());
    EXPECT_TRUE(p.cwnFSPulseWidth->isEnabled());
    EXPECT_FALSE(p.optVSyncInt[0]->isEnabled());

    p.optOutputSyncType[0]->click();
    p.optOutputScanType[1]->click(); // interlaced, separate
    EXPECT_FALSE(p.fraInterlaced->isHidden());
    EXPECT_FALSE(p.fraCompSyncFormat->isEnabled());
    EXPECT_FALSE(p.cwnEQPulseWidthPixel->isEnabled());
    EXPECT_TRUE(p.optVSyncInt[1]->isEnabled());

    p.optOutputScanType[0]->click();
    EXPECT_FALSE(p.fraProgressive->isHidden());
    EXPECT_TRUE(p.fraInterlaced->isHidden());
}

TEST_F(OutputSetupPageTest, PolaritiesMirrorBetweenThePanels) {
    frmOutputSetup& p = Open();
    p.optHSyncInt[1]->click();
    EXPECT_TRUE(p.optHSync[1]->isChecked());
    p.optHSync[0]->click();
    EXPECT_TRUE(p.optHSyncInt[0]->isChecked());
    p.optVSync[1]->click();
    EXPECT_TRUE(p.optVSyncInt[1]->isChecked());
    p.StoreSettings();
    EXPECT_EQ(M().OutputHPolarity(0), "0");
    EXPECT_EQ(M().OutputVPolarity(0), "1");
}

TEST_F(OutputSetupPageTest, TimingEditsDerivePorchesAndKeepClockAndLineTimeTogether) {
    frmOutputSetup& p = Open();
    p.cwnHActive->SetValue(640);
    p.cwnHBackPorch->SetValue(40);
    p.cwnHPulseWidth->SetValue(96);
    p.cwnHTotal->SetValue(800);
    EXPECT_EQ(p.cwnHFrontPorch->Value(), 24);
    EXPECT_EQ(p.cwnHSPulseWidthPixel->Value(), 96);

    p.cwnVTotal->SetValue(525);
    p.cwnVActive->SetValue(480);
    p.cwnVPulseWidth->SetValue(3);
    p.cwnVBackPorch->SetValue(22.5);
    EXPECT_EQ(p.cwnVFrontPorch->Value(), 20);
    p.cwnVBackPorch->SetValue(23.5);
    EXPECT_EQ(p.cwnVFrontPorch->Value(), 18);

    // Line time held: a new total recomputes the clock; clock held: it recomputes the line time.
    p.cwnLineTime->SetValue(32);
    EXPECT_EQ(p.cwnPixelClock->Value(), 25);
    p.cwnHTotal->SetValue(832);
    EXPECT_EQ(p.cwnPixelClock->Value(), 26);
    p.optLineTimeOrPixelClock[1]->click();
    p.cwnHTotal->SetValue(780);
    EXPECT_EQ(p.cwnPixelClock->Value(), 26);
    EXPECT_EQ(p.cwnLineTime->Value(), 30);
    EXPECT_NEAR(p.cwnFrameRate->Value(), 1e6 / (525 * 30.0), 1e-9);

    // µs and pixels convert through the clock; a pixel front porch of 13.9 counts as 13.
    p.cwnHSPulseWidth->SetValue(2);
    EXPECT_EQ(p.cwnHSPulseWidthPixel->Value(), 52);
    EXPECT_EQ(p.cwnHPulseWidth->Value(), 52);
    p.cwnHFrontPorchIntPixel->SetValue(13.9);
    EXPECT_EQ(p.cwnHBackPorch->Value(), 780 - 640 - 52 - 13);

    // A clock of 0 zeroes the line time and stops the conversions.
    const double rate = p.cwnFrameRate->Value();
    const double us = p.cwnHSPulseWidth->Value();
    p.cwnPixelClock->SetValue(0);
    EXPECT_EQ(p.cwnLineTime->Value(), 0);
    EXPECT_EQ(p.cwnFrameRate->Value(), rate);
    p.cwnHSPulseWidthPixel->SetValue(60);
    EXPECT_EQ(p.cwnHSPulseWidth->Value(), us);

    // The twins carry a change both ways.
    p.cwnVTotalInt->SetValue(600);
    EXPECT_EQ(p.cwnVTotal->Value(), 600);
    p.cwnFrameRateInt->SetValue(50);
    EXPECT_EQ(p.cwnFrameRate->Value(), 50);
}

// The interlaced panel types the horizontal front porch that the progressive panel derives from
// the back porch: every other change of the line carries it along, so that both panels show the
// porch the page stores, and a pixel's step from it moves the back porch by one pixel.
TEST_F(OutputSetupPageTest, TheInterlacedFrontPorchFollowsEveryChangeOfTheLine) {
    Xga();
    frmOutputSetup& p = Open();
    ASSERT_EQ(p.cwnHFrontPorchIntPixel->Value(), 24);
    struct Case {
        const char* change;
        std::function<void()> make;
        double front;
    };
    const Case cases[] = {
        {"total", [&] { p.cwnHTotal->SetValue(1360); }, 40},
        {"interlaced total", [&] { p.cwnHTotalInt->SetValue(1344); }, 24},
        {"active", [&] { p.cwnHActive->SetValue(1008); }, 40},
        {"interlaced active", [&] { p.cwnHActiveInt->SetValue(1024); }, 24},
        {"pulse width", [&] { p.cwnHPulseWidth->SetValue(128); }, 32},
        {"interlaced pulse width", [&] { p.cwnHSPulseWidthPixel->SetValue(136); }, 24},
        {"a row after one of the same back porch",
         [&] {
             p.cmbVesaStandard->setCurrentIndex(ListIndexOf("640 x 480 @ 72Hz"));
             p.cmbVesaStandard->setCurrentIndex(ListIndexOf("640 x 480 @ 75Hz"));
         },
         16},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_EQ(p.cwnHFrontPorch->Value(), c.front) << c.change;
        EXPECT_EQ(p.cwnHFrontPorchIntPixel->Value(), c.front) << c.change;
        EXPECT_NEAR(p.cwnHFrontPorchInt->Value(), c.front / p.cwnPixelClock->Value(), 1e-12) << c.change;
    }
    // 640 x 480 @ 75Hz: 840 pixels, 640 active, 64 sync, 120 back porch, 16 front porch.
    p.optOutputSyncType[1]->click();
    ASSERT_FALSE(p.fraInterlaced->isHidden());
    p.cwnHFrontPorchInt->StepValue(p.cwnHFrontPorchInt->Increment());
    EXPECT_EQ(p.cwnHFrontPorchIntPixel->Value(), 17);
    EXPECT_EQ(p.cwnHBackPorch->Value(), 119);
}

// A porch derived from typed values is held as computed, below 0 too, for the validation to
// report; it never comes back clamped into what the user typed.
TEST_F(OutputSetupPageTest, DerivedPorchesAreHeldAsComputedAndNeverChangeTypedOnes) {
    Xga();
    M().OutputScanType(0, "INT");
    frmOutputSetup& p = Open();
    ASSERT_FALSE(p.fraInterlaced->isHidden());
    // Interlaced: the front porch is typed and the back porch follows it, also while the total
    // is for a moment smaller than its parts.
    p.cwnFrontPorchInt->SetValue(10);
    EXPECT_EQ(p.cwnVBackPorch->Value(), 806 - 768 - 6 - 10);
    p.cwnVTotalInt->SetValue(700);
    EXPECT_EQ(p.cwnVBackPorch->Value(), 700 - 768 - 6 - 10);
    EXPECT_EQ(p.cwnFrontPorchInt->Value(), 10);
    p.cwnVTotalInt->SetValue(806);
    EXPECT_EQ(p.cwnFrontPorchInt->Value(), 10);
    EXPECT_EQ(p.cwnVBackPorch->Value(), 806 - 768 - 6 - 10);

    // A typed horizontal front porch wider than the blanking stays as typed; the back porch
    // goes below 0.
    p.cwnHFrontPorchIntPixel->SetValue(200);
    EXPECT_EQ(p.cwnHFrontPorchIntPixel->Value(), 200);
    EXPECT_EQ(p.cwnHBackPorch->Value(), 1344 - 1024 - 136 - 200);
    EXPECT_EQ(p.cwnHFrontPorch->Value(), 200);
    EXPECT_NEAR(p.cwnHFrontPorchInt->Value(), 200 / 65.0, 1e-12);
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmdApply->click();
    EXPECT_EQ(M().OutputHBackPorch(0), "-16");

    // Progressive: a typed back porch wider than the blanking gives a negative front porch, and
    // the validation says so.
    p.optOutputScanType[0]->click();
    ASSERT_FALSE(p.fraProgressive->isHidden());
    p.cwnHBackPorch->SetValue(300);
    EXPECT_EQ(p.cwnHFrontPorch->Value(), 1344 - 1024 - 136 - 300);
    EXPECT_EQ(p.cwnHFrontPorchIntPixel->Value(), 1344 - 1024 - 136 - 300);
    EXPECT_EQ(p.cwnHBackPorch->Value(), 300);
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("The horizontal timing parameters are invalid."));

    // The user's own entries are still bounded by the edit's limits.
    p.cwnHBackPorch->Editor()->setText("-5");
    emit p.cwnHBackPorch->editingFinished();
    EXPECT_EQ(p.cwnHBackPorch->Value(), 0);
}

// Only what the page writes may lie outside an edit's limits: an edit that holds a derived negative
// porch still bounds what the user types into it, and so does one that a loaded value lay outside.
TEST_F(OutputSetupPageTest, TypingKeepsTheLimitsOfAnEditHoldingAValueOutsideThem) {
    Xga();
    M().OutputClockSkew(0, "20"); // the board's value is beyond the edit's 15
    frmOutputSetup& p = Open();
    EXPECT_EQ(p.cwnClockSkew->Value(), 20) << "loaded whole";
    p.cwnHBackPorch->SetValue(288);
    ASSERT_EQ(p.cwnHFrontPorchIntPixel->Value(), -104);
    struct Case {
        CWNumEdit* edit;
        const char* typed;
        double taken;
    } cases[] = {
        {p.cwnHFrontPorchIntPixel, "-50", 0},
        {p.cwnClockSkew, "18", 15},
        {p.cwnHFrontPorchIntPixel, "12", 12},
    };
    for (const Case& c : cases) {
        c.edit->Editor()->setText(c.typed);
        emit c.edit->editingFinished();
        EXPECT_EQ(c.edit->Value(), c.taken) << c.typed;
        EXPECT_EQ(c.edit->Minimum(), 0);
    }
    EXPECT_EQ(p.cwnHBackPorch->Value(), 1344 - 1024 - 136 - 12) << "the typed porch took effect";
}

// The choice of what a new total keeps (line time or pixel clock) is a setting: it marks the
// page changed, so it is stored and the window asks to save it.
TEST_F(OutputSetupPageTest, ChoosingTheHeldClockMarksThePageChanged) {
    Xga();
    M().OutputLineTimeOrPixelClock(0, "LINE");
    frmOutputSetup& p = Open();
    EXPECT_FALSE(p.DataChangedMark());
    p.optLineTimeOrPixelClock[1]->click();
    EXPECT_TRUE(p.DataChangedMark());
    p.cmdNext->click();
    EXPECT_EQ(M().OutputLineTimeOrPixelClock(0), "PCLK");
    EXPECT_TRUE(w->UnsavedData);
}

// No button of the page is a default one: Return in an edit takes its value and nothing else.
TEST_F(OutputSetupPageTest, ReturnInAnEditPressesNoButton) {
    Xga();
    frmOutputSetup& p = Open();
    p.show();
    for (QPushButton* b : p.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    }
    p.cwnHTotal->setFocus();
    p.cwnHTotal->Editor()->setText("1340");
    QTest::keyClick(p.cwnHTotal, Qt::Key_Return);
    EXPECT_EQ(p.cwnHTotal->Value(), 1340);
    EXPECT_TRUE(h.dialogs.Transcript().empty());
    EXPECT_TRUE(w->Canceled) << "the page is still open";
}

TEST_F(OutputSetupPageTest, StoringWritesTheChoicesAndClipsTheScaledArea) {
    Xga();
    M().ScaledAOIVOffset(0, "68");
    M().ScaledAOIVSize(0, "700");
    M().OutputContentValid(0, true);
    frmOutputSetup& p = Open();
    p.StoreSettings();
    EXPECT_EQ(M().ScaledAOIVOffset(0), "68"); // ends exactly at the active height
    EXPECT_TRUE(M().OutputContentValid(0));

    p.cwnVActive->SetValue(700);
    p.optOutputSyncType[1]->click();
    p.optSyncFormat[1]->setEnabled(true);
    p.optSyncFormat[1]->click();
    p.optOutputSyncType[0]->click();
    p.optOutputSyncType[1]->click(); // progressive composite: "2x Serr, 1x Eq" disabled but selected
    p.optLVDSMapping[1]->click();
    p.StoreSettings();
    EXPECT_EQ(M().ScaledAOIVOffset(0), "0");
    EXPECT_EQ(M().ScaledAOIVSize(0), "700");
    EXPECT_FALSE(M().OutputContentValid(0));
    EXPECT_EQ(M().OutputDCSEnabled(0), "1");
    EXPECT_EQ(M().OutputSyncFormat(0), "2S1E");
    EXPECT_EQ(M().OutputLVDSMapping(0), "2");
    EXPECT_EQ(M().OutputVesaStandard(0), "Custom");
    EXPECT_TRUE(w->UnsavedData);
}

TEST_F(OutputSetupPageTest, ButtonsFollowTheSynchronisedStateWhileABoardAnswers) {
    Xga();
    w->MixerFound(0, true);
    w->SyncedWithBox(0, true);
    frmOutputSetup& p = Open();
    EXPECT_FALSE(p.cmdApply->isEnabled());
    EXPECT_TRUE(p.cmdSave->isEnabled());
    p.chkDualPixel->click();
    EXPECT_TRUE(p.cmdApply->isEnabled());
    EXPECT_FALSE(p.cmdSave->isEnabled());
    EXPECT_TRUE(p.cmdRestore->isEnabled());

    // Apply without a connection fails in the window's own box and the page stays changed.
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kNotConnected});
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(p.cmdApply->isEnabled());
    EXPECT_FALSE(p.cmdSave->isEnabled());
}

TEST_F(OutputSetupPageTest, InvalidPageStopsApplyAndAsksWhenLeft) {
    frmOutputSetup& p = Open(); // a new module: totals and clock of 0
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("The following errors were found:\r\n"));
    EXPECT_FALSE(M().OutputValid(0));

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::No);
    p.cmdNext->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("\r\n\r\n\r\nContinue anyway?"));
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(p.result(), 0);

    h.dialogs.Answer(MsgAnswer::Yes);
    p.cmdPrevious->click();
    EXPECT_FALSE(w->Canceled);
    EXPECT_TRUE(w->GoBack);
    EXPECT_EQ(p.result(), QDialog::Accepted);
}

TEST_F(OutputSetupPageTest, ChannelOneWorksOnItsOwnSettingsWhateverTheCurrentInput) {
    ProgramState().CurrentChannel = 1;
    ProgramState().CurrentInput = 1;
    M().SyncSource(1, "RATIO");
    M().OutputHTotal(1, "1344");
    M().OutputHActive(1, "1024");
    M().OutputVTotal(1, "806");
    M().OutputVActive(1, "768");
    M().OutputInFrames(1, "4");
    M().OutputOutFrames(1, "3");
    M().InputHTotal(2, "800");
    M().InputLineTime(2, "20");
    M().InputVTotal(2, "625");
    M().ScaledAOIHOffset(2, "100");
    M().ScaledAOIHSize(2, "1000");
    M().ScaledAOIHSize(0, "1000");
    M().OutputContentValid(1, true);
    M().OutputContentValid(0, true);
    frmOutputSetup& p = Open();
    // The frame-ratio clock comes from input A of channel 1; only its scaled area is repaired.
    EXPECT_NEAR(p.cwnPixelClock->Value(), 64.99584, 1e-9);
    EXPECT_EQ(M().ScaledAOIHSize(2), "1024");
    EXPECT_FALSE(M().OutputContentValid(1));
    EXPECT_EQ(M().ScaledAOIHSize(0), "1000");
    EXPECT_TRUE(M().OutputContentValid(0));

    // Apply validates this channel's output, not channel 0's (whose totals of 0 are invalid), and
    // goes on to send it.
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kNotConnected});
    EXPECT_TRUE(M().OutputValid(1));
    EXPECT_NE(M().ValidateOutputSetup(0), "");
    EXPECT_EQ(M().OutputHTotal(1), "1344");
    EXPECT_EQ(M().SyncSource(1), "RATIO");
    EXPECT_EQ(M().SyncSource(0), "CLOCK");
}

TEST_F(OutputSetupPageTest, LeavingAnUntouchedValidPageMarksNothing) {
    Xga();
    frmOutputSetup& p = Open();
    p.cmdNext->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    EXPECT_FALSE(w->Canceled);
    EXPECT_FALSE(w->GoBack);
    EXPECT_FALSE(w->UnsavedData);
    EXPECT_TRUE(M().OutputValid(0));
}

TEST_F(OutputSetupPageTest, HelpTexts) {
    frmOutputSetup& p = Open();
    EXPECT_EQ(p.optHSync[1]->toolTip(), "Polarity of horizontal sync pulse.  (Positive = 'active high')");
    EXPECT_EQ(p.optVSyncInt[0]->toolTip(), "Polarity of the vertical sync pulse.  (Negative = 'active low')");
    EXPECT_EQ(p.cwnHSPulseWidthPixel->toolTip(), "Width of the Line Sync (HS) pulses in pixels.");
    EXPECT_EQ(p.cwnHSPulseWidth->toolTip(), "Duration of the Line Sync (HS) pulses.");
    EXPECT_EQ(p.fraCompSyncFormat->toolTip(), "");
    EXPECT_EQ(p.optOutputSyncType[0]->toolTip(), "Separate H and V sync signals.");
    EXPECT_EQ(
        p.ToolTip()->ToolText(p.optSync[1]),
        "The output frame rate is synchronized to the input frame rate at the specified ratio and at a constant phase relationship.\r\nThis is the preferred method of frame synchronization.");
    EXPECT_TRUE(p.ToolTip()->ToolText(p.optSync[2]).startsWith("The ouput is driven at one output frame"));
    EXPECT_EQ(p.ToolTip()->MaxTipWidth(), 240);
    // A reload registers no control twice.
    const long tools = p.ToolTip()->ToolCount();
    p.Form_Load();
    EXPECT_EQ(p.ToolTip()->ToolCount(), tools);
}

TEST_F(OutputSetupPageTest, TheStepEngineShowsThePageAndGoesOnFromIt) {
    Xga();
    w->pageFactory = [this](int step) -> std::unique_ptr<QDialog> {
        if (step == frmZR4ModuleWizard::StepOutput)
            return std::make_unique<frmOutputSetup>(main.get());
        return nullptr;
    };
    QString caption;
    WithModals({[&](QWidget* modal) {
                    auto* p = qobject_cast<frmOutputSetup*>(modal);
                    ASSERT_NE(p, nullptr);
                    caption = p->windowTitle();
                    p->cmdNext->click();
                },
                [](QWidget* next) { next->close(); }},
               [&] { w->cwbOutput()->click(); });
    EXPECT_EQ(caption, "Step #2:  Output Setup");
    EXPECT_EQ(w->cwbOutput()->OffColor(), frmZR4ModuleWizard::Green());
    EXPECT_EQ(w->WizardStep(0), 2);
    EXPECT_TRUE(w->Canceled); // the next page was closed by its close box
}

TEST_F(OutputSetupPageTest, ALoadThatFailsEndsTheWizardInItsErrorBox) {
    M().OutputLVDSMapping(0, "x"); // a mapping that is no number
    w->pageFactory = [this](int) -> std::unique_ptr<QDialog> {
        return std::make_unique<frmOutputSetup>(main.get());
    };
    h.dialogs.Answer(MsgAnswer::OK);
    w->cwbOutput()->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].endsWith("\r\n\r\nError Number:  0xD"))
        << h.dialogs.Messages()[0].toStdString();
}

// Against a simulated board: the page's Apply sends the channel with what the page shows.
class OutputSetupBoardTest : public BoardWindowTest {};

TEST_F(OutputSetupBoardTest, ApplySendsThePageAndSaveFollows) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    const QString path = h.Path("board.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
    frmZR4ModuleWizard* w = OpenWindow(path);
    Press(w->cwbComm, {MsgAnswer::No});
    ASSERT_TRUE(PortOpen(w));
    h.dialogs.Clear();
    sim.ClearTranscript();

    frmOutputSetup page(main.get());
    EXPECT_TRUE(page.optSync[3]->isEnabled());
    EXPECT_FALSE(page.chkDualPixel->isEnabled()); // the configuration uses a DAC
    page.chkGreenToGray->click();
    EXPECT_TRUE(page.cmdApply->isEnabled());
    page.cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    const std::vector<std::string> wire = Wire(sim);
    ASSERT_FALSE(wire.empty());
    // The board's table is read before anything goes into it.
    EXPECT_EQ(wire.front(), "ZR4 Status?");
    EXPECT_EQ(wire.size() > 1 ? wire[1] : std::string(), "ZR4 EXT");
    // The DAC's forced format goes out with the mapping the user chose.
    EXPECT_EQ(BuildOFORMCommand(w->Moduleinfo, 0), "ZR4 OFORM=PARALLEL 1 1 7 1 5 0");
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 OFORM=PARALLEL 1 1 7 1 5 0"), wire.end());
    EXPECT_TRUE(w->SyncedWithBox(0));
    EXPECT_FALSE(page.cmdApply->isEnabled());
    EXPECT_TRUE(page.cmdSave->isEnabled());

    sim.ClearTranscript();
    page.cmdSave->click();
    EXPECT_EQ(Wire(sim), (std::vector<std::string>{"ZR4 Status?", "ZR4 Save"}));
    EXPECT_FALSE(page.cmdApply->isEnabled());
}

TEST_F(OutputSetupBoardTest, AnActiveWidthThatClipsTheScaledAreaStopsTheApply) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    const QString path = h.Path("board.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
    frmZR4ModuleWizard* w = OpenWindow(path);
    Press(w->cwbComm, {MsgAnswer::No});
    ASSERT_TRUE(PortOpen(w));
    w->Moduleinfo.ScaledAOIHOffset(0, "0");
    w->Moduleinfo.ScaledAOIHSize(0, "1280");
    h.dialogs.Clear();
    sim.ClearTranscript();

    frmOutputSetup page(main.get());
    ASSERT_TRUE(w->Moduleinfo.OutputContentValid(0));
    page.cwnHActive->SetValue(1024);
    h.dialogs.Answer(MsgAnswer::OK);
    page.cmdApply->click();
    EXPECT_EQ(w->Moduleinfo.ScaledAOIHSize(0), "1024");
    EXPECT_FALSE(w->Moduleinfo.OutputContentValid(0));
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(
        h.dialogs.Messages()[0].startsWith("There is a problem with the Scale and Position parameters"))
        << h.dialogs.Messages()[0].toStdString();
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(page.cmdApply->isEnabled());
}

TEST_F(OutputSetupBoardTest, RestoreReloadsThePageOnlyWhenTheBoardWasRestored) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    const QString path = h.Path("board.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
    frmZR4ModuleWizard* w = OpenWindow(path);
    Press(w->cwbComm, {MsgAnswer::No});
    ASSERT_TRUE(PortOpen(w));
    h.dialogs.Clear();
    Preset(sim, {"ZR4 OTIME=800 1056 128 88 600 628 4 23 1 1 1 PROG", "ZR4 OSYNC=CLOCK 1 1", "ZR4 Save"});
    sim.ClearTranscript();

    frmOutputSetup page(main.get());
    EXPECT_EQ(page.cwnHActive->Value(), 1280);
    Press(page.cmdRestore, {MsgAnswer::No});
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_EQ(page.cwnHActive->Value(), 1280);
    EXPECT_FALSE(page.DataChangedMark());

    h.dialogs.Clear();
    Press(page.cmdRestore, {MsgAnswer::Yes});
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"Any changes that have been made will be lost.\r\n\r\nContinue?"});
    EXPECT_EQ(page.cwnHActive->Value(), 800);
    EXPECT_EQ(page.cwnHTotal->Value(), 1056);
    EXPECT_TRUE(page.optSync[0]->isChecked());
    EXPECT_FALSE(page.DataChangedMark());
}

} // namespace
