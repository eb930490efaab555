#include "shell/ProjectFile.h"

#include "base/VbCompat.h"
#include "platform/AnsiFile.h"
#include "platform/FileIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace zr4 {

namespace {

constexpr std::int64_t ErrFileNotFound = 53;
constexpr std::int64_t ErrFileAccess = 75;
const QString kEmpty = QStringLiteral("empty");
const char kCrLf[] = "\r\n";
constexpr int kProjectLines = 10;
const std::string kInvalid = "The project file is invalid.";
const std::string kLinesAre =
    " A project file holds ten lines: the files of tables 0 to 7 (or \"empty\"), the "
    "open table windows and the port.";

// The lines of the text, each ended by CR LF, LF or CR; text after the last line end is no line.
QStringList EndedLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return lines;
}

} // namespace

QByteArray ProjectFileBytes(const ProjectFileContent& content) {
    QString out;
    for (const QString& name : content.FileNames) {
        out += name.isEmpty() ? kEmpty : name;
        out += kCrLf;
    }
    out += QString::number(content.OpenWindows);
    out += kCrLf;
    out += content.Port;
    out += kCrLf;
    return TextFileBytes(out, content.Form);
}

FileStamp WriteProjectFile(const QString& path, const ProjectFileContent& content) {
    // A line break would split the slot's line, and a text without UTF-8 would name another file.
    for (const QString& name : content.FileNames)
        if (!TextFileKeeps(name) || name.contains('\r') || name.contains('\n'))
            throw ZrError(ErrDownload, ("The path \"" + name +
                                        "\" holds characters that a project file cannot keep.  Rename the "
                                        "file or its folder, then enter it again.")
                                           .toStdString());

    const QByteArray bytes = ProjectFileBytes(content);
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        throw ZrError(ErrFileAccess, error.toStdString());
    return StampOf(path, bytes);
}

void ReadProjectFile(const QString& path, ProjectFileContent& content, ProjectReadStage& reached,
                     FileStamp* stamp) {
    reached = ProjectReadStage::Nothing;
    QString text;
    QString error;
    bool invalid = false;
    if (!ReadUserText(path, kProjectFileKind, &text, &error, &content.Form, &invalid, stamp))
        throw ZrError(invalid                   ? ErrDownload
                      : QFileInfo::exists(path) ? ErrFileAccess
                                                : ErrFileNotFound,
                      error.toStdString());
    ParseProjectText(text, content, reached);
}

void ParseProjectFile(const QByteArray& bytes, ProjectFileContent& content, ProjectReadStage& reached) {
    content.Form = FormOf(bytes);
    ParseProjectText(FileText(bytes), content, reached);
}

void ParseProjectText(const QString& text, ProjectFileContent& content, ProjectReadStage& reached) {
    reached = ProjectReadStage::Nothing;

    // Every line is read as the line it is: a line break of another system (LF, CR) ends a line
    // as CR LF does, and a file whose lines are not a project's is refused before anything of it
    // is taken, rather than read with its slots shifted.
    const QStringList lines = EndedLines(text);
    if (lines.size() < kProjectLines)
        throw ZrError(ErrDownload, kInvalid + " It holds " + std::to_string(lines.size()) +
                                       (lines.size() == 1 ? " line" : " lines") + " ended by a line break." +
                                       kLinesAre);
    for (int k = 0; k < kProjectLines; ++k)
        if (lines[k].isEmpty())
            throw ZrError(ErrDownload,
                          kInvalid + " Line " + std::to_string(k + 1) + " is empty." + kLinesAre);

    for (int slot = 0; slot < 8; ++slot) {
        const QString& name = lines[slot];
        content.FileNames[static_cast<std::size_t>(slot)] =
            name.compare(kEmpty, Qt::CaseInsensitive) == 0 ? QString() : name;
    }
    reached = ProjectReadStage::Names;

    content.OpenWindows = CByte(Val(lines[8].toStdString()));
    reached = ProjectReadStage::Mask;

    content.Port = QString::fromStdString(NumText(Val(lines[9].toStdString())));
    reached = ProjectReadStage::Port;
}

bool NamesAnotherSystemsFile(const QString& name) {
    if (name.startsWith(QLatin1Char('/')))
        return false;
    const bool driveLetter =
        name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter() && name[0].unicode() < 0x80;
    return driveLetter || name.contains(QLatin1Char('\\'));
}

bool TableFileExists(const QString& fileName) {
    return !fileName.isEmpty() && !NamesAnotherSystemsFile(fileName) && QFileInfo::exists(fileName);
}

QString TablePathInProject(const QString& projectFile, const QString& name) {
    if (name.isEmpty() || !QDir::isRelativePath(name))
        return name;
    const QString here = QDir(QFileInfo(projectFile).absolutePath()).filePath(name);
    if (NamesAnotherSystemsFile(name) && !QFileInfo::exists(here))
        return name;
    // "proj/../day/a.txt" is named "day/a.txt" wherever it shows, where the two are one file: past
    // a linked folder, ".." is the link target's parent, which cleaning the name would not reach.
    const QString cleaned = QDir::cleanPath(here);
    return SameFile(cleaned, here) ? cleaned : here;
}

QString TableNameToStore(const QString& projectFile, const QString& fullPath, const QString& nameAsRead) {
    if (!nameAsRead.isEmpty() && TablePathInProject(projectFile, nameAsRead) == fullPath)
        return nameAsRead;
    return fullPath;
}

} // namespace zr4
