#pragma once

#include <functional>

namespace zr4 {

// The input timing measurement dialogs live apart from the input setup page. The program
// registers how to show them; the page shows the one for its source modally and, once it has
// closed, reads the module's UseMeasuredValues to decide whether to take over the timing.
enum class MeasurementKind {
    AnalogRgb,   // the page's source is "Analog RGB"
    DigitalVideo // any other source (in use: TMDS)
};

using MeasurementDialogRunner = std::function<void(MeasurementKind kind)>;

// An empty runner (the default) means the dialogs are not part of this build: the page's
// measurement button then does nothing.
void SetMeasurementDialogRunner(MeasurementDialogRunner runner);
const MeasurementDialogRunner& MeasurementDialogs();

} // namespace zr4
