#pragma once

// The page a test's step engine shows for a step whose own page the test does not register.

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace zr4::test {

// It keeps the page contract: it marks the active connection window's Canceled when it loads,
// and Previous and Next validate the step, ask "Continue anyway?" when the validation finds
// problems, and report the direction through Canceled and GoBack.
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

// Registers the stand-in as the page of every step (the shell's wizardPage service); the pages a
// test registers afterwards keep it for the other steps.
void UseStandInPages();

} // namespace zr4::test
