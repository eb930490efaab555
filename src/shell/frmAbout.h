#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zr4 {

// The About box: the program's name and version.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* parent = nullptr);

    // "Version " and the program's major, minor and revision numbers, without padding.
    static QString VersionText();

    QLabel* lblProdName;
    QLabel* lblProdVersion;
    QPushButton* cmdClose;

    void cmdClose_Click();
};

} // namespace zr4
