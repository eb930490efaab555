#pragma once

// Instrument controls the setup pages are built from: a numeric edit, a slide and a graph.
// Like the controls the pages were designed for, they raise their value-changed events also
// when the program sets a new value (before the setter returns); setting the value a control
// already holds raises nothing.
//
// The limits of an edit or a slide bound what the user enters (typing, arrows, page keys, the
// wheel, dragging the handle). A value the program sets (one loaded from the data, or derived
// from other values) is kept whole even outside them, so that nothing changes a value nobody
// edited; a later change of the limits leaves it as well, unless a choice of the user moves the
// limit (MoveLimits), which takes the value along.

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QMap>
#include <QSlider>
#include <QString>
#include <QVector>
#include <QWidget>

namespace zr4 {

// Formats a number under a display format in the style of the Format function:
// "" plain (general form, at most 15 significant digits); "0.000" fixed decimals;
// ".###" or "#.##" up to that many decimals (no trailing zeros, no leading zero for "." formats);
// a quoted literal after the number (".#\" Hz\"") is appended. The point is the separator.
QString FormatNumber(double value, const QString& format);

// A page or editor built from these controls has no default button: Return in an edit takes
// the edit's value and presses nothing (a dialog otherwise makes its first push button the
// default when it is shown). Called once every button of the window exists.
void KeepReturnInTheEdits(QWidget& window);

// What a number edit is built with: its limits, the steps of the arrow keys and of the page keys,
// and its display format. The defaults are those of a new edit.
struct NumEditSpec {
    double minimum = 0;
    double maximum = 9999;
    double step = 1;
    double page = 5;
    // Initialised here like the numbers, so that a shape naming only some members is complete.
    QString format = {};
};

class CWNumEdit : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit CWNumEdit(QWidget* parent = nullptr);

    double Value() const { return value_; }
    void SetValue(double value); // kept whole; raises ValueChanged when it changes
    // A value as the user enters it: brought within the limits.
    void EnterValue(double value);
    // A step of the user (arrow keys, page keys, the wheel, the edit's arrow buttons, a page's
    // arrow buttons): the value moves by `delta` in its direction and stops at the limit that
    // direction reaches. A value already at or beyond that limit stays; one beyond the other
    // limit moves by `delta` towards it. A number typed and not yet entered is where the step
    // starts. So no step ever moves the shown number against its direction.
    void StepValue(double delta);
    void SetMinMax(double minimum, double maximum);
    // Limits that a choice of the user moves: a value outside the new limits is brought within
    // them, as the user's entries are, so that the edit never shows a value the choice rules out.
    void MoveLimits(double minimum, double maximum);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    // The limits hold every value, also one the program sets (a change of the limits pulls the
    // value within them): for edits whose limits are geometry rather than a range to type in.
    void SetCoercedToLimits(bool coerced);
    void SetIncrement(double increment, double pageIncrement);
    double Increment() const { return increment_; }
    double PageIncrement() const { return pageIncrement_; }
    void SetFormat(const QString& format);
    const QString& Format() const { return format_; }
    QString ShownText() const { return FormatNumber(value_, format_); }
    QLineEdit* Editor() const { return lineEdit(); } // the text box, for the pages and tests
    // Limits, steps and format at once, in that order.
    void SetSpec(const NumEditSpec& shape);
    // Enters the number typed and not yet entered (as Enter or leaving the edit does); text that
    // is no number gives way to the value again.
    void CommitText();

    void stepBy(int steps) override;
    // Wide enough for the widest text the display format gives within the limits.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void ValueChanged(double value, double previous);

  protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // The number typed into the text box (with or without the format's unit), NaN when the text
    // is no number.
    double TypedNumber() const;
    // Where the user's next step starts: the number typed and not yet entered, within the limits
    // as entering it brings it, else the value.
    double StepStart() const;
    void ShowValue();
    QSize HintFor(int textWidth) const;

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 9999;
    double increment_ = 1;
    double pageIncrement_ = 5;
    bool coerced_ = false;
    QString format_;
};

// The one way the pages build a number edit (or an edit derived from it): a new edit under
// `parent` with the shape's limits, steps and format, holding 0.
template <class Edit = CWNumEdit> Edit* NewNumEdit(QWidget* parent, const NumEditSpec& shape) {
    auto* e = new Edit(parent);
    e->SetSpec(shape);
    return e;
}

class CWSlide : public QWidget {
    Q_OBJECT
  public:
    explicit CWSlide(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    double Value() const { return value_; }
    void SetValue(double value); // kept whole (the handle stops at its end); raises ValueChanged
    void SetMinMax(double minimum, double maximum);
    void SetIncrement(double increment);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    double Increment() const { return increment_; }
    QSlider* Slider() const { return slider_; }

  signals:
    void ValueChanged(double value, double previous);

  private:
    void SyncSlider();
    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 10;
    double increment_ = 1;
    QSlider* slider_;
    bool syncing_ = false;
};

// A plot area with named plots (cleared, then given an array of Y values with a first X value
// and an X step) and named vertical cursors the user can drag.
class CWGraph : public QWidget {
    Q_OBJECT
  public:
    explicit CWGraph(QWidget* parent = nullptr);

    void ClearData(const QString& plot);
    void PlotY(const QString& plot, const QVector<double>& values, double firstX = 0, double stepX = 1);
    const QVector<double>& PlotValues(const QString& plot) const;

    void SetCursorX(const QString& cursor, double x); // raises nothing
    double CursorX(const QString& cursor) const;

    void SetXRange(double minimum, double maximum);

  signals:
    // The user moved a cursor.
    void CursorChange(const QString& cursor, double x);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct Plot {
        QVector<double> values;
        double firstX = 0;
        double stepX = 1;
    };
    QRectF PlotArea() const;
    double XToPixel(double x) const;
    double PixelToX(double px) const;
    void AutoRange(double& xmin, double& xmax, double& ymin, double& ymax) const;

    QMap<QString, Plot> plots_;
    QMap<QString, double> cursors_;
    QString dragging_;
    bool fixedX_ = false;
    double xmin_ = 0, xmax_ = 1;
};

} // namespace zr4
