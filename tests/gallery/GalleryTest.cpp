// The gallery: every window, page and dialog of the program, opened the way the program opens
// it, with its real widgets and against a simulated board, saved as a PNG at its opening size
// into <build>/gallery/scale<QT_SCALE_FACTOR>/. ctest runs it at scale factor 1 and 2.
//
// Each window is also searched for texts that its controls cut or cover and for controls past its
// edge (CutTexts.h); they are listed in cuts.txt beside the pictures, and any of them fails the
// test. CTest runs it on a 1280 x 1024 and on a 1280 x 800 desktop.

#include "CutTexts.h"
#include "shell/BoardWindowFixture.h"

#include "maintenance/MaintenanceCommands.h"
#include "maintenance/MaintenanceSupport.h"
#include "maintenance/frmCalibrate.h"
#include "maintenance/frmFPGAspeed.h"
#include "pages/contrast/ContrastPages.h"
#include "pages/contrast/frmContrastTable.h"
#include "pages/contrast/frmOverlayMixSetup.h"
#include "pages/input/MeasurementDialogs.h"
#include "pages/input/frmCaptureTimingSetup.h"
#include "pages/input/frmDVIVideoMeasurements.h"
#include "pages/input/frmFix.h"
#include "pages/input/frmMeasurements.h"
#include "pages/input/frmZR4Adjust.h"
#include "pages/output/frmOutputContent.h"
#include "pages/output/frmOutputSetup.h"
#include "pages/sequences/SequenceLists.h"
#include "pages/sequences/frmVideoAction.h"
#include "platform/ProgramFiles.h"
#include "platform/QtDialogs.h"
#include "shell/BoardRules.h"
#include "shell/ProjectDownload.h"
#include "shell/frmZR4project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QScreen>
#include <QTextStream>

namespace zr4::test {
namespace {

class Gallery : public BoardWindowTest {
  protected:
    QDir out;
    QStringList report;
    QStringList shots;

    void SetUp() override {
        BoardWindowTest::SetUp();
        // The real pages, as the program registers them.
        Services().wizardPage = [](int step) -> std::unique_ptr<QDialog> {
            switch (step) {
            case frmZR4ModuleWizard::StepOutput:
                return std::make_unique<frmOutputSetup>(MainWindow());
            case frmZR4ModuleWizard::StepScalePos:
                return CreateOutputContentPage();
            case frmZR4ModuleWizard::StepVideoAction:
                return std::make_unique<frmVideoAction>(MainWindow());
            case frmZR4ModuleWizard::StepAdjust:
                return CreateAdjustPage();
            default:
                return nullptr;
            }
        };
        RegisterInputSetupPage();
        RegisterContrastPages();
        SetMeasurementDialogRunner(ShowMeasurementDialog);
        Services().calibrate = ShowCalibrateDialog;
        Services().newProjectWindow = [] { return new frmZR4project; };
        RegisterMaintenanceCommands(Services());
        QApplication::setWindowIcon(ProgramIcon());

        // scale<factor> on the 1280 x 1024 desktop, scale<factor>-1280x800 on the smaller one.
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
        const QSize desk = QGuiApplication::primaryScreen()->size();
        const QString folder =
            desk.height() >= 1024
                ? "scale" + scale
                : QStringLiteral("scale%1-%2x%3").arg(scale).arg(desk.width()).arg(desk.height());
        out.setPath(QString(ZR4_BUILD_DIR) + "/gallery/" + folder);
        out.removeRecursively();
        ASSERT_TRUE(out.mkpath("."));
    }

    void TearDown() override {
        QFile f(out.filePath("cuts.txt"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            QTextStream(&f) << report.join('\n') << '\n';
        CloseWindows();
        BoardWindowTest::TearDown();
    }

    // Saves the window as it is now, and looks for texts it cuts.
    void Shoot(QWidget* window, const QString& name) {
        QCoreApplication::processEvents();
        const QString file =
            out.filePath(QStringLiteral("%1-%2.png").arg(shots.size() + 1, 2, 10, QChar('0')).arg(name));
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
        shots << name;
        const QStringList cuts = CutTexts(window);
        report << QStringLiteral("%1 (%2, %3x%4): %5")
                      .arg(name, window->windowTitle())
                      .arg(window->width())
                      .arg(window->height())
                      .arg(cuts.isEmpty() ? "nothing cut" : QString::number(cuts.size()) + " cut");
        for (const QString& c : cuts)
            report << "    " + c;
        EXPECT_TRUE(cuts.isEmpty()) << name.toStdString() << ":\n  " << cuts.join("\n  ").toStdString();
    }

    // Runs `open`, which shows a modal window; once it is up, saves it, lets `inside` open what
    // it opens in turn, and closes it.
    void ShootModal(const QString& name, const std::function<void()>& open,
                    const std::function<void(QWidget*)>& inside = {}) {
        QPointer<QWidget> before = QApplication::activeModalWidget();
        bool seen = false;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == before || seen)
                return;
            seen = true;
            timer.stop();
            Shoot(modal, name);
            if (inside)
                inside(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer.start();
        open();
        timer.stop();
        EXPECT_TRUE(seen) << name.toStdString() << " did not open";
    }

    template <class T> static T* As(QWidget* w) {
        T* t = qobject_cast<T*>(w);
        EXPECT_NE(t, nullptr) << w->metaObject()->className();
        return t;
    }
};

TEST_F(Gallery, EveryWindowAtItsOpeningSize) {
    // The program's icon, as desktops and title bars show it.
    EXPECT_TRUE(QApplication::windowIcon().pixmap(128, 128).save(out.filePath("icon.png")));

    // The program as it starts: the main window with its first connection window.
    main->Form_Load();

    // A board whose converters have been calibrated, so that the calibration control is live.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    sim.WithBoard([](zr4sim::Board& b) {
        b.identity().configBytes = {"11", "23", "A5", "3C"};
        return 0;
    });
    // The port lists show the board's device: a name as short as a real one, and one of this
    // process, because the serial port's lock file is named after it.
    const QString device = "/tmp/zr4g" + QString::number(QCoreApplication::applicationPid());
    QFile::remove(device);
    ASSERT_TRUE(QFile::link(QFileInfo(QString::fromStdString(sim.DevicePath())).canonicalFilePath(), device));
    const std::unique_ptr<const QString, void (*)(const QString*)> removeDevice(
        &device, [](const QString* d) { QFile::remove(*d); });
    ASSERT_TRUE(ports.SetOverride(kPortA, device));
    const QString path = h.Path("board.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
    frmZR4ModuleWizard* w = OpenWindow(path);
    Press(w->cwbComm, {MsgAnswer::Yes}); // and load the board's settings
    ASSERT_TRUE(PortOpen(w));
    h.dialogs.Clear();

    Shoot(main.get(), "main-window");
    Shoot(Sub(w), "connection-window");

    // The six setup pages through the step buttons, with the dialogs they open.
    ShootModal("input-setup", [&] { w->cwbStep[frmZR4ModuleWizard::StepInput]->click(); });
    ShootModal(
        "input-measurements-analog", [] { ShowMeasurementDialog(MeasurementKind::AnalogRgb); },
        [&](QWidget* dialog) {
            // Measured by the board, as its Measure button does, with the values it shows then.
            auto* measurements = As<frmMeasurements>(dialog);
            measurements->cmdApply->click();
            Shoot(dialog, "input-measurements-analog-measured");
            // Its Fix button waits for a measurement; the dialog it opens is shown here.
            frmFix fix(measurements);
            fix.Form_Load();
            fix.show();
            Shoot(&fix, "input-measurements-fix");
        });
    ShootModal(
        "input-measurements-digital", [] { ShowMeasurementDialog(MeasurementKind::DigitalVideo); },
        [&](QWidget* dialog) {
            As<frmDVIVideoMeasurements>(dialog)->cmdApply->click();
            Shoot(dialog, "input-measurements-digital-measured");
        });
    ShootModal("output-setup", [&] { w->cwbStep[frmZR4ModuleWizard::StepOutput]->click(); });
    ShootModal("output-content", [&] { w->cwbStep[frmZR4ModuleWizard::StepScalePos]->click(); });
    ShootModal(
        "power-sequences", [&] { w->cwbStep[frmZR4ModuleWizard::StepVideoAction]->click(); },
        [&](QWidget* page) {
            auto* p = As<frmVideoAction>(page);
            ShootModal("sequence-step-editor", [&] { p->cmdEdit[0]->click(); });
            // Seven steps: the most that the grid shows without a scroll bar.
            SequenceWork& work = Sequences();
            const std::int16_t count = work.SeqStepCount[1];
            const std::vector<SequenceStep> steps = work.SeqSteps[1];
            work.SeqStepCount[1] = 7;
            work.SeqSteps[1].clear();
            for (int k = 1; k <= 7; ++k)
                work.SeqSteps[1].push_back({k % 2 ? "Delay" : "Discrete 3", k % 2 ? "25 msec" : "High"});
            ShootModal("sequence-step-editor-seven-steps", [&] { p->cmdEdit[1]->click(); });
            work.SeqStepCount[1] = count;
            work.SeqSteps[1] = steps;
            ShootModal("on-screen-display", [&] { p->cmdOSD->click(); });
        });
    ShootModal("brightness-contrast",
               [&] { w->cwbStep[frmZR4ModuleWizard::StepBrightnessContrast]->click(); });
    ShootModal("input-adjustments", [&] { w->cwbStep[frmZR4ModuleWizard::StepAdjust]->click(); });

    // The overlay/mix page exists although no window opens it.
    {
        frmOverlayMixSetup page(main.get());
        page.Form_Load();
        page.show();
        Shoot(&page, "overlay-mix");
    }

    // Maintenance.
    ShootModal("contrast-table-editor", [&] { ShowContrastTableEditor(main.get()); });
    ShootModal("calibrate", [] { ShowCalibrateDialog(); });
    ShootModal("fpga-download-speed", [] { mnuFPGAspeed_Click(); });
    {
        frmDownloadStatus progress("FPGA Load", 4607, main.get());
        progress.prgStatus->setValue(1200);
        progress.show();
        Shoot(&progress, "download-progress");
    }

    // The project window, the window its download shows over the program, and the About box.
    main->mnuNewProject_Click();
    QWidget* project = main->ActiveForm();
    ASSERT_NE(qobject_cast<frmZR4project*>(project), nullptr);
    Shoot(Sub(project), "project-window");
    {
        frmTableStatus status(main.get());
        status.lblStatus->setText("Saving Table 7...");
        status.show();
        Shoot(&status, "saving-table");
    }
    ShootModal("about", [&] { main->mnuAbout_Click(); });

    // Message boxes as the program shows them: a question, the save question, an error box,
    // and a long message.
    {
        QtDialogs boxes;
        SetDialogs(&boxes);
        const struct {
            const char* name;
            QString text;
            MsgButtons buttons;
            MsgIcon icon;
        } kBoxes[] = {
            {"box-question", "Do you want to load settings from the ZR4 into the wizard?", MsgButtons::YesNo,
             MsgIcon::None},
            {"box-save", "Do you want to save changes to ZR4Config1.txt?", MsgButtons::YesNoCancel,
             MsgIcon::None},
            {"box-error", "COMM Timeout!\r\n\r\nError Number:  0x80040001", MsgButtons::OK, MsgIcon::None},
            {"box-long",
             QString::fromStdString(RefusedQueriesText({"ZR4 CTRST?"}, {"ZR4 OCSYNC?", "ZR4 VLST?"})),
             MsgButtons::OK, MsgIcon::None},
        };
        for (const auto& box : kBoxes)
            ShootModal(box.name, [&] { UI().MsgBox(box.text, box.buttons, QString(), box.icon); });
        // The download's closing box when tables were passed over: one line each.
        TableSlotArray tableSlots;
        InitTableSlots(tableSlots);
        const char* const passedOver[][2] = {
            {"/home/user/tables/lab bench.txt", "File not found"},
            {"/home/user/tables/line 2.txt", "cannot be read: Permission denied"},
            {"/media/stick/tables/t5.txt", "cannot be read: it is a folder"}};
        for (int k = 0; k < 3; ++k) {
            TableSlot& s = tableSlots[static_cast<std::size_t>(2 * k + 1)];
            s.FileName = QString::fromLatin1(passedOver[k][0]);
            s.Problem = QString::fromLatin1(passedOver[k][1]);
        }
        tableSlots[0].FileName = "/home/user/tables/t0.txt";
        tableSlots[0].FileFound = true;
        ShootModal("box-tables-not-sent", [&] { UI().MsgBox(DownloadClosingText(tableSlots)); });
        SetDialogs(&h.dialogs);
    }

    EXPECT_TRUE(h.dialogs.Unexpected().isEmpty()) << h.dialogs.Unexpected().join("\n").toStdString();
    std::printf("Gallery: %lld windows in %s\n%s\n", static_cast<long long>(shots.size()),
                qPrintable(out.absolutePath()), qPrintable(report.join('\n')));
}

} // namespace
} // namespace zr4::test
