#pragma once

#include <QDialog>
#include <memory>

namespace zr4 {

// The label of a wizard step (0 to 5) as the connection window shows it.
const char* WizardStepLabel(int step);

// The page of a step as the program registers it (src/app registers one for every step). A step
// without a page raises error 9, which the step engine shows in its error box.
std::unique_ptr<QDialog> CreateWizardPage(int step);

} // namespace zr4
