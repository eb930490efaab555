// How the board exchange spends time and CPU.
//
// Sends a full channel's Apply sequence (the largest configuration: 76 generated lines) to
// the simulated board, paced like a real line at 115200 baud, through the real serial layer
// and the real exchange, and prints:
//   - the wall time as a ratio of the pure wire time of the bytes exchanged (target <= 1.10);
//   - the program's CPU time as a share of the wall time (target <= 5 %);
//   - round trips per second with the board unpaced.
//
//   exchange_bench [--rounds N] [--seconds S]

#include "Simulator.h"
#include "engine/CommSlots.h"
#include "engine/GenerateCommands.h"
#include "engine/NumericHelpers.h"
#include "model/clsQYModuleProperties.h"
#include "platform/BoardExchange.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SerialPorts.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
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
        {"InputHActive", "1024"},       {"InputHTotal", "1344"},      {"InputHPulseWidth", "136"},
        {"InputHBackPorch", "160"},     {"InputLineTime", "20.677"},  {"InputVActive", "768"},
        {"InputVTotal", "806"},         {"InputVPulseWidth", "6"},    {"InputVBackPorchOdd", "29"},
        {"OutputHActive", "1280"},      {"OutputHTotal", "1688"},     {"OutputHPulseWidth", "112"},
        {"OutputHBackPorch", "248"},    {"OutputVActive", "1024"},    {"OutputVTotal", "1066"},
        {"OutputVPulseWidth", "3"},     {"OutputVBackPorch", "38"},   {"OutputDCSEnabled", "1"},
        {"SyncSource", "CLOCK"},        {"OutputPixelClock", "108"},  {"OutputVideoType", "LVDS"},
        {"OutputLVDSMapping", "2"},     {"ScaledAOIHSize", "1280"},   {"ScaledAOIVSize", "1024"},
        {"AOIHSize", "1024"},           {"AOIVSize", "768"},          {"VideoLostDelay", "30"},
        {"ContrastControl", "DIGITAL"}, {"ContrastTable", "1"},       {"ContrastDefaultUsed", "1"},
        {"ContrastDefaultValue", "20"}, {"BrightnessControl", "DIGITAL"}, {"BrightnessDefaultUsed", "1"},
        {"BrightnessDefaultValue", "50"}, {"OSDEnabled", "1"},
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
    ex.DiscardPending();
    ex.WriteLine("ZR4 EXT");
    if (!ex.ReadMixer(reply, BoardExchange::kDirectMs))
        return false;
    for (const auto& line : lines)
        if (!ex.SendCommand(line, reply) || IsUnexpected(reply))
            return false;
    return ex.SendCommand("ZR4 Apply", reply) && ex.SendCommand("ZR4 Status?", reply);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    double seconds = 2.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(0.1, std::atof(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    SetSettings(&settings);
    ScriptedDialogs dialogs;
    dialogs.onUnexpected = [](const QString& what) { std::fprintf(stderr, "unexpected %s\n", qPrintable(what)); };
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
