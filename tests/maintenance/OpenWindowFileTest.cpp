// The maintenance commands that write a file the user chooses (Read EDID, the calibration text
// file) never write over the file an open connection window stands for, under any of its names.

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
            h.dialogs.AnswerSave(target).Answer(MsgAnswer::OK);
            k.write();
            EXPECT_EQ(
                h.dialogs.Messages(),
                QStringList{MenuBox("\"" + target +
                                        "\" is open in another window, \"cfg.txt - ZR4configure Wizard\".  "
                                        "Save under another name, or close that window first.",
                                    "80040006")});
            EXPECT_TRUE(sim->ReceivedLines().empty()) << "nothing is asked of the board first";
            QFile after(cfg);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), bytes);
            EXPECT_FALSE(holder->UnsavedData);
            EXPECT_TRUE(h.dialogs.AllAnswered());
        }
    }
}

} // namespace
} // namespace zr4::test
