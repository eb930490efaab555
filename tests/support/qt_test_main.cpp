#include "Simulator.h"
#include "platform/ProgramApplication.h"
#include "support/StandInPage.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Discovery and direct runs happen without CTest's environment: never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; CI and containers often have none.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    }
    // Every simulated board of this run is opened through a link in a folder of this process:
    // the serial port's machine-wide lock file is named after the path it is opened by, and
    // /dev/pts numbers are handed out again to other processes, which may still hold the lock
    // of the number they had.
    QTemporaryDir linkDir;
    if (!linkDir.isValid())
        qFatal("no temporary folder for the boards' links");
    zr4sim::Simulator::LinkEveryLineIn(QFile::encodeName(linkDir.path()).toStdString());
    // The program's application object, with its last resort for uncaught exceptions.
    zr4::ProgramApplication app(argc, argv);
    zr4::test::UseStandInPages();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
