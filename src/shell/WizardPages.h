#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace zr4 {

class clsQYModuleProperties;

// The label of a wizard step (0 to 5) as the connection window shows it.
const char* WizardStepLabel(int step);

// The validation that a step's page runs when it is left, for the given channel and input;
// it sets the step's validity flag and returns the validation text.
std::string ValidateStep(clsQYModuleProperties& module, int step, int channel, int input);

// The page of a step as the program has it: the registered page, else the stand-in.
std::unique_ptr<QDialog> CreateWizardPage(int step);

// The page shown for a step whose own page is not built into the program. It keeps the page
// contract: it marks the active connection window's Canceled when it loads, and Previous and
// Next validate the step, ask "Continue anyway?" when the validation finds problems, and
// report the direction through Canceled and GoBack.
class StandInPage : public QDialog {
    Q_OBJECT
  public:
    explicit StandInPage(int step, QWidget* parent = nullptr);

    void LeaveStep(bool goBack);

    QLabel* lblTitle;
    QLabel* lblNote;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

  private:
    int step_;
};

} // namespace zr4
