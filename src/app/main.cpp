#include "maintenance/MaintenanceCommands.h"
#include "maintenance/frmCalibrate.h"
#include "pages/contrast/ContrastPages.h"
#include "pages/input/MeasurementDialogs.h"
#include "pages/input/frmCaptureTimingSetup.h"
#include "pages/input/frmZR4Adjust.h"
#include "pages/output/frmOutputContent.h"
#include "pages/output/frmOutputSetup.h"
#include "pages/sequences/frmVideoAction.h"
#include "platform/Dialogs.h"
#include "platform/PortDirectory.h"
#include "platform/ProgramApplication.h"
#include "platform/ProgramFiles.h"
#include "platform/SerialPorts.h"
#include "shell/ShellServices.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/frmZR4project.h"
#include "shell/mdiZR4Setup.h"

#include <QApplication>
#include <QIcon>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// Hands the wizard the real setup pages; the input setup and contrast pages register
// themselves and keep this factory for the other steps.
void RegisterPages() {
    using zr4::frmZR4ModuleWizard;
    zr4::Services().wizardPage = [](int step) -> std::unique_ptr<QDialog> {
        switch (step) {
        case frmZR4ModuleWizard::StepOutput:
            return std::make_unique<zr4::frmOutputSetup>(zr4::MainWindow());
        case frmZR4ModuleWizard::StepScalePos:
            return zr4::CreateOutputContentPage();
        case frmZR4ModuleWizard::StepVideoAction:
            return std::make_unique<zr4::frmVideoAction>(zr4::MainWindow());
        case frmZR4ModuleWizard::StepAdjust:
            return zr4::CreateAdjustPage();
        default:
            return nullptr;
        }
    };
    zr4::RegisterInputSetupPage();
    zr4::RegisterContrastPages();
    zr4::SetMeasurementDialogRunner(zr4::ShowMeasurementDialog);
}

// "--startup-check": start as usual, without waiting on any box (their texts go to the error
// output), say what the program found (its icon, its defaults file) and quit; the installation
// check runs the installed program this way.
int StartupCheck(const QWidget& window) {
    const QIcon icon = window.windowIcon();
    const QString defaults = zr4::FindProgramFile(QStringLiteral("ZR4configure.ini"));
    std::printf("icon: %s\ndefaults: %s\n", icon.pixmap(32, 32).isNull() ? "none" : "program",
                defaults.isEmpty() ? "none" : qPrintable(defaults));
    std::fflush(stdout);
    return icon.pixmap(32, 32).isNull() || defaults.isEmpty() ? 1 : 0;
}

// The dialogs of "--startup-check": it runs unattended, so no box may wait for an answer. Each
// message goes to the error output and gets its cancelling answer; a file dialog is cancelled.
class UnattendedDialogs : public zr4::Dialogs {
  public:
    zr4::MsgAnswer MsgBox(const QString& text, zr4::MsgButtons buttons, const QString&,
                          zr4::MsgIcon) override {
        // The box's line breaks (CR LF, CR or LF) as the error output's own.
        QString shown = zr4::BoxText(text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
        std::fprintf(stderr, "zr4configure: %s\n", qPrintable(shown));
        switch (buttons) {
        case zr4::MsgButtons::OK:
            return zr4::MsgAnswer::OK;
        case zr4::MsgButtons::YesNo:
            return zr4::MsgAnswer::No;
        default:
            return zr4::MsgAnswer::Cancel;
        }
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString GetOpenFileName(const zr4::FileDialogRequest&) override { return {}; }
    QString GetSaveFileName(const zr4::FileDialogRequest&) override { return {}; }
};

// How to start the program without a display, said after what is missing.
constexpr const char* kDisplayAdvice =
    "Start zr4configure in a desktop session; without one, start it under a virtual display "
    "(xvfb-run zr4configure) or without any display with QT_QPA_PLATFORM=offscreen.\n";

bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Qt ends the program with an abort when it finds no window system to show its windows on. A
// start from a shell without a display says what is missing and how to start it instead; a
// platform chosen by the user (QT_QPA_PLATFORM, -platform) is left to Qt.
bool DisplayNamed(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (const std::string_view arg(argv[i]); arg == "-platform" || arg.starts_with("-platform="))
            return true;
    return Named("QT_QPA_PLATFORM") || Named("DISPLAY") || Named("WAYLAND_DISPLAY");
}

// A display that is named but does not answer ends the same way inside Qt: its fatal message is
// said with the advice, and the program ends with an exit code rather than an abort.
QtMessageHandler qtHandler = nullptr;
void NoDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (qtHandler)
            qtHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    std::fprintf(stderr, "zr4configure: %s\nzr4configure: %s", qPrintable(message), kDisplayAdvice);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (!DisplayNamed(argc, argv)) {
        std::fprintf(stderr,
                     "zr4configure: there is no display to show the windows on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set).\nzr4configure: %s",
                     kDisplayAdvice);
        return 1;
    }
    qtHandler = qInstallMessageHandler(NoDisplayHandler);
    zr4::ProgramApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    QApplication::setOrganizationName("Kelvor");
    QApplication::setApplicationName("ZR4");
    QApplication::setWindowIcon(zr4::ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("zr4configure"));
    const bool startupCheck = QApplication::arguments().contains(QStringLiteral("--startup-check"));
    // "--port N=PATH" and ZR4_PORT_<N>=PATH map a port number to a device for this run.
    for (const QString& problem :
         zr4::Ports().ApplyOverrides(QApplication::arguments(), QProcessEnvironment::systemEnvironment()))
        std::fprintf(stderr, "zr4configure: %s\n", qPrintable(problem));
    zr4::Services().newProjectWindow = [] { return new zr4::frmZR4project; };
    zr4::Services().calibrate = zr4::ShowCalibrateDialog;
    zr4::RegisterMaintenanceCommands(zr4::Services());
    RegisterPages();
    UnattendedDialogs unattended;
    if (startupCheck)
        zr4::SetDialogs(&unattended);
    int rc = 0;
    {
        zr4::mdiZR4Setup window;
        window.show();
        window.Form_Load();
        if (startupCheck)
            QTimer::singleShot(0, &app, [&] { QApplication::exit(StartupCheck(window)); });
        rc = app.exec();
    }
    zr4::CloseAllCommPorts();
    zr4::SetDialogs(nullptr);
    return rc;
}
