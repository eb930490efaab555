// The calibration text file on a full disk: the write fails with the error box and the old file
// stays byte for byte.

#include "shell/BoardWindowFixture.h"
#include "support/FileSizeLimit.h"

#include "maintenance/frmCalibrate.h"

#include <QFile>
#include <QPushButton>

namespace zr4::test {
namespace {

class CalibrateTextFileTest : public BoardWindowTest {};

TEST_F(CalibrateTextFileTest, ATextFileOnAFullDiskShowsTheErrorAndKeepsTheOldFile) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::No});
    ASSERT_TRUE(PortOpen(w));
    sim.ClearTranscript();
    h.dialogs.Clear();
    frmCalibrate d(w, main.get());
    d.Form_Load();

    const QString path = WriteFile("cal.txt", "//old calibration\r\n");
    h.dialogs.AnswerSave(path).Answer(MsgAnswer::OK);
    {
        FileSizeLimit limit(8);
        d.cmdProduceText->click();
    }
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    const QString box = h.dialogs.Messages()[0];
    EXPECT_TRUE(box.startsWith("Cannot write \"" + path + "\": ")) << box.toStdString();
    EXPECT_TRUE(box.endsWith("\r\rError number = 0x80040006")) << box.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "//old calibration\r\n");
}

} // namespace
} // namespace zr4::test
