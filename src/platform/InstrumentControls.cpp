/*
 * Implements a number edit, a slide and a graph for instrument setup pages, plus the number
 * formatting they share. The edit keeps its value in value_ and shows it through FormatNumber.
 * Every user path (typing then Enter or leaving, arrows, wheel, page keys) ends in EnterValue or
 * StepValue, which clamp to the limits, while SetValue takes program values as they are unless
 * coercion is on. The slide maps its double value onto the whole-number positions of an inner
 * QSlider, and a flag stops that mapping from feeding back into the value. The graph recomputes
 * its ranges from all plots on each paint and each pixel conversion, and lets the user drag the
 * nearest cursor.
 */
#include "platform/InstrumentControls.h"

#include "base/VbCompat.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace zr4 {

QString FormatNumber(double value, const QString& format) {
    QString number = format;
    QString suffix;
    // Everything after the first quote is the literal suffix, with its quotes removed: for the
    // format 0.0" Hz" the number part is 0.0 and the suffix is " Hz".
    const int quote = format.indexOf('"');
    if (quote >= 0) {
        number = format.left(quote);
        suffix = format.mid(quote + 1);
        suffix.remove('"');
    }
    if (number.isEmpty())
        return QString::fromStdString(NumText(value)) + suffix;
    const int point = number.indexOf('.');
    const QString decimals = point >= 0 ? number.mid(point + 1) : QString();
    // most counts every decimal place the format names and least the ones that must stay: for 0.0#
    // most is 2 and least is 1.
    const int most = static_cast<int>(decimals.count('#') + decimals.count('0'));
    const int least = static_cast<int>(decimals.count('0'));
    // Fixed notation with the point, never the locale's separator.
    QString text = QString::number(value, 'f', most);
    // Trailing zeros beyond the required places are cut. 2.5 under 0.0# prints 2.50, minLength is
    // 3 and keep falls from 4 to 3, giving 2.5. 3 under .## prints 3.00, is cut to 3. and then
    // loses its point.
    if (most > least && text.contains('.')) {
        int keep = text.size();
        const int minLength = static_cast<int>(text.indexOf('.')) + 1 + least;
        while (keep > minLength && text[keep - 1] == '0')
            --keep;
        text.truncate(keep);
        if (text.endsWith('.'))
            text.chop(1);
    }
    // A small negative value that rounds to zero prints as -0.00 under 0.00; dropping the sign
    // makes it read 0.00.
    if (text.startsWith('-') && text.toDouble() == 0)
        text.remove(0, 1);
    return text + suffix;
}

// ---------------------------------------------------------------------------------------------

CWNumEdit::CWNumEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setAlignment(Qt::AlignRight);
    setKeyboardTracking(false);
    ShowValue();
    // Enter and loss of focus both end editing, so typed text reaches the value only through
    // CommitText.
    connect(this, &QAbstractSpinBox::editingFinished, this, &CWNumEdit::CommitText);
}

void CWNumEdit::SetValue(double value) {
    if (std::isnan(value))
        return;
    // Only with coercion on is a program value clamped; otherwise 12 set into limits 0..10 stays
    // 12.
    if (coerced_)
        value = std::clamp(value, minimum_, maximum_);
    const double previous = value_;
    // An unchanged value still rewrites the text, so a call with the current value discards typed
    // text and raises nothing.
    if (value == previous) {
        ShowValue();
        return;
    }
    value_ = value;
    ShowValue();
    emit ValueChanged(value_, previous);
}

void CWNumEdit::EnterValue(double value) {
    if (std::isnan(value))
        return;
    SetValue(std::clamp(value, minimum_, maximum_));
}

void CWNumEdit::StepValue(double delta) {
    if (isReadOnly() || std::isnan(delta) || delta == 0) // a field that only shows a value
        return;
    // The step goes from the number the edit shows: one typed and not yet entered is entered
    // with the step, so that the shown number never moves against the key.
    const double from = StepStart();
    // With limits 0..10: value 12 stepping +1 stays 12 and stepping -1 gives 11; value -3 stepping
    // +1 gives -2; value 9.5 stepping +1 stops at 10.
    double to = from;
    if (delta > 0 && from < maximum_)
        to = std::min(from + delta, maximum_);
    else if (delta < 0 && from > minimum_)
        to = std::max(from + delta, minimum_);
    SetValue(to); // also shows the value where typed text was no number
}

double CWNumEdit::StepStart() const {
    // Text that differs from the formatted value is unentered typing; a typed 15 in an edit
    // limited to 0..10 starts the step from 10.
    if (lineEdit()->text() != ShownText()) {
        const double typed = TypedNumber();
        if (!std::isnan(typed))
            return std::clamp(typed, minimum_, maximum_);
    }
    return value_;
}

void CWNumEdit::MoveLimits(double minimum, double maximum) {
    // SetMinMax alone leaves an out-of-range value unless coerced; EnterValue afterwards clamps it
    // as a user entry would, raising ValueChanged if it moves.
    SetMinMax(minimum, maximum);
    EnterValue(value_);
}

void CWNumEdit::SetMinMax(double minimum, double maximum) {
    minimum_ = minimum;
    // The maximum is raised to the minimum when they cross, so std::clamp in the setters always
    // gets an ordered range.
    maximum_ = std::max(minimum, maximum);
    updateGeometry();
    // Setting the held value again only clamps it when coercion is on; otherwise it just refreshes
    // the text.
    SetValue(value_);
}

void CWNumEdit::SetCoercedToLimits(bool coerced) {
    coerced_ = coerced;
    // Switching coercion on pulls a value already outside the limits inside at once.
    SetValue(value_);
}

void CWNumEdit::SetIncrement(double increment, double pageIncrement) {
    increment_ = increment;
    pageIncrement_ = pageIncrement;
}

void CWNumEdit::SetFormat(const QString& format) {
    format_ = format;
    updateGeometry();
    ShowValue();
}

void CWNumEdit::SetSpec(const NumEditSpec& shape) {
    SetMinMax(shape.minimum, shape.maximum);
    SetIncrement(shape.step, shape.page);
    SetFormat(shape.format);
}

QSize CWNumEdit::HintFor(int textWidth) const {
    // Polishing first makes the frame be measured with the style and font the widget will draw
    // with.
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // Two pixels for the text cursor, as the toolkit's own spin boxes allow.
    const QSize contents(textWidth + 2, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
}

QSize CWNumEdit::sizeHint() const {
    const QFontMetrics metrics(fontMetrics());
    int width = 0;
    // The limits give the most integer digits and the sign; a general format can show up to
    // 15 significant digits, so only formats with a fixed number of decimals also measure a
    // value with every decimal place filled.
    const bool decimals = !format_.isEmpty() && !format_.startsWith('"') && format_.contains('.');
    for (double limit : {minimum_, maximum_}) {
        width = std::max(width, metrics.horizontalAdvance(FormatNumber(limit, format_) + u' '));
        if (decimals) {
            // A value with every decimal place filled measures the widest fraction: a limit of 100
            // under 0.00 becomes 100.888888, shown as 100.89; for -5 it is -5.888888.
            const double filled = std::trunc(limit) + (limit < 0 ? -0.888888 : 0.888888);
            width = std::max(width, metrics.horizontalAdvance(FormatNumber(filled, format_) + u' '));
        }
    }
    return HintFor(width);
}

QSize CWNumEdit::minimumSizeHint() const {
    // The edit never shrinks below the width its limits and format need.
    return sizeHint();
}

void CWNumEdit::stepBy(int steps) {
    // Arrow keys, the wheel and the arrow buttons arrive here through the base class, so they
    // follow the same limit rules as the page keys.
    StepValue(steps * increment_);
}

QAbstractSpinBox::StepEnabled CWNumEdit::stepEnabled() const {
    StepEnabled e = StepNone;
    if (isReadOnly()) // a field that only shows a value: no arrows, keys or wheel change it
        return e;
    // A number typed and not yet entered: any step enters it, and moves on from it where it can.
    if (lineEdit()->text() != ShownText() && !std::isnan(TypedNumber()))
        return StepUpEnabled | StepDownEnabled;
    // With value 12 in limits 0..10 only stepping down is enabled, matching StepValue, which moves
    // such a value only towards the limits.
    if (value_ > minimum_)
        e |= StepDownEnabled;
    if (value_ < maximum_)
        e |= StepUpEnabled;
    return e;
}

void CWNumEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        StepValue(event->key() == Qt::Key_PageUp ? pageIncrement_ : -pageIncrement_);
        return;
    case Qt::Key_Escape:
        // Escape throws away typed text by restoring the formatted value, and the base class never
        // sees it.
        ShowValue();
        return;
    default:
        QAbstractSpinBox::keyPressEvent(event);
    }
}

void CWNumEdit::focusOutEvent(QFocusEvent* event) {
    // Typed text is entered before the base class handles the focus loss.
    CommitText();
    QAbstractSpinBox::focusOutEvent(event);
}

void CWNumEdit::CommitText() {
    // Leaving an edit nobody typed into keeps the value whole: the text may show it rounded.
    if (lineEdit()->text() == ShownText())
        return;
    // Text that is no number is replaced by the value; a number is clamped into the limits through
    // EnterValue.
    const double typed = TypedNumber();
    if (std::isnan(typed))
        ShowValue();
    else
        EnterValue(typed);
}

double CWNumEdit::TypedNumber() const {
    QString text = lineEdit()->text().trimmed();
    // Accept what the user typed with or without the format's unit text.
    const int quote = format_.indexOf('"');
    if (quote >= 0) {
        QString unit = format_.mid(quote + 1);
        unit.remove('"');
        unit = unit.trimmed();
        // For a format ending in " Hz", the text 12.5 Hz becomes 12.5 before it is checked; text
        // without the unit is checked as it is.
        if (!unit.isEmpty() && text.endsWith(unit))
            text = text.left(text.size() - unit.size()).trimmed();
    }
    if (!IsNumeric(text.toStdString()))
        return std::numeric_limits<double>::quiet_NaN();
    return CDbl(text.toStdString());
}

void CWNumEdit::ShowValue() {
    const QString shown = ShownText();
    // The text box is written only when it differs, so an unchanged value leaves it untouched.
    if (lineEdit()->text() != shown)
        lineEdit()->setText(shown);
}

// ---------------------------------------------------------------------------------------------

CWSlide::CWSlide(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), slider_(new QSlider(orientation, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_);
    // The slider is positioned before its signal is connected, so this first sync raises nothing.
    SyncSlider();
    connect(slider_, &QSlider::valueChanged, this, [this](int steps) {
        // A slider position maps back to whole steps from the minimum: with minimum 0, increment
        // 0.5 and position 3 the value becomes 1.5. syncing_ skips positions that SyncSlider sets,
        // so a program value such as 1.3 is not rounded to 1.5.
        if (!syncing_)
            SetValue(minimum_ + steps * increment_);
    });
}

void CWSlide::SetValue(double value) {
    if (std::isnan(value))
        return;
    // A value the program sets is kept as it is (the handle shows the nearest step, or stops at
    // its end), so that a page loading a stored value never changes it; only the user's moves
    // land on steps within the limits.
    const double previous = value_;
    if (value == previous)
        return;
    value_ = value;
    SyncSlider();
    emit ValueChanged(value_, previous);
}

void CWSlide::SetMinMax(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    SyncSlider();
    SetValue(value_);
}

void CWSlide::SetIncrement(double increment) {
    // A zero or negative increment becomes 1, keeping the divisions in SyncSlider finite.
    increment_ = increment > 0 ? increment : 1;
    SyncSlider();
}

void CWSlide::SyncSlider() {
    syncing_ = true;
    // Positions count whole steps of the range: 0..10 with increment 0.3 gives 33.33, rounded to
    // positions 0 to 33.
    const int steps = static_cast<int>(std::lround((maximum_ - minimum_) / increment_));
    slider_->setRange(0, steps);
    // A value beyond the limits puts the handle at its end rather than outside the slider's range.
    const double position = std::clamp((value_ - minimum_) / increment_, 0.0, static_cast<double>(steps));
    slider_->setValue(static_cast<int>(std::lround(position)));
    syncing_ = false;
}

// ---------------------------------------------------------------------------------------------

CWGraph::CWGraph(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 120);
    setAutoFillBackground(false);
}

void CWGraph::ClearData(const QString& plot) {
    // An unknown name gets an empty plot; the plot's X start and step stay as they were.
    plots_[plot].values.clear();
    update();
}

void CWGraph::PlotY(const QString& plot, const QVector<double>& values, double firstX, double stepX) {
    Plot& p = plots_[plot];
    p.values = values;
    p.firstX = firstX;
    p.stepX = stepX;
    update();
}

const QVector<double>& CWGraph::PlotValues(const QString& plot) const {
    static const QVector<double> none;
    auto it = plots_.find(plot);
    // An unknown plot yields a shared empty vector instead of inserting one.
    return it == plots_.end() ? none : it->values;
}

void CWGraph::SetCursorX(const QString& cursor, double x) {
    cursors_[cursor] = x;
    update();
}

double CWGraph::CursorX(const QString& cursor) const {
    // An unknown cursor reads as 0.
    return cursors_.value(cursor, 0);
}

void CWGraph::SetXRange(double minimum, double maximum) {
    // Once set, the X range no longer follows the data; the Y range always does.
    fixedX_ = true;
    xmin_ = minimum;
    xmax_ = maximum;
    update();
}

QRectF CWGraph::PlotArea() const {
    // A 6-pixel margin on each side; plots, grid and cursors all map into this rectangle.
    return QRectF(rect()).adjusted(6, 6, -6, -6);
}

// Without data, Y spans 0 to 1 and X keeps xmin_ and xmax_. A single point or flat data gives an
// empty span, which is widened by 1: one value of 5 yields Y from 5 to 6.
void CWGraph::AutoRange(double& xmin, double& xmax, double& ymin, double& ymax) const {
    xmin = xmin_;
    xmax = xmax_;
    ymin = 0;
    ymax = 1;
    bool any = false;
    double ax0 = 0, ax1 = 0, ay0 = 0, ay1 = 0;
    for (const Plot& p : plots_) {
        for (int i = 0; i < p.values.size(); ++i) {
            const double x = p.firstX + i * p.stepX, y = p.values[i];
            if (!any) {
                ax0 = ax1 = x;
                ay0 = ay1 = y;
                any = true;
            }
            ax0 = std::min(ax0, x);
            ax1 = std::max(ax1, x);
            ay0 = std::min(ay0, y);
            ay1 = std::max(ay1, y);
        }
    }
    if (!fixedX_ && any) {
        xmin = ax0;
        xmax = ax1;
    }
    if (any) {
        ymin = ay0;
        ymax = ay1;
    }
    if (xmax <= xmin)
        xmax = xmin + 1;
    if (ymax <= ymin)
        ymax = ymin + 1;
}

double CWGraph::XToPixel(double x) const {
    double x0, x1, y0, y1;
    // Each conversion rescans every plot through AutoRange, so the mapping follows the data as it
    // changes.
    AutoRange(x0, x1, y0, y1);
    const QRectF a = PlotArea();
    return a.left() + (x - x0) / (x1 - x0) * a.width();
}

double CWGraph::PixelToX(double px) const {
    double x0, x1, y0, y1;
    AutoRange(x0, x1, y0, y1);
    const QRectF a = PlotArea();
    // Inverse of XToPixel over the same ranges, turning a drag position back into a cursor X.
    return x0 + (px - a.left()) / a.width() * (x1 - x0);
}

void CWGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRectF a = PlotArea();
    painter.setPen(QColor(60, 60, 60));
    // Five lines each way divide the area into a 4 by 4 grid, drawn before the data so the plots
    // lie over it.
    for (int i = 0; i <= 4; ++i) {
        painter.drawLine(QPointF(a.left(), a.top() + a.height() * i / 4),
                         QPointF(a.right(), a.top() + a.height() * i / 4));
        painter.drawLine(QPointF(a.left() + a.width() * i / 4, a.top()),
                         QPointF(a.left() + a.width() * i / 4, a.bottom()));
    }
    double x0, x1, y0, y1;
    AutoRange(x0, x1, y0, y1);
    painter.setPen(QColor(Qt::yellow));
    for (const Plot& p : plots_) {
        QPointF last;
        for (int i = 0; i < p.values.size(); ++i) {
            const double x = p.firstX + i * p.stepX;
            // Y grows upward: the lowest value sits on the bottom edge, the highest on the top.
            const QPointF pt(a.left() + (x - x0) / (x1 - x0) * a.width(),
                             a.bottom() - (p.values[i] - y0) / (y1 - y0) * a.height());
            // Each plot is one open polyline joining consecutive samples; a plot with a single
            // sample draws nothing.
            if (i > 0)
                painter.drawLine(last, pt);
            last = pt;
        }
    }
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    for (auto it = cursors_.begin(); it != cursors_.end(); ++it) {
        const double px = XToPixel(it.value());
        painter.drawLine(QPointF(px, a.top()), QPointF(px, a.bottom()));
    }
}

void CWGraph::mousePressEvent(QMouseEvent* event) {
    dragging_.clear();
    // Only a cursor within 6 pixels of the click can be grabbed. The nearest one wins, and at
    // equal distances the later name in the map's order wins.
    double best = 6;
    for (auto it = cursors_.begin(); it != cursors_.end(); ++it) {
        const double d = std::abs(XToPixel(it.value()) - event->position().x());
        if (d <= best) {
            best = d;
            dragging_ = it.key();
        }
    }
}

void CWGraph::mouseMoveEvent(QMouseEvent* event) {
    // Moves without a grabbed cursor change nothing.
    if (dragging_.isEmpty())
        return;
    // The cursor follows the mouse even beyond the plot area, and unlike SetCursorX a drag raises
    // CursorChange.
    cursors_[dragging_] = PixelToX(event->position().x());
    update();
    emit CursorChange(dragging_, cursors_[dragging_]);
}

void CWGraph::mouseReleaseEvent(QMouseEvent*) {
    dragging_.clear();
}

void KeepReturnInTheEdits(QWidget& window) {
    // findChildren searches all descendants, so buttons inside nested containers also lose default
    // and auto-default.
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace zr4
