#include "InputPageFixture.h"

#include "Signal.h"
#include "pages/input/MeasurementDialogs.h"
#include "pages/input/frmDVIVideoMeasurements.h"
#include "pages/input/frmFix.h"
#include "pages/input/frmMeasurements.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <sstream>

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

    // 1024 x 768 at 60 Hz as the page stores it: 1344 pixels a line at 64.9998 MHz.
    static void StoredXga(clsQYModuleProperties& m, const std::string& source) {
        ValidTiming(m, 0);
        m.InputSource(0, source);
        m.InputVTotal(0, "806");
        m.InputVActive(0, "768");
        m.InputVPulseWidth(0, "6");
        m.InputVBackPorchOdd(0, "29");
        m.InputVPolarity(0, "0");
        m.InputHTotal(0, "1344");
        m.InputHActive(0, "1024");
        m.InputHPulseWidth(0, "136");
        m.InputHBackPorch(0, "160");
        m.InputHPolarity(0, "0");
        m.InputLineTime(0, "20.677");
        m.InputPixelClock(0, "64.9998");
    }

    static QPushButton* Button(QWidget* dialog, const QString& caption) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    static void Click(QWidget* w) {
        if (w)
            QTest::mouseClick(w, Qt::LeftButton);
    }

    // The fields of the input capture line that the board received last.
    std::vector<std::string> LastCaptureLine() const {
        std::vector<std::string> fields;
        for (const std::string& line : sim->ReceivedLines())
            if (line.rfind("ZR4 ICA=", 0) == 0) {
                fields.clear();
                std::istringstream words(line.substr(8));
                for (std::string f; words >> f;)
                    fields.push_back(f);
            }
        return fields;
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

// The page holds and has applied another mode than the source's: the board samples the
// 1280 x 1024 source (15.6296 us a line, 1066 lines, 60.02 Hz) at the page's 1344 pixels a line,
// 85.9905 MHz. Taken over with "Use Measurements", the measured line time, clock and frame rate
// are what the page shows and what its next Apply sends, not a line time worked out again from
// the old clock or from a clock the user corrected in the Fix dialog.
TEST_F(MeasuredTimingTest, UseKeepsTheMeasuredLineTimeClockAndFrameRateOfAnotherMode) {
    struct Case {
        std::string source;
        double knownClock; // entered in the Fix dialog before Use; 0: no Fix
        QString clockShown;
    };
    const Case cases[] = {
        {"ADC", 0, "85.9905"},
        {"ADC", 86, "86"},
        {"DVI", 0, "85.9905"},
    };
    SetMeasurementDialogRunner(ShowMeasurementDialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + (c.knownClock != 0 ? " with a known clock" : ""));
        StoredXga(w->Moduleinfo, c.source);
        w->SyncedWithBox(0, false);
        auto page = Page();
        Click(page->cmdApply);
        ASSERT_EQ(h.dialogs.Messages(), QStringList{});
        ASSERT_EQ(LastCaptureLine().at(4), "20.677");
        ASSERT_TRUE(page->cmdInputMeasurement->isEnabled());

        std::vector<std::function<void(QWidget*)>> modals;
        modals.push_back([&](QWidget* dialog) {
            Click(Button(dialog, c.source == "ADC" ? "Apply and Measure" : "Measure"));
            // The rest from the dialog's own loop, where the Fix dialog can be seen opening.
            QTimer::singleShot(0, dialog, [&, dialog] {
                if (c.knownClock != 0)
                    Click(Button(dialog, "Fix"));
                Click(Button(dialog, "Use Measurements for Input Timing parameters"));
            });
        });
        if (c.knownClock != 0)
            modals.push_back([&](QWidget* dialog) {
                auto* fix = qobject_cast<frmFix*>(dialog);
                ASSERT_NE(fix, nullptr);
                Click(fix->Option1[1]);
                fix->cwnPixelClockFrequency->SetValue(c.knownClock);
                Click(fix->cmdOk);
            });
        WithModals(modals, [&] { Click(page->cmdInputMeasurement); });
        ASSERT_EQ(h.dialogs.Messages(), QStringList{});

        EXPECT_EQ(page->cwnHTotal->Value(), 1344);
        EXPECT_EQ(page->cwnVTotal->Value(), 1066);
        EXPECT_DOUBLE_EQ(page->cwnLineTime->Value(), 15.6296);
        EXPECT_EQ(page->cwnPixelClock->ShownText(), c.clockShown);
        EXPECT_DOUBLE_EQ(page->cwnFrameRate->Value(), 1e6 / (1066 * 15.6296));
        EXPECT_EQ(page->cwnFrameRate->ShownText(), "60.0 Hz");

        Click(page->cmdApply);
        ASSERT_EQ(h.dialogs.Messages(), QStringList{});
        const std::vector<std::string> ica = LastCaptureLine();
        ASSERT_GE(ica.size(), 5u);
        EXPECT_EQ(ica[1], "1344");
        EXPECT_EQ(ica[4], "15.6296");
        EXPECT_EQ(w->Moduleinfo.InputLineTime(0), "15.6296");
        EXPECT_EQ(w->Moduleinfo.InputPixelClock(0), c.clockShown.toStdString());
        h.dialogs.Clear();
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
