/*
 * Builds the About dialog with an enlarged bold product name, a version line and a Close button
 * that accepts the dialog, fixed at its layout's size.
 */
#include "shell/frmAbout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr4 {

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent), lblProdName(new QLabel("ZR4configure", this)), lblProdVersion(new QLabel(this)),
      cmdClose(new QPushButton("Close", this)) {
    setWindowTitle("About ZR4configure");
    QFont big = lblProdName->font();
    // Scales from the default point size, so a 9-point font gives 14.4 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblProdName->setFont(big);
    lblProdVersion->setText(VersionText());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(lblProdName);
    layout->addWidget(lblProdVersion);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // As the default button, Close takes Enter.
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &frmAbout::cmdClose_Click);
    // The width is at least 300 pixels; the height stays the layout's hint.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

// Numbers 2, 1, 0 give "Version 2.1.0", with no padding.
QString frmAbout::VersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(ZR4_VERSION_MAJOR)
        .arg(ZR4_VERSION_MINOR)
        .arg(ZR4_VERSION_PATCH);
}

void frmAbout::cmdClose_Click() {
    accept();
}

} // namespace zr4
