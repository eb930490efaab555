#include "shell/CWButton.h"

namespace zr4 {

CWButton::CWButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void CWButton::OffColor(const QColor& colour) {
    colour_ = colour;
    if (!colour.isValid()) {
        setStyleSheet(QString());
        return;
    }
    // Dark text on the light step colours; a darker edge keeps the button's outline visible.
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; border: 1px solid %2;"
                                 " border-radius: 3px; padding: 4px 10px; }"
                                 "QPushButton:pressed { background-color: %2; }"
                                 "QPushButton:disabled { color: #606060; }")
                      .arg(colour.name(), colour.darker(150).name()));
}

} // namespace zr4
