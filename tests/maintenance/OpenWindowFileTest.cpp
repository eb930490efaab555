// The maintenance commands that write a file the user chooses (Read EDID, the calibration text
// file) never write over the file an open connection window stands for, under any of its names:
// the save dialog refuses the name and stays open for another one (cancelled here).

#include "MaintenanceFixture.h"

#include "maintenance/EdidCommands.h"
#include "maintenance/frmCalibrate.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <unistd.h>

namespace zr4::test {
namespace {

class OpenWindowFileTest : public MaintenanceTest {};

TEST_F(OpenWindowFileTest, AWriterRefusesTheFileOfAnOpenWindow) {
    Connect();
    const QString cfg = h.Path("cfg.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), cfg));
    frmZR4ModuleWizard* holder = OpenWindow(cfg);
    ASSERT_TRUE(holder);
    ASSERT_FALSE(holder->UnsavedData);
    const QString link = h.Path("link.txt");
    ASSERT_EQ(::link(QFile::encodeName(cfg).constData(), QFile::encodeName(link).constData()), 0);
    QFile f(cfg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();

    struct Case {
        const char* what;
        std::function<void()> write;
    };
    frmCalibrate calibrate(window, main.get());
    calibrate.Form_Load();
    const Case cases[] = {
        {"Read EDID", [] { mnuReadEDID_Click(); }},
        {"the calibration text file", [&] { calibrate.cmdProduceText->click(); }},
    };
    for (const Case& k : cases) {
        for (const QString& target : {cfg, link}) {
            SCOPED_TRACE(std::string(k.what) + " onto " + target.toStdString());
            main->mdiArea()->setActiveSubWindow(Sub(window));
            sim->ClearTranscript();
            h.dialogs.Clear();
            h.dialogs.AnswerSave(target).Answer(MsgAnswer::OK).AnswerSave("");
            k.write();
            EXPECT_EQ(h.dialogs.Messages(),
                      QStringList{"\"" + target +
                                  "\" is open in another window, \"cfg.txt - ZR4configure Wizard\".  "
                                  "Save under another name, or close that window first."});
            EXPECT_TRUE(sim->ReceivedLines().empty()) << "nothing is asked of the board first";
            QFile after(cfg);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), bytes);
            EXPECT_FALSE(holder->UnsavedData);
            EXPECT_TRUE(h.dialogs.AllAnswered());
        }
    }

    // The file of the window the command works on: that window is named as the active one.
    const QString own = h.Path("own.txt");
    h.dialogs.Clear();
    h.dialogs.AnswerSave(own);
    ASSERT_TRUE(window->cwbSaveAs_ValueChanged(true));
    const QByteArray ownBytes = [&] {
        QFile file(own);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.what) + " onto the active window's file");
        main->mdiArea()->setActiveSubWindow(Sub(window));
        h.dialogs.Clear();
        h.dialogs.AnswerSave(own).Answer(MsgAnswer::OK).AnswerSave("");
        k.write();
        EXPECT_EQ(
            h.dialogs.Messages(),
            QStringList{"\"" + own +
                        "\" is open in the active window, \"own.txt - ZR4configure Wizard\".  Save under "
                        "another name."});
        QFile after(own);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), ownBytes);
    }
}

} // namespace
} // namespace zr4::test
