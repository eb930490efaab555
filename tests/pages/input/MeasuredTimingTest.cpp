#include "InputPageFixture.h"

#include "Signal.h"
#include "pages/input/MeasurementDialogs.h"
#include "pages/input/frmDVIVideoMeasurements.h"
#include "pages/input/frmMeasurements.h"

#include <QPushButton>

using namespace zr4;
using namespace zr4::test;

namespace {

// The input setup page on a connected window whose board sees `signal`, with the real
// measurement dialogs behind its "Input Timing Sanity Check" button.
class MeasuredTimingTest : public InputPageTest {
  protected:
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* w = nullptr;

    void SetUp() override {
        InputPageTest::SetUp();
        w = ConnectedWindow(sim);
    }
    void TearDown() override {
        SetMeasurementDialogRunner(nullptr);
        InputPageTest::TearDown();
    }

    void BoardSees(const zr4sim::VideoSignal& signal) {
        sim->WithBoard([&](zr4sim::Board& b) {
            b.meas2 = zr4sim::Meas2Reply(signal);
            return 0;
        });
    }

    // 1080i30 as the page stores it: frame values, back porch 38 in both fields.
    static void Stored1080i(clsQYModuleProperties& m, const std::string& source) {
        ValidTiming(m, 0);
        m.InputSource(0, source);
        m.InputType(0, "INT");
        m.InputVTotal(0, "1125");
        m.InputVActive(0, "1080");
        m.InputVPulseWidth(0, "5");
        m.InputVBackPorchOdd(0, "38");
        m.InputOddOffset(0, "0");
        m.InputHTotal(0, "2200");
        m.InputHActive(0, "1920");
        m.InputHPulseWidth(0, "44");
        m.InputHBackPorch(0, "148");
        m.InputLineTime(0, "29.6296");
        m.AOIHSize(0, "1920");
        m.AOIVSize(0, "1080");
    }

    // The dialog of the page's source: measures once, then leaves by Use or by Close.
    void Dialogs(bool use) {
        SetMeasurementDialogRunner([use](MeasurementKind kind) {
            auto d = CreateMeasurementDialog(kind == MeasurementKind::AnalogRgb);
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == "Apply and Measure" || b->text() == "Measure")
                    b->click();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == (use ? "Use Measurements for Input Timing parameters" : "Close")) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no way out of the dialog";
        });
    }
};

// The same 1080-line interlaced source, measured at 562 lines a field (1124 a frame) with the
// active video starting at line 21 of the field: both dialogs store the field back porch
// 21 - 5 - 1 = 15, and the page shows the frame back porch for 1124 lines, 37, though its field
// edit showed 15 already.
TEST_F(MeasuredTimingTest, BothDialogsGiveThePageTheFrameValuesOfTheMeasuredFields) {
    for (const std::string source : {"ADC", "DVI"}) {
        Stored1080i(w->Moduleinfo, source);
        // The even field's back porch in the module is the stored frame value, 38: it must not come
        // back as a field value.
        ASSERT_EQ(w->Moduleinfo.InputVBackPorchEven(0), "38");
        auto page = Page();
        ASSERT_EQ(page->cmbVesaStandard->currentText(), "1080i30") << source;
        ASSERT_EQ(page->cwnVBackPorchOddInt->Value(), 15);
        BoardSees(zr4sim::Hd1080i());
        Dialogs(true);
        page->cmdInputMeasurement_Click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{}) << source;
        EXPECT_EQ(w->Moduleinfo.InputVBackPorchOdd(0), "15") << source;
        EXPECT_EQ(w->Moduleinfo.InputType(0), "INT_STATIC") << source;
        EXPECT_EQ(page->cwnVTotal->Value(), 1124) << source;
        EXPECT_EQ(page->cwnVBackPorchOddInt->Value(), 15) << source;
        EXPECT_EQ(page->cwnVBackPorchOdd->Value(), 37) << source;
        EXPECT_EQ(page->cwnVFrontPorchOdd->Value(), 2) << source;
        EXPECT_EQ(w->Moduleinfo.InputVBackPorchEven(0), "15") << source;
        EXPECT_EQ(page->cwnVBackPorchEvenInt->Value(), 15) << source;
        EXPECT_EQ(page->cwnVBackPorchEven->Value(), 37) << source;
    }
}

// An earlier Use (and Apply) left the flag set; a later opening of either dialog that ends with
// Close must leave the page as it was, not read the stored frame back porch as a field value.
TEST_F(MeasuredTimingTest, CloseAfterAnEarlierUseKeepsThePage) {
    for (const std::string source : {"ADC", "DVI"}) {
        Stored1080i(w->Moduleinfo, source);
        w->Moduleinfo.UseMeasuredValues(true);
        w->SyncedWithBox(0, true);
        auto page = Page();
        ASSERT_EQ(page->cmbVesaStandard->currentText(), "1080i30");
        BoardSees(zr4sim::Hd1080i());
        Dialogs(false);
        page->cmdInputMeasurement_Click();
        EXPECT_FALSE(w->Moduleinfo.UseMeasuredValues()) << source;
        EXPECT_EQ(page->cwnVBackPorchOdd->Value(), 38) << source;
        EXPECT_EQ(page->cmbVesaStandard->currentText(), "1080i30") << source;
        EXPECT_TRUE(page->SyncedWithBoxState()) << source;
        EXPECT_FALSE(page->cmdApply->isEnabled()) << source;
    }
}

} // namespace
