/*
 * Gives each wizard step its label and its page. Labels come from a fixed table of
 * frmZR4ModuleWizard::kSteps entries, and pages come from the factory that Services() holds.
 */
#include "shell/WizardPages.h"

#include "base/VbCompat.h"
#include "shell/ShellServices.h"
#include "shell/frmZR4ModuleWizard.h"

namespace zr4 {

const char* WizardStepLabel(int step) {
    static const char* const labels[frmZR4ModuleWizard::kSteps] = {"#1:  Input Setup",
                                                                   "#2:  Output Setup",
                                                                   "#3:  Scale and Position",
                                                                   "#4:  Power Sequences",
                                                                   "#5: Contrast / Brightness Setup",
                                                                   "#6:  Input Capture Adjustments"};
    // A step outside 0..kSteps-1 gets an empty label rather than an out-of-range read, so -1 or 6
    // yields "".
    return step >= 0 && step < frmZR4ModuleWizard::kSteps ? labels[step] : "";
}

std::unique_ptr<QDialog> CreateWizardPage(int step) {
    // Both an unset factory and a factory that gives no page for the step fall through to the
    // raise below.
    if (Services().wizardPage)
        if (auto page = Services().wizardPage(step))
            return page;
    RaiseSubscript();
}

} // namespace zr4
