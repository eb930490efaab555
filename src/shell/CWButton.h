#pragma once

#include <QColor>
#include <QPushButton>

namespace zr4 {

// A push button that carries a colour: the wizard's step buttons show the state of their step
// in it, and the connect button is one of these in its two-state form (pressed = connected).
class CWButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CWButton(const QString& caption, QWidget* parent = nullptr);

    // The button's face colour; an invalid colour gives the style's own face.
    QColor OffColor() const { return colour_; }
    void OffColor(const QColor& colour);

  private:
    QColor colour_;
};

} // namespace zr4
