#include "shell/mdiZR4Setup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Kelvor");
    QApplication::setApplicationName("ZR4");
    zr4::mdiZR4Setup window;
    window.show();
    return app.exec();
}
