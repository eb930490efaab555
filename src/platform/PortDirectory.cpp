/*
 * Maps port numbers from 1 to kMaxNumber to serial device paths and back. A number resolves first
 * from overrides given on the command line or in the environment, then from numbers handed out for
 * this run only, then from the PortDevice settings entries, and last to the /dev/ttyS device one
 * below it. NumberFor gives a new path the first free number, in the settings when it is to be
 * kept, else in thisRun_ until Opened moves it there. Ports() returns the directory the program
 * uses, which SetPorts can replace.
 */
#include "platform/PortDirectory.h"

#include "base/VbCompat.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace zr4 {

namespace {

QString StoredName(int number) {
    return QStringLiteral("PortDevice%1").arg(number);
}

QStringList QtSerialDevices() {
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}

QString Clean(const QString& path) {
    return QDir::cleanPath(path);
}

} // namespace

PortDirectory::PortDirectory(std::function<QStringList()> enumerate)
    : enumerate_(enumerate ? std::move(enumerate) : std::function<QStringList()>(QtSerialDevices)) {}

int PortDirectory::TtySNumber(const QString& path) {
    // Only ttyS followed by one to three digits, directly in /dev, counts: /dev/ttyS0 is port 1
    // and /dev/ttyS2 port 3. A result above kMaxNumber, or any other path, gives 0.
    static const QRegularExpression re(QStringLiteral("^ttyS([0-9]{1,3})$"));
    const auto m = re.match(QFileInfo(path).fileName());
    if (!m.hasMatch() || QFileInfo(path).path() != QStringLiteral("/dev"))
        return 0;
    const int n = m.captured(1).toInt() + 1;
    return n <= kMaxNumber ? n : 0;
}

std::optional<int> PortDirectory::StoredNumberOf(const QString& path) const {
    // Lowest number first, so if several entries hold the path the smallest wins.
    for (int n = 1; n <= kMaxNumber; ++n)
        if (Settings().Contains(StoredName(n)) && Settings().GetString(StoredName(n)) == path)
            return n;
    return std::nullopt;
}

QString PortDirectory::DeviceFor(int number) const {
    if (number < 1 || number > kMaxNumber)
        return {};
    if (auto it = overrides_.find(number); it != overrides_.end())
        return it->second;
    if (auto it = thisRun_.find(number); it != thisRun_.end())
        return it->second;
    const QString stored = Settings().GetString(StoredName(number));
    if (!stored.isEmpty())
        return stored;
    // Port 3 with no mapping falls back to /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

bool PortDirectory::NumberTaken(int number, const QStringList& present) const {
    if (overrides_.count(number) || thisRun_.count(number) || Settings().Contains(StoredName(number)))
        return true;
    // A serial port of the machine keeps its fixed number even before anyone opened it.
    return std::any_of(present.begin(), present.end(),
                       [&](const QString& p) { return TtySNumber(p) == number; });
}

int PortDirectory::NumberFor(const QString& rawPath, bool keep) {
    // Relative or empty paths get 0, which no valid port uses.
    if (rawPath.isEmpty() || !QDir::isAbsolutePath(rawPath))
        return 0;
    // Cleaning makes /dev//ttyUSB0 and /dev/ttyUSB0 one path for every comparison below.
    const QString path = Clean(rawPath);
    for (const auto& [n, p] : overrides_)
        if (p == path)
            return n;
    for (const auto& [n, p] : thisRun_)
        if (p == path) {
            // A path looked up to be kept turns its this-run number into a stored one.
            if (keep)
                Opened(n);
            return n;
        }
    if (auto stored = StoredNumberOf(path))
        return *stored;
    // A ttyS path gets its fixed number without any record, since DeviceFor falls back to that
    // device anyway.
    if (int n = TtySNumber(path))
        return n;
    const QStringList present = enumerate_();
    for (int n = 1; n <= kMaxNumber; ++n) {
        // A new path takes the lowest number that nothing maps and no present ttyS device owns; 0
        // when all are taken.
        if (NumberTaken(n, present))
            continue;
        if (keep) {
            Settings().SetString(StoredName(n), path);
            Settings().Sync();
        } else {
            thisRun_[n] = path;
        }
        return n;
    }
    return 0;
}

void PortDirectory::Opened(int number) {
    const auto it = thisRun_.find(number);
    if (it == thisRun_.end())
        return;
    Settings().SetString(StoredName(number), it->second);
    Settings().Sync();
    thisRun_.erase(it);
}

std::vector<PortDirectory::Entry> PortDirectory::List() {
    std::map<int, Entry> byNumber;
    for (const QString& raw : enumerate_()) {
        const QString path = Clean(raw);
        // Listing may hand present devices this-run numbers. A device is listed only where its
        // number resolves back to it, so a ttyS device whose number an override points elsewhere
        // is left out.
        if (int n = NumberFor(path); n > 0 && DeviceFor(n) == path)
            byNumber[n] = {n, path, QFileInfo(path).fileName()};
    }
    for (int n = 1; n <= kMaxNumber; ++n) {
        if (byNumber.count(n))
            continue;
        // Mapped numbers whose device the enumerator does not report are still listed when the
        // path exists.
        const bool mapped = overrides_.count(n) || thisRun_.count(n) || Settings().Contains(StoredName(n));
        if (!mapped)
            continue;
        const QString path = DeviceFor(n);
        if (QFileInfo::exists(path))
            byNumber[n] = {n, path, QFileInfo(path).fileName()};
    }
    std::vector<Entry> out;
    // The map keeps the result ordered by port number.
    for (auto& [n, e] : byNumber)
        out.push_back(std::move(e));
    return out;
}

bool PortDirectory::SetOverride(int number, const QString& path) {
    if (number < 1 || number > kMaxNumber || path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // A later override for the same number replaces the earlier one.
    overrides_[number] = Clean(path);
    return true;
}

QStringList PortDirectory::ApplyOverrides(const QStringList& arguments,
                                          const QProcessEnvironment& environment) {
    QStringList problems;
    auto take = [&](const QString& mapping, const QString& origin) {
        const int eq = mapping.indexOf('=');
        bool ok = false;
        // The text before the first = must be a whole number: 3=/dev/ttyUSB0 passes, while =/dev/x
        // and /dev/x are refused with a message.
        const int number = eq > 0 ? mapping.left(eq).toInt(&ok) : 0;
        if (!ok || !SetOverride(number, mapping.mid(eq + 1)))
            problems << QStringLiteral(
                            "%1: expected a port number 1..%2, \"=\" and an absolute device path, not \"%3\"")
                            .arg(origin)
                            .arg(kMaxNumber)
                            .arg(mapping);
    };
    static const QRegularExpression envName(QStringLiteral("^ZR4_PORT_([0-9]+)$"));
    for (const QString& key : environment.keys()) {
        const auto m = envName.match(key);
        if (m.hasMatch())
            take(m.captured(1) + '=' + environment.value(key), key);
    }
    // The command line comes last so that it wins over the environment.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Arguments start after the program name; --port takes its mapping from the next argument,
        // --port=N=PATH from the same one, and other arguments are ignored.
        if (a == QLatin1String("--port")) {
            if (i + 1 < arguments.size())
                take(arguments[++i], a);
            else
                problems << QStringLiteral("--port: expected N=PATH after it");
        } else if (a.startsWith(QLatin1String("--port="))) {
            take(a.mid(7), QStringLiteral("--port"));
        }
    }
    return problems;
}

namespace {
PortDirectory* g_ports = nullptr;
} // namespace

PortDirectory& Ports() {
    // A directory set through SetPorts wins; otherwise one default directory is built on first
    // use.
    if (g_ports)
        return *g_ports;
    static PortDirectory program;
    return program;
}

void SetPorts(PortDirectory* directory) {
    // Only the pointer is kept; a null pointer brings back the default directory.
    g_ports = directory;
}

std::optional<int> PortNumberFromConnection(std::string_view text) {
    if (!IsNumeric(text))
        return std::nullopt;
    const double v = CDbl(text);
    // Values below 0 or above 255 give no port, as does text that IsNumeric refuses.
    if (v != Int(v) || v < 0 || v > 255)
        return std::nullopt;
    return static_cast<int>(v);
}

} // namespace zr4
