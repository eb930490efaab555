// Reads arbitrary bytes as a project file. A refused file (ZrError: too few lines, a mask that
// overflows a byte) is an expected outcome; a crash, a sanitizer report or any other exception is
// a failure. A file that is read whole is written back and read again: the two readings agree.

#include "FuzzSupport.h"

#include "base/VbCompat.h"
#include "platform/AnsiFile.h"
#include "shell/ProjectFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    zr4::ProjectFileContent content;
    zr4::ProjectReadStage reached = zr4::ProjectReadStage::Nothing;
    try {
        zr4::ParseProjectFile(bytes, content, reached);
    } catch (const zr4::ZrError&) {
        return 0;
    }
    zr4::fuzz::Require(reached == zr4::ProjectReadStage::Port, "a read without error took every line");
    // Every name the reader takes can be written: one that code page 1252 cannot keep makes the
    // file UTF-8 with its mark.
    for (const QString& name : content.FileNames)
        zr4::fuzz::Require(zr4::TextFileKeeps(name), "every name read can be written");

    zr4::ProjectFileContent again;
    try {
        zr4::ParseProjectFile(zr4::ProjectFileBytes(content), again, reached);
    } catch (const zr4::ZrError&) {
        zr4::fuzz::Require(false, "a written project file is read back");
    }
    zr4::fuzz::Require(again.FileNames == content.FileNames, "the slot names read back the same");
    zr4::fuzz::Require(again.OpenWindows == content.OpenWindows, "the mask reads back the same");
    zr4::fuzz::Require(again.Port == content.Port, "the port reads back the same");
    return 0;
}
