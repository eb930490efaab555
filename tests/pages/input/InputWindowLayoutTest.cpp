#include "InputPageFixture.h"

#include "pages/input/frmMeasurements.h"
#include "platform/InstrumentControls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionGroupBox>

using namespace zr4;
using namespace zr4::test;

namespace {

// Writes what the window shows at its opening size into the build folder, for a look.
void Snapshot(QWidget& window, const QString& name) {
    window.show();
    QCoreApplication::processEvents();
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? "@" + QString::fromLocal8Bit(qgetenv("QT_SCALE_FACTOR")) + "x"
                              : QString();
    EXPECT_TRUE(window.grab().save(QStringLiteral(ZR4_BUILD_DIR "/") + name + scale + ".png"));
}

// Where a group box's children may lie: below its title, inside its frame.
QRect ContentsOf(const QGroupBox* group) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    QRect inside = group->contentsRect();
    inside.setTop(std::max(inside.top(), label.bottom() + 1));
    return inside;
}

// Every visible control of `window` lies wholly inside its parent (a group's children below its
// title) and has at least the room its contents ask for.
void ExpectReadable(QWidget& window) {
    for (QWidget* c : window.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&window) || c->isWindow())
            continue;
        QWidget* parent = c->parentWidget();
        const QRect room =
            qobject_cast<QGroupBox*>(parent) ? ContentsOf(static_cast<QGroupBox*>(parent)) : parent->rect();
        const QString name = c->metaObject()->className() + QStringLiteral(" ") +
                             (qobject_cast<QGroupBox*>(c)         ? static_cast<QGroupBox*>(c)->title()
                              : qobject_cast<QAbstractButton*>(c) ? static_cast<QAbstractButton*>(c)->text()
                              : qobject_cast<QLabel*>(c)          ? static_cast<QLabel*>(c)->text().left(30)
                                                                  : c->objectName());
        if (!qobject_cast<QLabel*>(parent) && !parent->inherits("QAbstractSpinBox") &&
            !parent->inherits("QComboBox") && !parent->inherits("QAbstractScrollArea")) {
            EXPECT_TRUE(room.contains(c->geometry()))
                << name.toStdString() << " at " << c->geometry().x() << "," << c->geometry().y() << " "
                << c->width() << "x" << c->height() << " outside " << room.x() << "," << room.y() << " "
                << room.width() << "x" << room.height();
        }
        if (auto* edit = qobject_cast<CWNumEdit*>(c)) {
            // An edit has room for its longest value; every edit shows its present value whole.
            if (!edit->isReadOnly()) {
                EXPECT_GE(c->width(), c->sizeHint().width()) << name.toStdString();
            }
            const QLineEdit* text = edit->findChild<QLineEdit*>();
            ASSERT_NE(text, nullptr);
            EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()) + 4, text->width())
                << text->text().toStdString();
        }
        if (qobject_cast<CWNumEdit*>(c) || qobject_cast<QGroupBox*>(c) || qobject_cast<QAbstractButton*>(c)) {
            EXPECT_GE(c->height(), c->minimumSizeHint().height()) << name.toStdString();
            EXPECT_GE(c->width(), qobject_cast<CWNumEdit*>(c) ? 1 : c->minimumSizeHint().width())
                << name.toStdString();
        }
    }
}

class InputWindowLayoutTest : public InputPageTest {};

TEST_F(InputWindowLayoutTest, InputSetupPageShowsEveryControlWhole) {
    frmZR4ModuleWizard* w = IdleWindow();
    clsQYModuleProperties& m = w->Moduleinfo;
    ValidTiming(m, 0);
    // Values with every digit the edits can show: 1080 lines, the clock as the primary value.
    m.InputVTotal(0, "1125");
    m.InputVActive(0, "1080");
    m.InputVPulseWidth(0, "5");
    m.InputVBackPorchOdd(0, "36");
    m.InputHTotal(0, "2200");
    m.InputHActive(0, "1920");
    m.InputHPulseWidth(0, "44");
    m.InputHBackPorch(0, "148");
    m.InputLineTimeOrPixelClock(0, "PCLK");
    m.InputPixelClock(0, "64.9998");
    auto page = Page();
    ASSERT_EQ(page->cwnLineTime->ShownText(), "33.8463");
    Snapshot(*page, "input_setup_page");
    ExpectReadable(*page);
    // The interlaced arrangement of the vertical group.
    page->optType[2]->click();
    QCoreApplication::processEvents();
    Snapshot(*page, "input_setup_page_interlaced");
    ExpectReadable(*page);
}

TEST_F(InputWindowLayoutTest, AnalogMeasurementDialogShowsEveryControlWhole) {
    zr4sim::Simulator* sim = nullptr;
    ConnectedWindow(sim);
    frmMeasurements dialog;
    Snapshot(dialog, "analog_measurement_dialog");
    ExpectReadable(dialog);
    // With the board's measurement (1280 x 1024 at 60 Hz) in every display.
    dialog.cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages(), QStringList{});
    ASSERT_EQ(dialog.cwnVerticalTotal->Value(), 1066);
    QCoreApplication::processEvents();
    Snapshot(dialog, "analog_measurement_dialog_measured");
    ExpectReadable(dialog);
}

} // namespace
