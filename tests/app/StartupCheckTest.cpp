// The program itself, started as the installation check starts it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A home of its own for the program: its settings folder, and a runtime folder only its user
// may enter.
class StartupCheck : public ::testing::Test {
  protected:
    QTemporaryDir home;
    QString config = home.filePath(".config");

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(config + "/Kelvor"));
        ASSERT_TRUE(QDir().mkpath(home.filePath("runtime")));
        QFile::setPermissions(home.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    struct Run {
        bool finished = false;
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
        QString out;
        QString err;
    };

    // "zr4configure --startup-check" in that home, offscreen.
    Run RunCheck() {
        return RunProgram({"--startup-check"},
                          [](QProcessEnvironment& env) { env.insert("QT_QPA_PLATFORM", "offscreen"); });
    }

    // The program with these arguments in that home, its environment as `display` leaves it.
    Run RunProgram(const QStringList& arguments, const std::function<void(QProcessEnvironment&)>& display) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        display(env);
        program.setProcessEnvironment(env);
        program.start(ZR4_PROGRAM, arguments);
        Run run;
        if (!program.waitForStarted())
            return run;
        // A deadline for a program that hangs, not a measure of its speed.
        run.finished = program.waitForFinished(120000);
        if (!run.finished) {
            program.kill();
            program.waitForFinished();
        }
        run.status = program.exitStatus();
        run.code = program.exitCode();
        run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(program.readAllStandardError());
        return run;
    }
};

// "--startup-check" runs unattended: a box that start-up shows (here: a project in the reopen
// list that start-up refuses, a configuration file whose reading is stopped) is said on the
// error output and answered, and the check runs and quits.
TEST_F(StartupCheck, RunsAndQuitsWithoutWaitingOnABox) {
    const QString project = home.filePath("short.zrp");
    QFile p(project);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write("empty\r\nempty\r\n");
    p.close();
    const QString table = home.filePath("bad.txt");
    QFile t(table);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("//Connection=\r\nthis is no command\r\n\r\n");
    t.close();
    {
        QSettings settings(config + "/Kelvor/ZR4.conf", QSettings::IniFormat);
        settings.setValue("ZR4File0", table);
        settings.setValue("ZR4Proj0", project);
    }

    const Run run = RunCheck();
    ASSERT_TRUE(run.finished) << "the check waits on a box";
    const QString& out = run.out;
    const QString& err = run.err;
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains("icon: program")) << out.toStdString();
    EXPECT_TRUE(err.contains("zr4configure: Invalide Line:  this is no command")) << err.toStdString();
    EXPECT_TRUE(err.contains("zr4configure: The project file is invalid.")) << err.toStdString();
    // A box's line breaks stay line breaks of the output, not carriage returns.
    EXPECT_FALSE(err.contains('\r')) << err.toStdString();
    EXPECT_TRUE(err.contains(QRegularExpression("\n\nError number = 0x[0-9A-F]+\n"))) << err.toStdString();
}

// A settings file that is a pipe would hold the start-up in its first read: the program starts
// with its defaults, says so once, and the check runs and quits.
TEST_F(StartupCheck, ASettingsFileThatIsAPipeDoesNotHoldTheStartUp) {
    const QString pipe = config + "/Kelvor/ZR4.conf";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const Run run = RunCheck();
    ASSERT_TRUE(run.finished) << "the start-up waits on the pipe";
    const QString& out = run.out;
    const QString& err = run.err;
    EXPECT_EQ(run.code, 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains("icon: program")) << out.toStdString();
    EXPECT_EQ(err.count("is no regular file"), 1) << err.toStdString();
    // The box shortens a long path in its middle; its start, its end and the advice stay.
    EXPECT_TRUE(err.contains("zr4configure: The settings file \"/") &&
                err.contains("/Kelvor/ZR4.conf\" is no regular file") &&
                err.contains("Remove it or put a file in its place.\n"))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo(pipe).isFile()) << "the pipe is left as it was";
}

// Without a display the program says what is missing and how to start it, and ends with an
// exit code of its own, never an abort: with no display named, and with one that does not answer.
TEST_F(StartupCheck, WithoutADisplayItSaysWhyAndEnds) {
    const auto noDisplay = [](QProcessEnvironment& env) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
    };
    const auto deadDisplay = [&](QProcessEnvironment& env) {
        noDisplay(env);
        env.insert("DISPLAY", ":4711"); // no server listens there
    };
    const struct {
        QStringList arguments;
        std::function<void(QProcessEnvironment&)> display;
        const char* missing;
    } cases[] = {
        {{"--startup-check"}, noDisplay, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{}, noDisplay, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{"--startup-check"}, deadDisplay, ":4711"},
        {{}, deadDisplay, ":4711"},
    };
    for (const auto& c : cases) {
        const std::string name = c.arguments.join(' ').toStdString() + " " + c.missing;
        const Run run = RunProgram(c.arguments, c.display);
        ASSERT_TRUE(run.finished) << name;
        EXPECT_EQ(run.status, QProcess::NormalExit) << name << run.err.toStdString();
        EXPECT_EQ(run.code, 1) << name << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.missing)) << name << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("xvfb-run zr4configure") &&
                    run.err.contains("QT_QPA_PLATFORM=offscreen"))
            << name << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << name << run.out.toStdString();
    }
}

} // namespace
