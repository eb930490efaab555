// zr4sim: a simulated ZR4 board on a pseudo-terminal.
//
//   zr4sim [--firmware 6.13] [--baud 115200] [--latency MS] [--slow MS] [--lenient]
//          [--byte-timeout MS] [--power-on-table N] [--fault KIND[:MATCH[:DELAY[:TEXT]]]]...
//          [--link PATH] [--quiet]
//
// Prints the device path on the first line of its output, then serves the line until it
// is interrupted. The transcript of the conversation goes to the error output.

#include "Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <vector>

namespace {

// Prints the option summary to the error output. It is called for an unknown argument, for
// "--help" or "-h", and when an option's value is missing.
void Usage() {
    std::fprintf(
        stderr,
        "usage: zr4sim [options]\n"
        "  --firmware MAJOR.MINOR  firmware version the board reports (default 6.13; e.g. 3.5, 5.2)\n"
        "  --baud RATE             pace both directions like a line at this rate, 10 bits a byte\n"
        "                          (default: unpaced)\n"
        "  --latency MS            a USB adapter's latency timer: what the board sends reaches\n"
        "                          the program MS later, in one piece per turnaround\n"
        "  --slow MS               a slow board: every reply begins MS after its line\n"
        "  --lenient               take lines ended by CR or LF alone (default: a command line\n"
        "                          without CR LF is answered with an error)\n"
        "  --byte-timeout MS       give up a download that sends nothing for MS (default 2000)\n"
        "  --power-on-table N      come back from a power cycle on table N (0..7; default: the\n"
        "                          table the board was on)\n"
        "  --fault KIND[:MATCH[:DELAY[:TEXT]]]\n"
        "                          misbehave once, on the next line holding MATCH (any line when\n"
        "                          empty); DELAY in ms (default 50); may be given several times.\n"
        "                          KIND: no-reply, never-end, late-reply, late-echo, error-reply\n"
        "                          (the line is refused; TEXT: the refusal's words, default ERROR),\n"
        "                          garbage, dc1-mid-piece, dc1-alone, dc3-end, split-reply (TEXT:\n"
        "                          piece size), close-mid-reply (serves again after DELAY),\n"
        "                          raw-reply (TEXT sent as the whole answer), power-cycle (silent\n"
        "                          for DELAY, then powered up afresh), held-reply (the answer\n"
        "                          goes out when the next line comes in; TEXT: a refusal, the\n"
        "                          line is not carried out and TEXT is its reply),\n"
        "                          text-before-echo (TEXT first, then the answer), misheard\n"
        "                          (the board takes TEXT in place of the line), drop-ack and\n"
        "                          slow-ack\n"
        "                          (on a download; TEXT: the byte index, for the FPGA image\n"
        "                          128, 256, ...; a fault that can never act is refused)\n"
        "                          e.g. --fault slow-ack:EEBLAST:900:100  --fault power-cycle:Apply:3000\n"
        "  --link PATH             also reach the board through a symbolic link at PATH\n"
        "  --quiet                 do not print the transcript\n");
}

// A whole number of milliseconds from 0 to 10 minutes; false for anything else.
bool Milliseconds(const std::string& v, int& out) {
    // Accepts only a whole decimal number: "50ms" stops strtol at 'm', so *end is not NUL and it
    // is refused; "" and "ms" leave end at the start. As with strtol, leading blanks and a '+'
    // sign pass.
    char* end = nullptr;
    const long ms = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || end == v.c_str() || *end != '\0' || ms < 0 || ms > 600000)
        return false;
    // The 0..600000 check above keeps the long within int range before the cast.
    out = static_cast<int>(ms);
    return true;
}

// KIND[:MATCH[:DELAY[:TEXT]]]; TEXT may hold further colons.
bool ParseFault(const std::string& written, zr4sim::Fault& out) {
    // The written fault is split at no more than three colons, and everything after the third goes
    // into TEXT whole. "raw-reply::0:a:b" gives {"raw-reply", "", "0", "a:b"}.
    // "slow-ack:EEBLAST:900:100" gives match EEBLAST, delay 900 and byte index "100".
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (parts.size() < 3) {
        const auto colon = written.find(':', p);
        if (colon == std::string::npos)
            break;
        parts.push_back(written.substr(p, colon - p));
        p = colon + 1;
    }
    // Always adds the last piece, so parts[0] exists even when there is no colon. For example
    // "no-reply" alone gives a single part.
    parts.push_back(written.substr(p));
    // An unknown KIND name makes the whole fault unreadable.
    if (!zr4sim::ParseFaultName(parts[0], out.kind))
        return false;
    out.match = parts.size() > 1 ? parts[1] : "";
    // An empty DELAY ("late-echo:ZR4::x") keeps the delayMs the caller's Fault already had, which
    // is 50 for a default-made Fault. A DELAY that is written down must pass Milliseconds.
    if (parts.size() > 2 && !parts[2].empty() && !Milliseconds(parts[2], out.delayMs))
        return false;
    out.text = parts.size() > 3 ? parts[3] : "";
    return true;
}

// Makes transcript bytes readable on one line. CR, LF, DC1 and DC3 get names, and any other
// control or non-ASCII byte becomes two hex digits, so 0x1B prints as "<1B>". Iterating as
// unsigned char keeps bytes at or above 0x80 from going negative, so they reach the hex branch and
// print as two digits.
std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>";
        else if (c == 0x11)
            out += "<DC1>";
        else if (c == 0x13)
            out += "<DC3>";
        else if (c < 0x20 || c >= 0x7f) {
            // "<", two hex digits, ">" and the terminating NUL need five bytes, which fits in
            // eight.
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
    std::vector<zr4sim::Fault> faults;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the option's value by advancing i, so the main loop skips it. An option given last
        // with no value prints the usage and ends with status 2.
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
            // The end check refuses empty, partly numeric and trailing-text values, and the bounds
            // keep the value inside int. A rate of 0 means unpaced, as in Options.
            if (end == v.c_str() || *end != '\0' || baud < 0 || baud > 10000000) {
                std::fprintf(stderr, "zr4sim: the baud rate is a whole number\n");
                return 2;
            }
            options.baud = static_cast<int>(baud);
        } else if (a == "--latency" || a == "--slow" || a == "--byte-timeout") {
            int ms = 0;
            if (!Milliseconds(value(), ms)) {
                std::fprintf(stderr, "zr4sim: %s takes a whole number of milliseconds up to 600000\n",
                             a.c_str());
                return 2;
            }
            (a == "--latency" ? options.latencyMs
             : a == "--slow"  ? options.lineDelayMs
                              : options.byteModeTimeoutMs) = ms;
        } else if (a == "--power-on-table") {
            const std::string v = value();
            // Exactly one character from '0' to '7' is accepted, so "07", "-1" and "8" are all
            // refused.
            if (v.size() != 1 || v[0] < '0' || v[0] > '7') {
                std::fprintf(stderr, "zr4sim: the power-on table is a number from 0 to 7\n");
                return 2;
            }
            options.powerOnTable = v[0] - '0';
        } else if (a == "--lenient") {
            options.strict = false;
        } else if (a == "--fault") {
            zr4sim::Fault fault;
            const std::string written = value();
            if (!ParseFault(written, fault)) {
                std::fprintf(stderr, "zr4sim: cannot read the fault \"%s\" (see --help for the kinds)\n",
                             written.c_str());
                return 2;
            }
            faults.push_back(fault);
        } else if (a == "--link") {
            options.linkPath = value();
        } else if (a == "--quiet") {
            quiet = true;
        } else {
            Usage();
            // Any argument not matched above, including a bare word, prints the usage. Only
            // "--help" and "-h" end with status 0.
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }

    // A fault that can never act would leave a transcript that says it ran.
    for (const auto& f : faults)
        if (const std::string why = zr4sim::WhyFaultCannotAct(f, options.firmware); !why.empty()) {
            std::fprintf(stderr, "zr4sim: the fault %s aimed at \"%s\" can never act: %s\n",
                         zr4sim::FaultName(f.kind), f.match.c_str(), why.c_str());
            return 2;
        }

    // The signals are taken by sigwait below, in no other thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    zr4sim::Simulator sim(options);
    // Faults are injected before Start, so they are already waiting when the program writes its
    // first line.
    for (const auto& f : faults)
        sim.InjectFault(f);
    if (!quiet)
        sim.OnTranscript([](const zr4sim::TranscriptEntry& e) {
            const char* dir = e.dir == zr4sim::TranscriptEntry::Dir::In    ? "<< "
                              : e.dir == zr4sim::TranscriptEntry::Dir::Out ? ">> "
                                                                           : "-- ";
            std::fprintf(stderr, "%s%s\n", dir, Printable(e.bytes).c_str());
        });
    try {
        // On failure Start throws, and the message goes to the error output with exit status 1,
        // before any device path is printed.
        sim.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zr4sim: %s\n", e.what());
        return 1;
    }
    // The device path is the only standard-output line. It is flushed at once so a parent reading
    // through a pipe, where stdout is fully buffered, gets it immediately.
    std::printf("%s\n", sim.DevicePath().c_str());
    std::fflush(stdout);
    // The start-up summary on the error output repeats the pacing, latency, slowness, line-end
    // mode and the number of faults waiting.
    std::string how = options.baud > 0 ? "paced at " + std::to_string(options.baud) + " baud" : "unpaced";
    if (options.latencyMs > 0)
        how += ", adapter latency " + std::to_string(options.latencyMs) + " ms";
    if (options.lineDelayMs > 0)
        how += ", " + std::to_string(options.lineDelayMs) + " ms slow on every line";
    how += options.strict ? ", strict line ends" : ", lenient line ends";
    if (!faults.empty())
        how += ", " + std::to_string(faults.size()) + " fault(s) waiting";
    std::fprintf(stderr, "zr4sim: firmware %s, %s, serving %s until interrupted\n",
                 options.firmware.Text().c_str(), how.c_str(), sim.DevicePath().c_str());
    int sig = 0;
    // Blocks until one of the three blocked signals arrives, then stops the board and exits with
    // status 0 whichever signal it was.
    sigwait(&signals, &sig);
    sim.Stop();
    return 0;
}
