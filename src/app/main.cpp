#include "pages/input/frmCaptureTimingSetup.h"
#include "maintenance/frmCalibrate.h"
#include "pages/output/frmOutputContent.h"
#include "pages/output/frmOutputSetup.h"
#include "maintenance/MaintenanceCommands.h"
#include "pages/contrast/ContrastPages.h"
#include "pages/input/MeasurementDialogs.h"
#include "pages/input/frmZR4Adjust.h"
#include "pages/sequences/frmVideoAction.h"
#include "platform/PortDirectory.h"
#include "platform/SerialPorts.h"
#include "shell/ShellServices.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/frmZR4project.h"
#include "shell/mdiZR4Setup.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Kelvor");
    QApplication::setApplicationName("ZR4");
    // "--port N=PATH" and ZR4_PORT_<N>=PATH map a port number to a device for this run.
    for (const QString& problem :
         zr4::Ports().ApplyOverrides(QApplication::arguments(), QProcessEnvironment::systemEnvironment()))
        std::fprintf(stderr, "zr4configure: %s\n", qPrintable(problem));
    zr4::Services().newProjectWindow = [] { return new zr4::frmZR4project; };
    zr4::RegisterInputSetupPage();
    zr4::Services().calibrate = zr4::ShowCalibrateDialog;
    zr4::Services().wizardPage = [next = zr4::Services().wizardPage](int step) -> std::unique_ptr<QDialog> {
        if (step == zr4::frmZR4ModuleWizard::StepOutput)
            return std::make_unique<zr4::frmOutputSetup>(zr4::MainWindow());
        return next ? next(step) : nullptr;
    };
    zr4::RegisterMaintenanceCommands(zr4::Services());
    zr4::RegisterContrastPages();
    zr4::Services().wizardPage = [next = zr4::Services().wizardPage](int step) -> std::unique_ptr<QDialog> {
        if (step == zr4::frmZR4ModuleWizard::StepAdjust)
            return zr4::CreateAdjustPage();
        return next ? next(step) : nullptr;
    };
    zr4::SetMeasurementDialogRunner(zr4::ShowMeasurementDialog);
    zr4::Services().wizardPage = [next = zr4::Services().wizardPage](int step) -> std::unique_ptr<QDialog> {
        if (step == 3)
            return std::make_unique<zr4::frmVideoAction>(zr4::MainWindow());
        return next ? next(step) : nullptr;
    };
    zr4::Services().wizardPage = [next = zr4::Services().wizardPage](int step) -> std::unique_ptr<QDialog> {
        if (step == zr4::frmZR4ModuleWizard::StepScalePos)
            return zr4::CreateOutputContentPage();
        return next ? next(step) : nullptr;
    };
    int rc = 0;
    {
        zr4::mdiZR4Setup window;
        window.show();
        window.Form_Load();
        rc = app.exec();
    }
    zr4::CloseAllCommPorts();
    return rc;
}
