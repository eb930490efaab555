#include "shell/mdiZR4Setup.h"

#include <QMdiArea>

namespace zr4 {

mdiZR4Setup::mdiZR4Setup(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setWindowTitle("ZR4configure");
    setCentralWidget(mdi_);
    resize(1024, 768);
}

} // namespace zr4
