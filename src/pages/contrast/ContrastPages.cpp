/*
 * Adds the brightness and contrast page to the wizard's page factory and binds the contrast table
 * editor to the shell's service.
 */
#include "pages/contrast/ContrastPages.h"

#include "pages/contrast/frmBrightnessContrast.h"
#include "pages/contrast/frmContrastTable.h"
#include "shell/ShellServices.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

namespace zr4 {

void RegisterContrastPages() {
    auto before = Services().wizardPage;
    Services().wizardPage = [before](int step) -> std::unique_ptr<QDialog> {
        if (step == frmZR4ModuleWizard::StepBrightnessContrast)
            return std::make_unique<frmBrightnessContrast>(MainWindow());
        // Other steps go to the factory captured before; without one, no page is built.
        return before ? before(step) : nullptr;
    };
    Services().contrastTable = [] { ShowContrastTableEditor(MainWindow()); };
}

} // namespace zr4
