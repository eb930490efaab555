// The downloads keep their progress window up by time, not byte by byte.

#include "MaintenanceFixture.h"

#include "maintenance/FontDownload.h"
#include "maintenance/FpgaDownload.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTimer>

using namespace zr4;
using namespace zr4::test;

namespace {

// Counts the progress bar's changes in the download window, from its first event pass on.
struct ProgressWatch {
    // Each valueChanged signal adds one to changes and stores its value in last; maximum is read
    // once, when the bar is found. All three keep their starting values if no status window ever
    // shows up.
    int changes = 0;
    int last = -1;
    int maximum = -1;

    void Arm() {
        // Arm must be called before the command starts. The zero-delay timer only fires once the
        // download itself runs the event loop, and by then the status window exists; searching for
        // it before the command would find nothing.
        QTimer::singleShot(0, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmDownloadStatus")
                    if (auto* bar = w->findChild<QProgressBar*>()) {
                        maximum = bar->maximum();
                        QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) {
                            ++changes;
                            last = v;
                        });
                    }
        });
    }
};

} // namespace

TEST_F(MaintenanceTest, DownloadsUpdateTheirProgressByTimeAndEndAtTheLastByte) {
    const QString image = h.Path("image.rpd");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, '\x42'));
    }
    // A nonzero stored speed keeps the speed dialog from asking first, so the FPGA cases run
    // straight through.
    ProgramState().FPGADownloadSpeed = 15;
    struct Case {
        const char* name;
        zr4sim::Firmware firmware;
        std::function<void()> command;
        QString message;
    };
    const std::vector<Case> cases = {
        {"font", {6, 13}, [] { mnuFontDownload_Click(); }, "Font load successful!"},
        {"FPGA with handshakes", {6, 30}, [] { mnuFPGA_Click(); }, "FPGA updated."},
        {"FPGA paced", {6, 13}, [] { mnuFPGA_Click(); }, "FPGA updated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.dialogs.Clear();
        Connect(c.firmware);
        // Only the FPGA cases open a file, so only they queue an answer for the open dialog.
        if (c.message.startsWith("FPGA"))
            h.dialogs.AnswerOpen(image);
        h.dialogs.Answer(MsgAnswer::OK);
        ProgressWatch watch;
        watch.Arm();
        QElapsedTimer took;
        took.start();
        c.command();
        // The allowance is taken from the command's whole run. For example, a download lasting
        // 1000 ms may change the bar at most 1000 / 50 + 3 = 23 times, far fewer than its 3000
        // bytes.
        const qint64 ms = took.elapsed();
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(c.message)) << h.dialogs.Messages()[0].toStdString();
        // Thousands of bytes, yet no more changes than one every 50 ms (and the last one).
        EXPECT_LE(watch.changes, ms / 50 + 3) << "in " << ms << " ms";
        EXPECT_EQ(watch.last, watch.maximum) << "the bar ends at the last byte";
        ExpectCleanEnd();
        CloseWindows();
        // Clearing the boards lets the next case's Connect start a fresh simulator with its own
        // firmware.
        boards.clear();
    }
}

TEST_F(MaintenanceTest, AFontAcknowledgementThatComesLateIsWaitedFor) {
    zr4sim::Simulator& board = Connect();
    // The board's acknowledgement of EEBLAST bytes is delayed. The download must keep waiting
    // rather than give up, which the zero lost-byte count checks.
    board.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::SlowAck, "EEBLAST", 600, "100"));
    h.dialogs.Answer(MsgAnswer::OK);
    mnuFontDownload_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Font load successful!  Cycle power to use the new font."});
    EXPECT_TRUE(board.downloads().FontComplete());
    EXPECT_EQ(board.downloads().BytesLost(), 0u) << "every byte waited for its answer";
    ExpectCleanEnd();
}
