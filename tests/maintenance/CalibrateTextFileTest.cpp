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

// The header carries the typed serial number and revision: a line break would give the file a
// command line of its own, a character outside the code page would be written as "?". Both are
// refused with a box before the save dialog and the register reads; an older file stays.
TEST_F(CalibrateTextFileTest, AHeaderTheFileCannotKeepIsRefused) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    Press(w->cwbComm, {MsgAnswer::No});
    ASSERT_TRUE(PortOpen(w));
    frmCalibrate d(w, main.get());
    d.Form_Load();
    const QString path = WriteFile("cal.txt", "//old calibration\r\n");
    const QString head = "The text file was not written: the serial number or revision holds ";
    const QString tail = ".  Correct the S/N and Rev boxes, then produce the file again.";
    const QString lineBreak = head + "a line break, which would split the file's first line" + tail;
    const QString codePage = head + "characters outside the Western European code page (1252)" + tail;
    const struct {
        QString serial, rev, box;
    } cases[] = {
        {"500\r\nZR4 CFG 00 00 00 00", "A", lineBreak},
        {"500", "A\nB", lineBreak},
        {QString("5") + QChar(0x03A9) + "0", "A", codePage},
        {"500", QString(QChar(0x0411)), codePage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial.toStdString() + " / " + c.rev.toStdString());
        d.txtSerialNum->setText(c.serial);
        d.txtRev->setText(c.rev);
        sim.ClearTranscript();
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        d.cmdProduceText->click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{c.box});
        EXPECT_EQ(h.dialogs.Transcript().size(), 1u) << "no save dialog";
        EXPECT_TRUE(sim.ReceivedLines().empty());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "//old calibration\r\n");
        EXPECT_TRUE(PortOpen(w));
    }
    // Text the code page keeps is written as typed.
    d.txtSerialNum->setText(QString("500") + QChar(0x00E9));
    d.txtRev->setText("B");
    h.dialogs.Clear();
    h.dialogs.AnswerSave(path);
    d.cmdProduceText->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("//ZR4Cal settings for S/N500\xE9 REV B TYPE ZR4\r\nZR4 O1A "));
}

} // namespace
} // namespace zr4::test
