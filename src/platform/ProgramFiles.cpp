/*
 * Locates the program's own data files and builds its icon. FindProgramFile walks the order
 * ProgramDataFolders gives. While the list set by SetProgramDataFolders, kept in one
 * function-local static, is non-empty, it replaces that order. The icon is rendered from an SVG
 * compiled in as a resource.
 */
#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#ifndef ZR4_DATA_FROM_BIN
#define ZR4_DATA_FROM_BIN "../share/zr4configure"
#endif

// The resource lives in a static library: it is registered on first use.
static void InitIconResource() {
    Q_INIT_RESOURCE(zr4configure);
}

namespace zr4 {

namespace {
QStringList& TestFolders() {
    static QStringList folders;
    return folders;
}
} // namespace

QStringList ProgramDataFolders() {
    if (!TestFolders().isEmpty())
        return TestFolders();
    const QDir bin(QCoreApplication::applicationDirPath());
    QStringList folders{bin.absolutePath()};
    // ZR4_DATA_FROM_BIN is taken relative to the program's folder: with the program in
    // <prefix>/bin, ../share/zr4configure cleans to <prefix>/share/zr4configure.
    const QString installed = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral(ZR4_DATA_FROM_BIN)));
    if (!folders.contains(installed))
        folders << installed;
    return folders;
}

QString FindProgramFile(const QString& name) {
    for (const QString& folder : ProgramDataFolders()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void SetProgramDataFolders(const QStringList& folders) {
    TestFolders() = folders;
}

QIcon ProgramIcon() {
    InitIconResource();
    QSvgRenderer svg(QStringLiteral(":/icons/zr4configure.svg"));
    QIcon icon;
    if (!svg.isValid())
        return icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // Each size gets its own pixmap; the transparent fill keeps the areas the SVG leaves blank
        // see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace zr4
