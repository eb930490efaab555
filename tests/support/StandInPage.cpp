#include "support/StandInPage.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "shell/ShellServices.h"
#include "shell/WizardPages.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr4::test {

namespace {

frmZR4ModuleWizard* ActiveWindow() {
    return MainWindow() ? MainWindow()->ActiveConnection() : nullptr;
}

// The validation that a step's page runs when it is left, for the given channel and input;
// it sets the step's validity flag and returns the validation text.
std::string ValidateStep(clsQYModuleProperties& module, int step, int channel, int input) {
    // Steps 0 and 5 index by channel and input together: channel 1, input 1 gives 1 * 2 + 1 = 3.
    // The other steps index by channel alone.
    switch (step) {
    case 0:
        return module.ValidateInputSetup(channel * 2 + input);
    case 1:
        return module.ValidateOutputSetup(channel);
    case 2:
        return module.ValidateOutputContentSetup(channel);
    case 3:
        return module.ValidateVideoAction(channel);
    case 4:
        return module.ValidateBrightnessContrast(channel);
    case 5:
        return module.ValidateAdjustments(channel * 2 + input);
    default:
        RaiseSubscript();
    }
}

} // namespace

StandInPage::StandInPage(int step, QWidget* parent)
    : QDialog(parent), lblTitle(new QLabel(WizardStepLabel(step), this)),
      lblNote(
          new QLabel("The settings of this step are edited on a page that is not part of this build.", this)),
      cmdPrevious(new QPushButton("< Previous", this)), cmdNext(new QPushButton("Next >", this)),
      step_(step) {
    setWindowTitle(QStringLiteral("Step ") + WizardStepLabel(step));
    QFont f = lblTitle->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    lblTitle->setFont(f);
    lblNote->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->addWidget(lblTitle);
    layout->addWidget(lblNote);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(420, 180);

    // The first step has nowhere to go back to.
    cmdPrevious->setEnabled(step != 0);
    cmdNext->setDefault(true);
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { LeaveStep(true); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { LeaveStep(false); });

    // Only LeaveStep clears Canceled, so a page closed any other way leaves the window marked
    // Canceled.
    if (frmZR4ModuleWizard* w = ActiveWindow())
        w->Canceled = true;
}

void StandInPage::LeaveStep(bool goBack) {
    frmZR4ModuleWizard* w = ActiveWindow();
    // With no active connection window, a click does nothing and the page stays open.
    if (!w)
        return;
    try {
        const ProgramWide& state = ProgramState();
        const std::string problems =
            ValidateStep(w->Moduleinfo, step_, state.CurrentChannel, state.CurrentInput);
        // An empty validation text skips the box. Any answer but Yes keeps the page open with
        // Canceled still set.
        if (!problems.empty() && UI().MsgBox(QString::fromStdString(problems) + "\r\n\r\nContinue anyway?",
                                             MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        // The flags are set before accept(), so whoever reads them once the dialog's exec returns
        // sees the chosen direction.
        w->Canceled = false;
        w->GoBack = goBack;
        accept();
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void UseStandInPages() {
    // Each step gets a fresh page, parented to the main window.
    Services().wizardPage = [](int step) -> std::unique_ptr<QDialog> {
        return std::make_unique<StandInPage>(step, MainWindow());
    };
}

} // namespace zr4::test
