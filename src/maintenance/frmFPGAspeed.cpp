/*
 * A modal dialog for setting the FPGA download speed. The constructor builds the texts, the speed
 * edit (1 to 9999, starting at 15) and OK, then calls Form_Load, which puts in the program's
 * stored speed when one is set. OK writes the value to both the program state and the settings,
 * then closes the dialog.
 */
#include "maintenance/frmFPGAspeed.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "platform/InstrumentControls.h"
#include "platform/SettingsStore.h"
#include "shell/mdiZR4Setup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr4 {

frmFPGAspeed::frmFPGAspeed(QWidget* parent)
    : QDialog(parent),
      cwnSpeed(NewNumEdit(
          this, {.minimum = 1, .maximum = 9999, .step = 10, .page = 20, .format = "0\" units/sec\""})),
      cmdOk(new QPushButton("OK", this)), lblVersionMsg(new QLabel(this)) {
    setObjectName("frmFPGAspeed");
    setWindowTitle("FPGA Download Speed");
    setModal(true);
    auto wrapped = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        return l;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(
        "On some PCs, it may be necessary to lower the speed at which the FPGA data is downloaded to the board."));
    layout->addWidget(wrapped(
        "If after an FPGA download, the board does not appear to be running, the FPGA may be corrupted by a download faster than the board can handle.  Lower the speed below, and try again.  Repeat this process until an appropriate speed is found."));
    layout->addWidget(
        wrapped("This window is also loaded the first time an FPGA download is attempted on a PC."));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Speed:", this));
    // 15 is what the dialog offers while the program holds no speed (0). Form_Load replaces it
    // whenever a speed is stored.
    cwnSpeed->SetValue(15);
    row->addWidget(cwnSpeed);
    row->addStretch();
    row->addWidget(cmdOk);
    layout->addLayout(row);
    lblVersionMsg->setWordWrap(true);
    layout->addWidget(lblVersionMsg);
    connect(cmdOk, &QPushButton::clicked, this, &frmFPGAspeed::cmdOk_Click);
    setMinimumWidth(420);
    // Called last, after the edit exists and holds 15, so a stored speed replaces the default and
    // is not itself replaced.
    Form_Load();
}

void frmFPGAspeed::Form_Load() {
    if (ProgramState().FPGADownloadSpeed != 0)
        cwnSpeed->SetValue(ProgramState().FPGADownloadSpeed);
    lblVersionMsg->setText(
        "*If you're using firmware versions greater than 4.12, but less than 6.0, or firmware versions greater than 6.24, you may disregard this window.*");
}

void frmFPGAspeed::cmdOk_Click() {
    // The edit's range of 1 to 9999 fits the 16-bit type, so the CInt result never needs clamping
    // here.
    const std::int16_t speed = CInt(cwnSpeed->Value());
    ProgramState().FPGADownloadSpeed = speed;
    // The settings key and the program state get the same number. Sync follows at once, before
    // accept() closes the dialog.
    Settings().SetNumber("FPGAspeed", speed);
    Settings().Sync();
    accept();
}

void mnuFPGAspeed_Click() {
    // A stack dialog under the main window. exec() blocks until it closes, and only OK changes the
    // speed.
    frmFPGAspeed dialog(MainWindow());
    dialog.exec();
}

} // namespace zr4
