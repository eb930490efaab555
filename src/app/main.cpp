#include "pages/output/frmOutputContent.h"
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
    // Each page registers over the ones before it and hands on the steps that are not its own.
    zr4::Services().wizardPage = [previous =
                                      zr4::Services().wizardPage](int step) -> std::unique_ptr<QDialog> {
        if (step == zr4::frmZR4ModuleWizard::StepScalePos)
            return zr4::CreateOutputContentPage();
        return previous ? previous(step) : nullptr;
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
