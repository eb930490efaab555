#include "pages/input/MeasurementDialogs.h"

namespace zr4 {

namespace {
MeasurementDialogRunner& Runner() {
    static MeasurementDialogRunner runner;
    return runner;
}
} // namespace

void SetMeasurementDialogRunner(MeasurementDialogRunner runner) {
    Runner() = std::move(runner);
}

const MeasurementDialogRunner& MeasurementDialogs() {
    return Runner();
}

} // namespace zr4
