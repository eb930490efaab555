#include "ProjectTestSupport.h"

#include "platform/AnsiFile.h"
#include "shell/ConnectionFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace zr4::test {

clsQYModuleProperties ValidTable() {
    clsQYModuleProperties m;
    m.InputHTotal(0, "1344");
    m.InputHActive(0, "1024");
    m.InputHPulseWidth(0, "136");
    m.InputHBackPorch(0, "160");
    m.InputVTotal(0, "806");
    m.InputVActive(0, "768");
    m.InputVPulseWidth(0, "6");
    m.InputVBackPorchOdd(0, "29");
    m.InputLineTime(0, "20.677");
    m.OutputHTotal(0, "1344");
    m.OutputHActive(0, "1024");
    m.OutputHPulseWidth(0, "136");
    m.OutputHBackPorch(0, "160");
    m.OutputVTotal(0, "806");
    m.OutputVActive(0, "768");
    m.OutputVPulseWidth(0, "6");
    m.OutputVBackPorch(0, "29");
    m.OutputPixelClock(0, "65");
    return m;
}

void WriteConfigFile(const QString& path, const clsQYModuleProperties& module, bool oldStyle) {
    WriteConnectionFileTo(path, module, oldStyle);
}

void WriteLines(const QString& path, const std::vector<std::string>& lines) {
    QByteArray bytes;
    for (const std::string& line : lines)
        bytes += ToAnsi(QString::fromStdString(line)) + "\r\n";
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, bytes, &error)) << error.toStdString();
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zr4::test
