#include "pages/contrast/ctlContrastTableAdjust.h"

#include "base/VbCompat.h"
#include "pages/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace zr4 {

namespace {

constexpr double kPercentPerCode = 200.0 / 1024.0; // exactly 0.1953125

// One decimal, an exact half to the even digit.
double RoundToTenth(double value) {
    return RoundHalfEven(value * 10.0) / 10.0;
}

[[noreturn]] void RaiseNotAtRunTime() {
    throw ZrError(382, "'Set' not supported at run time");
}

} // namespace

ctlContrastTableAdjust::ctlContrastTableAdjust(QWidget* parent) : QWidget(parent) {
    setFixedSize(Px(8775), Px(8055));
    for (int i = 0; i < kRows; ++i) {
        const int top = Px(360 + 240 * i);
        hscGain[i] = new QScrollBar(Qt::Horizontal, this);
        hscGain[i]->setGeometry(Px(1080), top, Px(6975), Px(195));
        hscGain[i]->setRange(0, 1023);
        hscGain[i]->setSingleStep(1);
        hscGain[i]->setPageStep(1);
        // A drag reports its position once, when the thumb is let go.
        hscGain[i]->setTracking(false);
        // Reached by a click and by Tab; its arrow keys then move it by one, as its arrow buttons do.
        hscGain[i]->setFocusPolicy(Qt::StrongFocus);
        hscGain[i]->setInvertedControls(false); // Right and Up move towards the right arrow
        lblStep[i] = new QLabel(QString::number(32 - i), this);
        // Beside the voltage labels of the first and last rows, not under their ends.
        lblStep[i]->setGeometry(Px(675), top - 2, Px(300), Px(240));
        lblStep[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblGain[i] = new QLabel("0", this);
        lblGain[i]->setGeometry(Px(8160), top - 2, Px(615), Px(240));
        connect(hscGain[i], &QScrollBar::valueChanged, this, [this, i] { hscGain_Change(i); });
        hscGain[i]->installEventFilter(this);
    }
    lblVHigh = new QLabel(m_UpperVoltage, this);
    lblVHigh->setGeometry(0, Px(360) - 2, Px(675), Px(240));
    lblVLow = new QLabel(m_LowerVoltage, this);
    lblVLow->setGeometry(0, Px(7800) - 2, Px(675), Px(240));
    Label4 = new QLabel("% Gain", this);
    Label4->move(Px(8040), Px(15));
    Label2 = new QLabel("Step", this);
    Label2->move(Px(660), 0);
    auto* Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::VLine);
    Line1->setGeometry(Px(240) - 1, Px(720), 3, Px(7680 - 720));
}

bool ctlContrastTableAdjust::eventFilter(QObject* watched, QEvent* event) {
    // The focus mark follows the focus from bar to bar.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::eventFilter(watched, event);
}

void ctlContrastTableAdjust::paintEvent(QPaintEvent*) {
    // The bars show no focus of their own: the row whose bar the arrow keys move is framed, from
    // its step number to its gain, in the gap between the rows.
    for (int i = 0; i < kRows; ++i) {
        if (!hscGain[i]->hasFocus())
            continue;
        const QRect bar = hscGain[i]->geometry();
        const QRect row(QPoint(lblStep[i]->x() - 3, bar.top() - 2),
                        QPoint(lblGain[i]->geometry().right(), bar.bottom() + 2));
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(row).adjusted(1, 1, -1, -1));
    }
}

int ctlContrastTableAdjust::RowOf(int step) const {
    const int row = m_Steps == 16 ? 2 * step : step;
    if (step < 0 || row >= kRows)
        RaiseSubscript();
    return row;
}

double ctlContrastTableAdjust::Gain(int step) const {
    return RoundToTenth(kPercentPerCode * hscGain[RowOf(step)]->value());
}

void ctlContrastTableAdjust::Gain(int step, double percent) {
    const int row = RowOf(step);
    const double position = RoundHalfEven((1024.0 / 200.0) * percent);
    if (!(position >= -32768 && position <= 32767))
        RaiseOverflow();
    if (position < 0 || position > 1023)
        throw ZrError(380, "Invalid property value: a gain of " + NumText(percent) +
                               " % is outside 0 to 199.8 %.");
    QScrollBar* bar = hscGain[row];
    if (bar->value() != int(position))
        bar->setValue(int(position)); // runs the change handling
    else
        lblGain[row]->setText(QString::fromStdString(NumText(RoundToTenth(kPercentPerCode * bar->value()))));
}

std::int16_t ctlContrastTableAdjust::EncodedGain(int step) const {
    return std::int16_t(hscGain[RowOf(step)]->value());
}

void ctlContrastTableAdjust::hscGain_Change(int row) {
    lblGain[row]->setText(
        QString::fromStdString(NumText(RoundToTenth(kPercentPerCode * hscGain[row]->value()))));
    emit GainChanged(m_Steps == 16 ? row / 2 : row);
}

void ctlContrastTableAdjust::Steps(std::int16_t value) {
    if (m_Loaded)
        RaiseNotAtRunTime();
    m_Steps = value;
}

void ctlContrastTableAdjust::UpperVoltage(const QString& value) {
    if (m_Loaded)
        RaiseNotAtRunTime();
    m_UpperVoltage = value;
}

void ctlContrastTableAdjust::LowerVoltage(const QString& value) {
    if (m_Loaded)
        RaiseNotAtRunTime();
    m_LowerVoltage = value;
}

void ctlContrastTableAdjust::WriteProperties(QVariantMap& bag) const {
    if (m_Steps != 32)
        bag["Steps"] = int(m_Steps);
    if (m_UpperVoltage != "+9 Volt")
        bag["UpperVoltage"] = m_UpperVoltage;
    if (m_LowerVoltage != "-9 Volt")
        bag["LowerVoltage"] = m_LowerVoltage;
}

void ctlContrastTableAdjust::ReadProperties(const QVariantMap& bag) {
    m_Steps = std::int16_t(bag.value("Steps", 32).toInt());
    m_UpperVoltage = bag.value("UpperVoltage", "+9 Volt").toString();
    m_LowerVoltage = bag.value("LowerVoltage", "-9 Volt").toString();
    Layout();
}

void ctlContrastTableAdjust::Layout() {
    lblVHigh->setText(m_UpperVoltage);
    lblVLow->setText(m_LowerVoltage);
    for (int i = 0; i < kRows; ++i) {
        const bool used = m_Steps != 16 || i % 2 == 0;
        lblStep[i]->setText(QString::number(m_Steps == 16 ? 16 - i / 2 : 32 - i));
        for (QWidget* w : std::initializer_list<QWidget*>{lblStep[i], hscGain[i], lblGain[i]}) {
            w->setEnabled(used);
            w->setVisible(used);
        }
    }
    m_Loaded = true;
}

} // namespace zr4
