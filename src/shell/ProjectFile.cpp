#include "shell/ProjectFile.h"

#include "base/VbCompat.h"
#include "platform/AnsiFile.h"

#include <QFileInfo>

namespace zr4 {

namespace {

constexpr std::int64_t ErrFileNotFound = 53;
constexpr std::int64_t ErrFileAccess = 75;
const QString kEmpty = QStringLiteral("empty");
const char kCrLf[] = "\r\n";

} // namespace

QByteArray ProjectFileBytes(const ProjectFileContent& content) {
    QByteArray out;
    for (const QString& name : content.FileNames) {
        out += ToAnsi(name.isEmpty() ? kEmpty : name);
        out += kCrLf;
    }
    out += QByteArray::number(content.OpenWindows);
    out += kCrLf;
    out += ToAnsi(content.Port);
    out += kCrLf;
    return out;
}

void WriteProjectFile(const QString& path, const ProjectFileContent& content) {
    for (const QString& name : content.FileNames)
        if (!FitsAnsi(name) || name.contains('\r') || name.contains('\n'))
            throw ZrError(ErrDownload, ("The path \"" + name +
                                        "\" holds characters that a project file cannot keep.  Rename the "
                                        "file or its folder, then enter it again.")
                                           .toStdString());

    // Replacing a file goes through a new file and a rename, which the folder's rights allow even
    // for a file marked read-only; the mark still protects the project.
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        throw ZrError(
            ErrFileAccess,
            ("Cannot write \"" + info.absoluteFilePath() +
             "\": the file is read-only.  Save the project under another name or make the file writable.")
                .toStdString());

    QString error;
    if (!WriteFileAtomically(path, ProjectFileBytes(content), &error))
        throw ZrError(ErrFileAccess, error.toStdString());
}

void ReadProjectFile(const QString& path, ProjectFileContent& content, ProjectReadStage& reached) {
    reached = ProjectReadStage::Nothing;
    QByteArray bytes;
    QString error;
    if (!ReadUserFile(path, kProjectFileKind, &bytes, &error))
        throw ZrError(QFileInfo::exists(path) ? ErrFileAccess : ErrFileNotFound, error.toStdString());
    ParseProjectFile(bytes, content, reached);
}

void ParseProjectFile(const QByteArray& bytes, ProjectFileContent& content, ProjectReadStage& reached) {
    reached = ProjectReadStage::Nothing;

    // Every CR and every LF ends a field, so a complete file of ten CR LF lines gives 21 fields:
    // line k is field 2k - 1 and the last field, after the final LF, is empty.
    const FieldSplitter fields(FromAnsi(bytes).toStdString(), "\r\n");
    if (fields.NF() < 21)
        throw ZrError(ErrDownload, "The project file is invalid.");

    for (int slot = 0; slot < 8; ++slot) {
        const QString name = QString::fromStdString(fields.Field(2 * slot + 1));
        content.FileNames[static_cast<std::size_t>(slot)] =
            name.compare(kEmpty, Qt::CaseInsensitive) == 0 ? QString() : name;
    }
    reached = ProjectReadStage::Names;

    content.OpenWindows = CByte(Val(fields.Field(17)));
    reached = ProjectReadStage::Mask;

    content.Port = QString::fromStdString(NumText(Val(fields.Field(19))));
    reached = ProjectReadStage::Port;
}

} // namespace zr4
