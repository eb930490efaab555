#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace zr4 {

// Port numbers on Linux. Files, projects and settings keep a COM port number; this directory
// turns it into a device and back, the same way in every run:
//   - /dev/ttyS<k> is number k + 1;
//   - any other device (USB adapters, a path the user types such as the simulated board's
//     pseudo-terminal) gets the lowest free number the first time it is seen, and the
//     mapping is kept in the settings ("PortDevice<N>"); a typed path only once its device
//     has opened, so that a mistyped path does not take a number for good;
//   - for one run, "--port N=PATH" on the command line or ZR4_PORT_<N>=PATH in the
//     environment maps a number to a path, ahead of everything else.
class PortDirectory {
  public:
    static constexpr int kMaxNumber = 254; // 255 stands for a USB connection in the files

    struct Entry {
        int number = 0;
        QString path;
        QString description;
    };

    // enumerate lists the machine's serial devices; by default the ones Qt knows under /dev.
    // It is asked again at every List(), so devices plugged in or out later show up there.
    explicit PortDirectory(std::function<QStringList()> enumerate = {});

    // The device of a number: the one-run mapping, the stored mapping, then /dev/ttyS<n-1>.
    // Empty when the number has no device.
    QString DeviceFor(int number) const;
    // The number of a device path, given the first time it is seen; 0 when the path is not
    // an absolute path or no number is free. With keep false (a path the user typed) a new
    // number holds for this run only, until Opened() says that its device opened.
    int NumberFor(const QString& path, bool keep = true);
    // The device of this number opened: a number given for this run only is kept from now on.
    void Opened(int number);

    // The machine's serial devices and every mapped device that exists, by number.
    std::vector<Entry> List();

    // One-run mappings. Returns false for a number outside 1..254 or a path that is not absolute.
    bool SetOverride(int number, const QString& path);
    void ClearOverrides() { overrides_.clear(); }
    // Reads "--port N=PATH" / "--port=N=PATH" options and ZR4_PORT_<N> variables; returns
    // a text for each one that could not be used.
    QStringList ApplyOverrides(const QStringList& arguments, const QProcessEnvironment& environment);

  private:
    static int TtySNumber(const QString& path); // k + 1 for .../ttyS<k>, else 0
    std::optional<int> StoredNumberOf(const QString& path) const;
    bool NumberTaken(int number, const QStringList& present) const;

    std::function<QStringList()> enumerate_;
    std::map<int, QString> overrides_;
    std::map<int, QString> thisRun_; // typed paths whose device has not opened yet
};

// The directory the program uses; tests may replace it.
PortDirectory& Ports();
void SetPorts(PortDirectory* directory); // nullptr restores the program's own

// A connection value from a configuration or project file as a port number: a whole number
// 0..255 (0 = no port); anything else is no port.
std::optional<int> PortNumberFromConnection(std::string_view text);

} // namespace zr4
