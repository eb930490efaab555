#pragma once

#include <QMainWindow>

class QMdiArea;

namespace zr4 {

// The multi-document main window.
class mdiZR4Setup : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiZR4Setup(QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return mdi_; }

private:
    QMdiArea* mdi_;
};

} // namespace zr4
