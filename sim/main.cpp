// zr4sim: a simulated ZR4 board on a pseudo-terminal.
//
//   zr4sim [--firmware 6.13] [--baud 115200] [--link PATH] [--quiet]
//
// Prints the device path on the first line of its output, then serves the line until it
// is interrupted. The transcript of the conversation goes to the error output.

#include "Simulator.h"

#include <csignal>
#include <pthread.h>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: zr4sim [--firmware MAJOR.MINOR] [--baud RATE] [--link PATH] [--quiet]\n"
                 "  --firmware  firmware version the board reports (default 6.13; e.g. 3.5, 5.2)\n"
                 "  --baud      pace the output like a line at this rate, 10 bits a byte (default: unpaced)\n"
                 "  --link      also reach the board through a symbolic link at PATH\n"
                 "  --quiet     do not print the transcript\n");
}

std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>";
        else if (c == 0x11)
            out += "<DC1>";
        else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<%02X>", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    zr4sim::Options options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--firmware") {
            if (!zr4sim::Firmware::Parse(value(), options.firmware)) {
                std::fprintf(stderr, "zr4sim: the firmware is written MAJOR.MINOR, such as 6.13\n");
                return 2;
            }
        } else if (a == "--baud") {
            const std::string v = value();
            char* end = nullptr;
            const long baud = std::strtol(v.c_str(), &end, 10);
            if (end == v.c_str() || *end != '\0' || baud < 0 || baud > 10000000) {
                std::fprintf(stderr, "zr4sim: the baud rate is a whole number\n");
                return 2;
            }
            options.baud = static_cast<int>(baud);
        } else if (a == "--link") {
            options.linkPath = value();
        } else if (a == "--quiet") {
            quiet = true;
        } else {
            Usage();
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }

    // The signals are taken by sigwait below, in no other thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    zr4sim::Simulator sim(options);
    if (!quiet)
        sim.OnTranscript([](const zr4sim::TranscriptEntry& e) {
            const char* dir = e.dir == zr4sim::TranscriptEntry::Dir::In    ? "<< "
                              : e.dir == zr4sim::TranscriptEntry::Dir::Out ? ">> "
                                                                           : "-- ";
            std::fprintf(stderr, "%s%s\n", dir, Printable(e.bytes).c_str());
        });
    try {
        sim.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zr4sim: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", sim.DevicePath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "zr4sim: firmware %s, %s, serving %s until interrupted\n",
                 options.firmware.Text().c_str(),
                 options.baud > 0 ? ("paced at " + std::to_string(options.baud) + " baud").c_str() : "unpaced",
                 sim.DevicePath().c_str());
    int sig = 0;
    sigwait(&signals, &sig);
    sim.Stop();
    return 0;
}
