// The two output pages at the size they open with: they fit a 1280 x 800 screen, the timing
// panels swap in place, and no caption, value or button is cut. The grabs go into the build
// folder (output_setup_*.png, output_content*.png) to be looked at.

#include "shell/ShellFixture.h"

#include "engine/VesaStandards.h"
#include "pages/output/PositioningBox.h"
#include "pages/output/frmOutputContent.h"
#include "pages/output/frmOutputSetup.h"
#include "platform/InstrumentControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>

using namespace zr4;
using namespace zr4::test;

namespace {

QString ScaleTag() {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() || factor == "1" ? QString() : "_x" + QString::fromLatin1(factor);
}

void Grab(QWidget& page, const QString& name) {
    const QString path = QString(ZR4_BUILD_DIR) + "/" + name + ScaleTag() + ".png";
    EXPECT_TRUE(page.grab().save(path)) << path.toStdString();
}

// Every shown control of the page gets at least the room its text asks for.
void ExpectNothingCut(QWidget& page, const char* what) {
    for (QWidget* c : page.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&page) || c->isWindow())
            continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(c))
            text = b->text();
        int need = 0;
        if (auto* e = qobject_cast<CWNumEdit*>(c))
            need = e->minimumSizeHint().width();
        else if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c))
            need = c->minimumSizeHint().width();
        else if (!text.isEmpty())
            need = c->fontMetrics().horizontalAdvance(text);
        EXPECT_GE(c->width(), need) << what << ": " << c->metaObject()->className() << " '"
                                    << text.toStdString() << "' " << c->objectName().toStdString();
        // Inside its parent.
        if (c->parentWidget()) {
            EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry()))
                << what << ": " << c->metaObject()->className() << " '" << text.toStdString() << "' outside";
        }
    }
}

class OutputPagesLayoutTest : public ShellTest {
  protected:
    void SetUp() override {
        Build();
        main->mnuNewConnection_Click();
        w = main->ActiveConnection();
        ASSERT_NE(w, nullptr);
        BuildVesaStandards();
        clsQYModuleProperties& m = w->Moduleinfo;
        m.SyncSource(0, "CLOCK");
        m.OutputHTotal(0, "1344");
        m.OutputHActive(0, "1024");
        m.OutputHPulseWidth(0, "136");
        m.OutputHBackPorch(0, "160");
        m.OutputVTotal(0, "806");
        m.OutputVActive(0, "768");
        m.OutputVPulseWidth(0, "6");
        m.OutputVBackPorch(0, "29");
        m.OutputPixelClock(0, "65");
        m.InputHActive(0, "640");
        m.InputVActive(0, "480");
        m.InputHTotal(0, "800");
        m.InputLineTime(0, "20");
        m.InputVTotal(0, "625");
    }

    frmZR4ModuleWizard* w = nullptr;
};

} // namespace

// Room a window manager takes around a dialog (title bar, frame) and a panel at the screen edge.
constexpr int kFrameWidth = 10;
constexpr int kFrameHeight = 40;

// At scale 1 a page must fit a 1280 x 800 screen, and the 1280 x 720 that 150 % leaves of a
// 1920 x 1080 one; at a larger scale it may exceed the screen, but nothing in it may be cut.
void ExpectFitsTheScreen(const QWidget& page) {
    if (qgetenv("QT_SCALE_FACTOR").isEmpty() || qgetenv("QT_SCALE_FACTOR") == "1") {
        EXPECT_LE(page.width(), 1280 - kFrameWidth);
        EXPECT_LE(page.height(), 720 - kFrameHeight);
    }
}

TEST_F(OutputPagesLayoutTest, OutputSetupFitsTheScreenWithEitherPanel) {
    frmOutputSetup page(main.get());
    page.show();
    QApplication::processEvents();
    const QSize opening = page.size();
    EXPECT_EQ(opening, page.minimumSizeHint());
    ExpectFitsTheScreen(page);
    ExpectNothingCut(page, "progressive");
    Grab(page, "output_setup_progressive");

    page.optOutputScanType[1]->click();
    QApplication::processEvents();
    EXPECT_EQ(page.size(), opening) << "the interlaced panel takes the place of the progressive one";
    EXPECT_EQ(page.minimumSizeHint(), opening);
    ExpectNothingCut(page, "interlaced");
    Grab(page, "output_setup_interlaced");

    // The clock and the frame ratio share one place: choosing the sync source moves nothing.
    const QRect panel = page.fraInterlaced->geometry();
    const QRect clock = page.fraClock->geometry();
    page.cwnInFrames->SetValue(1);
    page.cwnOutFrames->SetValue(1);
    page.optSync[1]->click();
    QApplication::processEvents();
    ASSERT_TRUE(page.fraFrameRatio->isVisible());
    EXPECT_FALSE(page.fraClock->isVisible());
    EXPECT_EQ(page.fraFrameRatio->geometry(), clock);
    EXPECT_EQ(page.fraInterlaced->geometry(), panel) << "the timing panel stays where it was";
    EXPECT_EQ(page.size(), opening);
    ExpectNothingCut(page, "frame ratio");
    Grab(page, "output_setup_frame_ratio");
}

TEST_F(OutputPagesLayoutTest, OutputContentFitsTheScreen) {
    frmOutputContent page(main.get());
    page.Form_Load();
    page.show();
    QApplication::processEvents();
    ExpectFitsTheScreen(page);
    ExpectNothingCut(page, "content");
    Grab(page, "output_content");
}
