#include "platform/SerialLine.h"

#include "base/VbCompat.h"
#include "platform/PortDirectory.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <algorithm>
#include <charconv>
#include <grp.h>
#include <linux/serial.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr4 {

namespace {

// Devices this program holds open, so that a second window asking for the same device gets
// the "already open" answer before the system is asked.
std::set<QString>& OpenDevices() {
    // Never destroyed: ports still open at exit close during static destruction and must find it.
    static auto* devices = new std::set<QString>;
    return *devices;
}

std::string Utf8(const QString& s) {
    return s.toStdString();
}

QString DeviceGroup(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_gid == 0)
        return {};
    if (const group* g = ::getgrgid(st.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return {};
}

bool IsCharacterDevice(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The same device reached by another name (a link) is still the same device.
QString DeviceKey(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

bool MayReadWrite(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

} // namespace

bool RequestLowLatency(int fd) {
    serial_struct serial{};
    if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return false;
    if (serial.flags & ASYNC_LOW_LATENCY)
        return true;
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

std::optional<LineSettings> LineSettings::Parse(std::string_view text) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == ',') {
            parts.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(Trim(cur));
    if (parts.size() != 4)
        return std::nullopt;
    auto number = [](const std::string& s, int& out) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    };
    LineSettings ls;
    if (!number(parts[0], ls.baud) || ls.baud <= 0)
        return std::nullopt;
    if (parts[1].size() != 1)
        return std::nullopt;
    ls.parity = static_cast<char>(ToUpper(parts[1])[0] - 'A' + 'a');
    if (std::string_view("neoms").find(ls.parity) == std::string_view::npos)
        return std::nullopt;
    if (!number(parts[2], ls.dataBits) || ls.dataBits < 5 || ls.dataBits > 8)
        return std::nullopt;
    if (!number(parts[3], ls.stopBits) || (ls.stopBits != 1 && ls.stopBits != 2))
        return std::nullopt;
    return ls;
}

std::string LineSettings::Text() const {
    return std::to_string(baud) + "," + parity + "," + std::to_string(dataBits) + "," +
           std::to_string(stopBits);
}

LineSettings SerialLine::DefaultLineSettings() {
    const QString stored = zr4::Settings().GetString(QStringLiteral("LineSettings"));
    if (auto ls = LineSettings::Parse(stored.toStdString()))
        return *ls;
    return LineSettings{};
}

std::function<void(SerialLine&)>& SerialLine::LostHandler() {
    static std::function<void(SerialLine&)> handler;
    return handler;
}

void SerialLine::SetLostHandler(std::function<void(SerialLine&)> handler) {
    LostHandler() = std::move(handler);
}

SerialLine::SerialLine() : settings_(DefaultLineSettings()) {}

SerialLine::~SerialLine() {
    Close();
}

void SerialLine::SetCommPort(int number) {
    if (PortOpen())
        throw ZrError(8000, "Operation not valid while the port is opened");
    if (number < 0 || number > 255)
        throw ZrError(380, "Invalid property value");
    commPort_ = number;
}

QString SerialLine::DevicePath() const {
    return PortOpen() ? openedPath_ : Ports().DeviceFor(commPort_);
}

bool SerialLine::PortOpen() const {
    return port_ && port_->isOpen();
}

std::string SerialLine::FailureText(OpenFailure why, int number, const QString& device,
                                    const QString& group) {
    const std::string port = "port " + std::to_string(number) + " (" + Utf8(device) + ")";
    switch (why) {
    case OpenFailure::Missing:
        return "The serial device of " + port +
               " does not exist. Check that the board's cable or adapter is plugged in, or choose another port.";
    case OpenFailure::NotSerial:
        return "The device of " + port + " is not a serial device. Choose another port.";
    case OpenFailure::Busy:
        return "The serial device of " + port +
               " is already open in another program or window. Close it there, or choose another port.";
    case OpenFailure::NoPermission: {
        const std::string g = Utf8(group.isEmpty() ? QStringLiteral("dialout") : group);
        return "You do not have permission to open the serial device of " + port + ". Add your user to the " +
               g + " group (for example: sudo usermod -aG " + g + " $USER), then log out and log in again.";
    }
    }
    return {};
}

void SerialLine::Open() {
    if (PortOpen())
        throw ZrError(ErrPortAlreadyOpen, "Port already open");
    talk_ = Conversation{}; // a new connection: nothing is owed on it
    const QString path = QDir::cleanPath(Ports().DeviceFor(commPort_));
    if (commPort_ == 0)
        throw ZrError(ErrPortInvalid, "No serial port is chosen. Choose a port in the list first.");
    if (path.isEmpty())
        throw ZrError(ErrPortInvalid,
                      "Port " + std::to_string(commPort_) + " has no serial device. Choose another port.");
    auto fail = [&](std::int64_t number, OpenFailure why) {
        return ZrError(number, FailureText(why, commPort_, path, DeviceGroup(path)));
    };
    if (OpenDevices().count(DeviceKey(path)))
        throw fail(ErrPortAlreadyOpen, OpenFailure::Busy);
    if (!QFileInfo::exists(path))
        throw fail(ErrPortInvalid, OpenFailure::Missing);
    if (!IsCharacterDevice(path))
        throw fail(ErrPortInvalid, OpenFailure::NotSerial);
    if (!MayReadWrite(path))
        throw fail(ErrPortNoPermission, OpenFailure::NoPermission);

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(path);
    if (!port->open(QIODevice::ReadWrite)) {
        switch (port->error()) {
        case QSerialPort::DeviceNotFoundError:
            throw fail(ErrPortInvalid, OpenFailure::Missing);
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
            // The access check passed, so the device is locked by someone else.
            throw fail(ErrPortAlreadyOpen, OpenFailure::Busy);
        default:
            throw ZrError(ErrPortInvalid, "The serial device of port " + std::to_string(commPort_) + " (" +
                                              Utf8(path) + ") could not be opened: " +
                                              Utf8(port->errorString()) + ". Choose another port.");
        }
    }
    port_ = std::move(port);
    openedPath_ = path;
    openedKey_ = DeviceKey(path);
    OpenDevices().insert(openedKey_);
    try {
        ApplyLineSettings();
    } catch (...) {
        Close();
        throw;
    }
    // Every turnaround of the line waits for the adapter to pass the reply on: ask for that at
    // once. A driver without the setting, or one that refuses it, still serves the line.
    RequestLowLatency(static_cast<int>(port_->handle()));
    // A fresh open reads nothing the board sent before it. Output is left alone: all it can
    // hold is what this program sent through another handle on the device (a download's port
    // just handed back) and the line has not carried yet.
    port_->clear(QSerialPort::Input);
    if (dtr_)
        SetDTREnable(true);
    if (rts_)
        SetRTSEnable(true);
    // A path typed into the port list is remembered only once its device has opened.
    Ports().Opened(commPort_);
}

void SerialLine::ApplyLineSettings() {
    if (!PortOpen())
        return;
    QSerialPort& p = *port_;
    bool ok = p.setBaudRate(settings_.baud);
    ok = ok && p.setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits));
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (settings_.parity) {
    case 'e':
        parity = QSerialPort::EvenParity;
        break;
    case 'o':
        parity = QSerialPort::OddParity;
        break;
    case 'm':
        parity = QSerialPort::MarkParity;
        break;
    case 's':
        parity = QSerialPort::SpaceParity;
        break;
    default:
        break;
    }
    ok = ok && p.setParity(parity);
    ok = ok && p.setStopBits(settings_.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    ok = ok && p.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok)
        throw ZrError(ErrPortSetup, "The serial device of port " + std::to_string(commPort_) + " (" +
                                        Utf8(openedPath_) + ") refused the line settings " +
                                        settings_.Text() + ": " + Utf8(p.errorString()));
    p.clearError();
}

void SerialLine::Close() {
    if (!port_)
        return;
    if (port_->isOpen())
        port_->close();
    port_.reset();
    OpenDevices().erase(openedKey_);
    openedPath_.clear();
    openedKey_.clear();
}

void SerialLine::RequireOpen() const {
    if (!PortOpen())
        throw ZrError(ErrPortNotOpen,
                      "The serial port is not open. Disconnect and connect to the board again.");
}

void SerialLine::LineLost() {
    // The system's last error at this point is often left over from an earlier call (such as
    // "Inappropriate ioctl for device") and says nothing true about the loss: keep it out.
    const std::string text =
        "The connection to port " + std::to_string(commPort_) + " (" + Utf8(openedPath_) +
        ") was lost; the window is now disconnected. Check the cable, then connect again.";
    // A line that has gone stays gone; closing it keeps later waits from returning at once.
    Close();
    // Whoever used the line is told at once, whatever flow was running on it.
    if (LostHandler()) {
        try {
            LostHandler()(*this);
        } catch (...) {
            // The loss itself is what the caller must hear of.
        }
    }
    throw ZrError(ErrPortLost, text);
}

void SerialLine::PullReceived() {
    // QSerialPort only fills its buffer from the event loop or from a wait; a wait of zero
    // takes what the system holds without blocking.
    port_->waitForReadyRead(0);
    const auto err = port_->error();
    if (err == QSerialPort::ResourceError || err == QSerialPort::ReadError)
        LineLost();
    port_->clearError();
}

void SerialLine::Output(std::string_view data) {
    RequireOpen();
    if (data.empty())
        return;
    if (port_->write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()))
        LineLost();
    port_->flush();
    // Long writes (the downloads) leave part in Qt's buffer: wait for the line to take it,
    // allowing the wire time at the current speed and a second more.
    const qint64 wireMs = static_cast<qint64>(data.size()) * 10 * 1000 / std::max(settings_.baud, 1) + 1000;
    if (port_->bytesToWrite() > 0 && !WaitForWritten(static_cast<int>(std::min<qint64>(wireMs, 600000))))
        LineLost();
}

bool SerialLine::WaitForWritten(int timeoutMs) {
    RequireOpen();
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(timeoutMs)) {
            const auto err = port_->error();
            if (err == QSerialPort::ResourceError || err == QSerialPort::WriteError)
                LineLost();
            port_->clearError();
            return port_->bytesToWrite() == 0;
        }
    }
    return true;
}

std::string SerialLine::Input() {
    RequireOpen();
    PullReceived();
    const QByteArray bytes = port_->readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool SerialLine::WaitForData(int timeoutMs) {
    RequireOpen();
    if (port_->bytesAvailable() > 0)
        return true;
    port_->waitForReadyRead(std::max(timeoutMs, 0));
    const auto err = port_->error();
    if (err == QSerialPort::ResourceError || err == QSerialPort::ReadError)
        LineLost();
    port_->clearError();
    return port_->bytesAvailable() > 0;
}

std::string SerialLine::TakeWaiting() {
    RequireOpen();
    const QByteArray bytes = port_->readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::int64_t SerialLine::InBufferCount() {
    RequireOpen();
    PullReceived();
    return port_->bytesAvailable();
}

void SerialLine::SetSettings(std::string_view text) {
    auto ls = LineSettings::Parse(text);
    if (!ls)
        throw ZrError(380, "Invalid property value");
    settings_ = *ls;
    ApplyLineSettings();
}

void SerialLine::SetDTREnable(bool on) {
    dtr_ = on;
    if (PortOpen()) {
        port_->setDataTerminalReady(on);
        port_->clearError(); // a pseudo-terminal has no modem lines
    }
}

void SerialLine::SetRTSEnable(bool on) {
    rts_ = on;
    if (PortOpen()) {
        port_->setRequestToSend(on);
        port_->clearError();
    }
}

} // namespace zr4
