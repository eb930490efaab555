// How the board exchange and the downloads spend time and CPU.
//
// Runs the real program code through the real serial layer against the simulated board,
// paced like a real line at 115200 baud in both directions, and prints each figure as a ratio
// with what the line itself allows (1.00: as fast as the wire; higher is better):
//   - Apply: a full channel's Apply sequence (76 generated lines); wall time / wire time
//     (target <= 1.10) and the program's CPU share (target <= 5 %);
//   - font download (Maintenance > Download Font Table): 4,608 bytes each answered by one
//     byte; wire limit / wall time, and against its real floor: a bare client (write one byte,
//     blocking read of the answer) on the same paced board in the same run. The program's
//     loop per byte / the bare client's (target <= 1.10), and the CPU per byte of both;
//   - FPGA download (Maintenance > Update FPGA...) of a 100 KiB image with the handshake
//     every 128 bytes: (wire time + the command's pauses) / wall time (target >= 0.90);
//   - for both downloads the program's CPU share while it waits (target <= 5 %) and the
//     longest time in which the windows could not repaint while the board took the bytes
//     (target <= 100 ms);
//   - what a USB adapter's turnaround (latency timer 16 ms, the common default, and 1 ms)
//     makes of the font download, from 100 acknowledged bytes;
//   - round trips per second with the board unpaced.
//
//   exchange_bench [--rounds N] [--seconds S] [--fpga-kib K]

#include "Simulator.h"
#include "engine/CommSlots.h"
#include "engine/FontTable.h"
#include "engine/GenerateCommands.h"
#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/ReplyRules.h"
#include "maintenance/DownloadProgress.h"
#include "maintenance/FontDownload.h"
#include "maintenance/FpgaDownload.h"
#include "model/clsQYModuleProperties.h"
#include "platform/AnsiFile.h"
#include "platform/BoardExchange.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SerialPorts.h"
#include "platform/SettingsStore.h"
#include "shell/CWButton.h"
#include "shell/PortList.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace zr4;

namespace {

constexpr int kBaud = 115200;
constexpr int kPort = 1;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The largest configuration a channel can have: every optional line and full sequences.
std::vector<std::string> FullChannel() {
    clsQYModuleProperties m;
    const std::pair<const char*, const char*> values[] = {
        {"InputHActive", "1024"},
        {"InputHTotal", "1344"},
        {"InputHPulseWidth", "136"},
        {"InputHBackPorch", "160"},
        {"InputLineTime", "20.677"},
        {"InputVActive", "768"},
        {"InputVTotal", "806"},
        {"InputVPulseWidth", "6"},
        {"InputVBackPorchOdd", "29"},
        {"OutputHActive", "1280"},
        {"OutputHTotal", "1688"},
        {"OutputHPulseWidth", "112"},
        {"OutputHBackPorch", "248"},
        {"OutputVActive", "1024"},
        {"OutputVTotal", "1066"},
        {"OutputVPulseWidth", "3"},
        {"OutputVBackPorch", "38"},
        {"OutputDCSEnabled", "1"},
        {"SyncSource", "CLOCK"},
        {"OutputPixelClock", "108"},
        {"OutputVideoType", "LVDS"},
        {"OutputLVDSMapping", "2"},
        {"ScaledAOIHSize", "1280"},
        {"ScaledAOIVSize", "1024"},
        {"AOIHSize", "1024"},
        {"AOIVSize", "768"},
        {"VideoLostDelay", "30"},
        {"ContrastControl", "DIGITAL"},
        {"ContrastTable", "1"},
        {"ContrastDefaultUsed", "1"},
        {"ContrastDefaultValue", "20"},
        {"BrightnessControl", "DIGITAL"},
        {"BrightnessDefaultUsed", "1"},
        {"BrightnessDefaultValue", "50"},
        {"OSDEnabled", "1"},
    };
    for (const auto& [name, value] : values)
        m.Let(name, value);
    for (int k = 0; k < 3; ++k) {
        m.OSD1Message(k, "Panel warming up");
        m.OSD2Message(k, "No video signal");
        m.OSD3Message(k, "Backlight fault");
    }
    const char* sequences[] = {"PanelPowerUp", "PanelPowerDown", "BacklightPowerUp", "BacklightPowerDown"};
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < (s == 0 ? 12 : 11); ++i) {
            m.Let(std::string(sequences[s]) + "SeqAction", i % 2 ? "DELAY" : "UUTPOWER", i);
            m.Let(std::string(sequences[s]) + "SeqParam", i % 2 ? "250" : "ON", i);
        }
    GenerateCommands(0, m, false);
    std::vector<std::string> lines;
    for (const auto& l : CommandLines()[0])
        if (!l.empty() && l.rfind("//", 0) != 0)
            lines.push_back(l);
    return lines;
}

struct Board {
    explicit Board(int baud) : sim(zr4sim::Options{zr4sim::Firmware{6, 13}, baud, {}}) {
        sim.Start();
        Ports().SetOverride(kPort, QString::fromStdString(sim.DevicePath()));
        slot = CommSlots().FindFreeComm();
        MSComm(slot).SetCommPort(kPort);
        MSComm(slot).Open();
    }
    ~Board() { CommSlots().ReleaseComm(static_cast<std::int16_t>(slot)); }
    std::uint64_t Bytes() const { return sim.BytesIn() + sim.BytesOut(); }
    zr4sim::Simulator sim;
    int slot = -1;
};

bool ApplySequence(BoardExchange& ex, const std::vector<std::string>& lines) {
    std::string reply;
    if (!ex.ReadMixer("ZR4 EXT", reply, kDirectMs, BoardExchange::Pending::Discard))
        return false;
    for (const auto& line : lines)
        if (!ex.SendCommand(line, reply) || IsUnexpected(reply))
            return false;
    return ex.SendCommand("ZR4 Apply", reply) && ex.SendCommand("ZR4 Status?", reply);
}

// The longest stretch in which the windows could not repaint: the time between two passes of
// window events, seen by a timer that would fire every 5 ms. Only the time while the board takes
// the download's bytes counts: the fixed pauses of the command before and after the transfer
// are not part of the wait.
class EventGapMeter {
  public:
    explicit EventGapMeter(std::function<bool()> counts) : counts_(std::move(counts)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double t = Now();
            const bool counts = counts_();
            if (counts && lastCounted_)
                longest_ = std::max(longest_, t - last_);
            last_ = t;
            lastCounted_ = counts;
        });
    }
    void Start() {
        last_ = Now();
        longest_ = 0;
        lastCounted_ = false;
        timer_.start();
    }
    double StopMs() {
        timer_.stop();
        return longest_ * 1000.0;
    }

  private:
    std::function<bool()> counts_;
    QTimer timer_;
    bool lastCounted_ = false;
    double last_ = 0;
    double longest_ = 0;
};

// A main window with a connection window connected to a simulated board.
struct Desk {
    Desk(zr4sim::Options options, ScriptedDialogs& dialogs) : sim(std::move(options)) {
        sim.Start();
        Ports().SetOverride(kPort, QString::fromStdString(sim.DevicePath()));
        main = std::make_unique<mdiZR4Setup>();
        main->show();
        window = main->OpenConnectionWindow(true, "ZR4Config1.txt");
        window->PortList1->Port(kPort);
        dialogs.Answer(MsgAnswer::No); // do not load the board's settings
        window->cwbComm->click();
        QApplication::processEvents();
    }
    ~Desk() {
        window->UnsavedData = false;
        main.reset();
    }
    std::uint64_t Bytes() const { return sim.BytesIn() + sim.BytesOut(); }
    zr4sim::Simulator sim;
    std::unique_ptr<mdiZR4Setup> main;
    frmZR4ModuleWizard* window = nullptr;
};

struct Figure {
    double wall = 0, wire = 0, cpu = 0, gapMs = 0;
    bool ok = false;
};

// Runs a menu command on a desk and measures it; its boxes must have their answers queued.
template <class F>
Figure Measure(Desk& desk, ScriptedDialogs& dialogs, const QString& expected, F&& command) {
    EventGapMeter gaps([&desk] { return desk.sim.downloads().Active() != zr4sim::Downloads::Kind::None; });
    const std::uint64_t bytes0 = desk.Bytes();
    gaps.Start();
    const double cpu0 = ThreadCpuSeconds(), wall0 = Now();
    command();
    Figure f;
    f.wall = Now() - wall0;
    f.cpu = ThreadCpuSeconds() - cpu0;
    f.gapMs = gaps.StopMs();
    f.wire = static_cast<double>(desk.Bytes() - bytes0) * 10.0 / kBaud;
    f.ok = dialogs.Messages().size() == 1 && dialogs.Messages()[0].startsWith(expected);
    if (!f.ok)
        std::fprintf(stderr, "the command ended with: %s\n", qPrintable(dialogs.Messages().join(" | ")));
    return f;
}

// The font download's byte loop as the board sees it: the time and the CPU time of the thread
// that sends (the main thread) at each acknowledgement the board writes, so that the program
// and the bare client are measured alike, without the announcement, the pauses and the windows.
class AckMeter {
  public:
    AckMeter() { pthread_getcpuclockid(pthread_self(), &sender_); }
    void Attach(zr4sim::Simulator& sim) {
        sim.OnTranscript([this](const zr4sim::TranscriptEntry& e) {
            if (e.dir != zr4sim::TranscriptEntry::Dir::Out || e.bytes != "a")
                return;
            timespec ts{};
            clock_gettime(sender_, &ts);
            const double cpu = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
            const double t = Now();
            std::lock_guard lock(mutex_);
            if (acks_++ == 0) {
                firstAt_ = t;
                firstCpu_ = cpu;
            }
            lastAt_ = t;
            lastCpu_ = cpu;
        });
    }
    // Per byte, between the first acknowledgement and the last.
    double SecondsPerByte() const {
        std::lock_guard lock(mutex_);
        return acks_ > 1 ? (lastAt_ - firstAt_) / static_cast<double>(acks_ - 1) : 0.0;
    }
    double CpuPerByte() const {
        std::lock_guard lock(mutex_);
        return acks_ > 1 ? (lastCpu_ - firstCpu_) / static_cast<double>(acks_ - 1) : 0.0;
    }
    long Acks() const {
        std::lock_guard lock(mutex_);
        return acks_;
    }

  private:
    clockid_t sender_{};
    mutable std::mutex mutex_;
    long acks_ = 0;
    double firstAt_ = 0, lastAt_ = 0, firstCpu_ = 0, lastCpu_ = 0;
};

// The floor of the font download: the least a sender can do on this line, one byte written and
// a blocking read of its answer, with none of the program's layers. False when the board did
// not answer every byte.
bool BareClientFontDownload(AckMeter& meter) {
    zr4sim::Simulator sim(zr4sim::Options{zr4sim::Firmware{6, 13}, kBaud, {}});
    sim.Start();
    const int fd = ::open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetspeed(&t, B115200);
    ::tcsetattr(fd, TCSANOW, &t);
    const auto writeAll = [fd](const std::string& bytes) {
        return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    };
    const std::vector<std::uint8_t> bytes = FontTableBytes();
    bool ok = writeAll("EEBLAST WRITE FONT " + std::to_string(bytes.size()) + "\r");
    // The echo and the reply's end.
    char c = 0;
    while (ok && c != '\x11')
        ok = ::read(fd, &c, 1) == 1;
    meter.Attach(sim);
    for (std::size_t i = 0; ok && i < bytes.size(); ++i) {
        ok = ::write(fd, &bytes[i], 1) == 1 && ::read(fd, &c, 1) == 1 && c == 'a';
    }
    sim.OnTranscript(nullptr);
    ::close(fd);
    return ok && meter.Acks() == static_cast<long>(bytes.size());
}

// The font download's per-byte turnaround through an adapter of the given latency: 100 bytes
// sent one by one, each after the board's acknowledgement of the one before.
double FontSecondsWithLatency(int latencyMs) {
    zr4sim::Options options{zr4sim::Firmware{6, 13}, kBaud, {}};
    options.latencyMs = latencyMs;
    zr4sim::Simulator sim(options);
    sim.Start();
    Ports().SetOverride(kPort, QString::fromStdString(sim.DevicePath()));
    const int slot = CommSlots().FindFreeComm();
    SerialLine& line = MSComm(slot);
    line.SetCommPort(kPort);
    line.Open();
    line.Output("EEBLAST WRITE FONT 4608\r");
    std::string reply;
    while (reply.find('\x11') == std::string::npos && line.WaitForData(2000))
        reply += line.Input();
    DownloadProgress progress(nullptr);
    constexpr int kBytes = 100;
    const double wall0 = Now();
    for (int i = 0; i < kBytes; ++i) {
        line.Output(std::string(1, 'F'));
        if (!AwaitAcknowledgement(line, 'a', 1000, progress))
            break;
    }
    const double perByte = (Now() - wall0) / kBytes;
    CommSlots().ReleaseComm(static_cast<std::int16_t>(slot));
    return perByte * 4608;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    double seconds = 2.0;
    int fpgaKib = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(0.1, std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--fpga-kib"))
            fpgaKib = std::max(1, std::atoi(argv[i + 1]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Each board is opened through a link of this run: the serial port's lock file is named after
    // that path, never after a /dev/pts number another process may still hold the lock of.
    zr4sim::Simulator::LinkEveryLineIn(QFile::encodeName(dir.path()).toStdString());
    SettingsStore settings(dir.filePath("settings.ini"));
    SetSettings(&settings);
    ScriptedDialogs dialogs;
    dialogs.onUnexpected = [](const QString& what) {
        std::fprintf(stderr, "unexpected %s\n", qPrintable(what));
    };
    SetDialogs(&dialogs);

    const std::vector<std::string> lines = FullChannel();
    std::printf("Apply sequence: ZR4 EXT, %zu configuration lines, ZR4 Apply, ZR4 Status?\n", lines.size());

    {
        Board board(kBaud);
        BoardExchange ex(board.slot);
        const std::uint64_t bytes0 = board.Bytes();
        const double cpu0 = ThreadCpuSeconds(), wall0 = Now();
        for (int r = 0; r < rounds; ++r)
            if (!ApplySequence(ex, lines)) {
                std::fprintf(stderr, "the Apply sequence failed\n");
                return 1;
            }
        const double wall = Now() - wall0, cpu = ThreadCpuSeconds() - cpu0;
        const double wire = static_cast<double>(board.Bytes() - bytes0) * 10.0 / kBaud;
        std::printf("paced at %d baud, %d rounds: %llu bytes, wire %.3f s, wall %.3f s\n", kBaud, rounds,
                    static_cast<unsigned long long>(board.Bytes() - bytes0), wire, wall);
        std::printf("wall / wire time:           %.3f   (target <= 1.10)\n", wall / wire);
        std::printf("program CPU share of wall:  %.2f %% (target <= 5 %%)\n", 100.0 * cpu / wall);
    }
    {
        // The font download: every byte answered by one byte before the next may go.
        AckMeter floor;
        if (!BareClientFontDownload(floor)) {
            std::fprintf(stderr, "the bare client's font download failed\n");
            return 1;
        }
        AckMeter loop;
        Desk desk(zr4sim::Options{zr4sim::Firmware{6, 13}, kBaud, {}}, dialogs);
        loop.Attach(desk.sim);
        dialogs.Clear();
        dialogs.Answer(MsgAnswer::OK);
        const Figure f = Measure(desk, dialogs, "Font load successful!", [] { mnuFontDownload_Click(); });
        desk.sim.OnTranscript(nullptr);
        if (!f.ok)
            return 1;
        // The line's limit for the bytes that went (each font byte and its answer, the
        // announcement and its echo), and the 100 ms the command waits before reopening the port.
        const double limit = f.wire + 0.1;
        std::printf("font download, 4608 bytes: wire limit %.3f s, wall %.3f s\n", limit, f.wall);
        std::printf("font: wire limit / wall:    %.3f\n", limit / f.wall);
        std::printf("font: loop per byte:        %.1f us, bare client %.1f us, wire %.1f us\n",
                    loop.SecondsPerByte() * 1e6, floor.SecondsPerByte() * 1e6, 2 * 10.0 / kBaud * 1e6);
        std::printf("font: loop / bare client:   %.3f   (target <= 1.10)\n",
                    loop.SecondsPerByte() / floor.SecondsPerByte());
        std::printf("font: CPU per byte:         %.1f us, bare client %.1f us\n", loop.CpuPerByte() * 1e6,
                    floor.CpuPerByte() * 1e6);
        std::printf("font: program CPU share:    %.2f %% (target <= 5 %%)\n", 100.0 * f.cpu / f.wall);
        std::printf("font: longest repaint gap:  %.0f ms (target <= 100 ms)\n", f.gapMs);
    }
    {
        // The FPGA download with the handshake every 128 bytes (firmware above 6.24).
        Desk desk(zr4sim::Options{zr4sim::Firmware{6, 30}, kBaud, {}}, dialogs);
        desk.sim.downloads().SetFpgaVersionAfter("4", "2");
        std::vector<char> image(static_cast<std::size_t>(fpgaKib) * 1024);
        std::uint32_t x = 12345;
        for (char& c : image) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>((x >> 16) & 0x7F); // never 0xFF: nothing is cut from the end
        }
        const QString path = dir.filePath("image.rpd");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(image.data(), static_cast<qint64>(image.size())) != static_cast<qint64>(image.size()))
            return 1;
        file.close();
        ProgramState().FPGADownloadSpeed = 15;
        dialogs.Clear();
        dialogs.AnswerOpen(path).Answer(MsgAnswer::OK);
        const Figure f = Measure(desk, dialogs, "FPGA updated.", [] { mnuFPGA_Click(); });
        if (!f.ok)
            return 1;
        // The command's own pauses: 100 ms before the port is reopened, a second before the
        // status is read.
        const double limit = f.wire + 1.1;
        std::printf("FPGA download, %d KiB with handshakes: wire + pauses %.3f s, wall %.3f s\n", fpgaKib,
                    limit, f.wall);
        std::printf("FPGA: (wire + pauses) / wall: %.3f (target >= 0.90)\n", limit / f.wall);
        std::printf("FPGA: program CPU share:    %.2f %% (target <= 5 %%)\n", 100.0 * f.cpu / f.wall);
        std::printf("FPGA: longest repaint gap:  %.0f ms (target <= 100 ms)\n", f.gapMs);
    }
    {
        // What the adapter's latency timer makes of a protocol that turns the line round for
        // every byte.
        const double limit = 4608.0 * 2 * 10 / kBaud;
        for (int latency : {16, 1}) {
            const double t = FontSecondsWithLatency(latency);
            std::printf("font download through a %2d ms adapter: about %.1f s (wire limit / wall %.3f)\n",
                        latency, t, limit / t);
        }
    }
    {
        Board board(0);
        BoardExchange ex(board.slot);
        std::string reply;
        long n = 0;
        const double wall0 = Now();
        while (Now() - wall0 < seconds) {
            if (!ex.SendCommand("ZR4 VLST?", reply)) {
                std::fprintf(stderr, "an unpaced exchange failed\n");
                return 1;
            }
            ++n;
        }
        std::printf("round trips per second, unpaced: %.0f\n", static_cast<double>(n) / (Now() - wall0));
    }
    SetDialogs(nullptr);
    SetSettings(nullptr);
    return 0;
}
