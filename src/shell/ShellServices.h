#pragma once

#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace zr4 {

class ProjectWindow;

// The windows and commands that the shell opens but that live in other parts of the program.
// The program registers them at start (src/app); an empty entry means the part is not built
// in, and the shell then keeps the menu item disabled (a step without a page raises error 9).
struct ShellServices {
    // The page of a wizard step (0 to 5), shown modally by the step engine.
    std::function<std::unique_ptr<QDialog>(int step)> wizardPage;
    // The input timing measurement dialog that the input setup page's "Input Timing Sanity
    // A new, not yet loaded project window; the widget must also be a ProjectWindow.
    std::function<QWidget*()> newProjectWindow;
    // The Maintenance menu's commands, each run with no arguments.
    std::function<void()> calibrate;
    std::function<void()> contrastTable;
    std::function<void()> updateFPGA;
    std::function<void()> fpgaSpeed;
    std::function<void()> fontDownload;
    std::function<void()> loadEDID;
    std::function<void()> readEDID;
};

ShellServices& Services();

} // namespace zr4
