// Reads arbitrary bytes as a contrast table file, as the editor's Load does: every gain key of the
// three tables, each value through the program's numeric reading. Then, as Save does, one key is
// set in the same text, which is made into bytes and read again: the key reads back as set. A
// crash, a sanitizer report or any exception is a failure.

#include "FuzzSupport.h"

#include "base/VbCompat.h"
#include "pages/contrast/ProfileText.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    zr4::ProfileText file(bytes);
    const int steps[3] = {32, 16, 32};
    for (int t = 1; t <= 3; ++t) {
        const QString section = QStringLiteral("ZR4 Contrast Table %1").arg(t);
        for (int n = 1; n <= steps[t - 1]; ++n) {
            const QString value = file.Value(section, QStringLiteral("Gain%1").arg(n), "100");
            zr4::fuzz::Require(value.size() <= 19, "at most 19 characters of a value are taken");
            (void)zr4::Val(value.toStdString());
        }
    }
    const int table = 1 + data[0] % 3;
    const int key = 1 + (data[0] >> 2) % steps[table - 1];
    const QString section = QStringLiteral("ZR4 Contrast Table %1").arg(table);
    const QString name = QStringLiteral("Gain%1").arg(key);
    file.SetValue(section, name, "12.5");
    const zr4::ProfileText again(file.Bytes());
    zr4::fuzz::Require(again.Value(section, name, "100") == "12.5", "a saved key reads back as saved");
    return 0;
}
