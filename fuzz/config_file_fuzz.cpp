// Reads arbitrary bytes as a configuration file: code page 1252 to text, split at every CR and LF,
// each piece to the command parser. The first byte chooses whether a refused line is skipped (OK)
// or ends the reading (Cancel). A refused line (ZrError) is an expected outcome; a crash, a
// sanitizer report or any other exception is a failure. Every eighth input also writes the module
// back as a configuration file's text and reads that again, as Save and a later Open would.

#include "FuzzSupport.h"

#include "base/VbCompat.h"
#include "platform/AnsiFile.h"
#include "shell/ConnectionFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zr4::fuzz::NewModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool skipRefused = (data[0] & 1) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    static zr4::clsQYModuleProperties m;
    m = zr4::fuzz::NewModule();
    try {
        zr4::ParseConnectionText(zr4::FileText(bytes).toStdString(), m,
                                 [&](const zr4::ZrError&) { return skipRefused; });
    } catch (const zr4::ZrError&) {
        return 0;
    }
    if ((data[0] & 14) != 14)
        return 0;
    std::string text;
    try {
        text = zr4::ConnectionFileText(m, (data[0] & 16) != 0);
    } catch (const zr4::ZrError&) {
        return 0;
    }
    static zr4::clsQYModuleProperties again;
    again = zr4::fuzz::NewModule();
    try {
        zr4::ParseConnectionText(text, again, [](const zr4::ZrError&) { return true; });
    } catch (const zr4::ZrError&) {
    }
    return 0;
}
