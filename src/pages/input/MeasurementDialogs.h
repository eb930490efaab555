#pragma once

#include <QColor>
#include <QDialog>
#include <memory>
#include <string>

namespace zr4 {

class clsQYModuleProperties;
class CWNumEdit;

// The input timing measurement dialog for the input setup page's "Input Timing Sanity Check":
// the analog one for the "Analog RGB" source, the TMDS and video one otherwise. Shown modally;
// afterwards the page reads the module's UseMeasuredValues.
std::unique_ptr<QDialog> CreateMeasurementDialog(bool analogRgb);

namespace measure {

// Background of the values that the Fix dialog corrected, and of the Fix button.
inline QColor FixedColour() {
    return QColor(192, 192, 255);
}
// Background of the values as measured (the system's button face).
QColor MeasuredColour();

void SetBackColour(CWNumEdit* edit, const QColor& colour);
QColor BackColour(const CWNumEdit* edit);

// A read-only numeric display under a display format.
CWNumEdit* NewDisplay(QWidget* parent, const QString& format);

// VB's conversion of a text to a truth value: "True"/"False" or any number (non-zero true);
// anything else is a type mismatch.
bool TextToBool(const std::string& text);

// Parses a board line whose values belong to one input into input `index` of the module. The
// command engine stores every input's reply in input A of channel 0; for another input the
// line goes through a scratch module and its values are moved to the input they belong to.
void ParseForInput(const std::string& line, clsQYModuleProperties& module, int index);

} // namespace measure
} // namespace zr4
