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
        if (c->parentWidget())
            EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry()))
                << what << ": " << c->metaObject()->className() << " '" << text.toStdString() << "' outside";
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
    }

    frmZR4ModuleWizard* w = nullptr;
};

} // namespace

TEST_F(OutputPagesLayoutTest, OutputSetupFitsTheScreenWithEitherPanel) {
    frmOutputSetup page(main.get());
    page.show();
    QApplication::processEvents();
    const QSize opening = page.size();
    std::cout << "setup opening " << opening.width() << "x" << opening.height() << " min "
              << page.minimumSizeHint().width() << "x" << page.minimumSizeHint().height() << "\n";
    ExpectNothingCut(page, "progressive");
    Grab(page, "output_setup_progressive");

    page.optOutputScanType[1]->click();
    QApplication::processEvents();
    std::cout << "setup interlaced " << page.size().width() << "x" << page.size().height() << " min "
              << page.minimumSizeHint().width() << "x" << page.minimumSizeHint().height() << "\n";
    EXPECT_EQ(page.size(), opening) << "the interlaced panel takes the place of the progressive one";
    ExpectNothingCut(page, "interlaced");
    Grab(page, "output_setup_interlaced");
    if (page.devicePixelRatio() == 1) {
        EXPECT_LE(opening.width(), 1280);
        EXPECT_LE(opening.height(), 800 - 40);
    }
}

TEST_F(OutputPagesLayoutTest, OutputContentFitsTheScreen) {
    frmOutputContent page(main.get());
    page.Form_Load();
    page.show();
    QApplication::processEvents();
    std::cout << "content " << page.size().width() << "x" << page.size().height() << "\n";
    ExpectNothingCut(page, "content");
    Grab(page, "output_content");
    if (page.devicePixelRatio() == 1) {
        EXPECT_LE(page.width(), 1280);
        EXPECT_LE(page.height(), 800 - 40);
    }
}
