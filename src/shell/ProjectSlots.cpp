#include "shell/ProjectSlots.h"

#include "base/VbCompat.h"
#include "platform/AnsiFile.h"
#include "shell/ConnectionFile.h"
#include "shell/ProjectFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace zr4 {

namespace {

// A short reason for the tree: what the name is when it is no regular file, the file system's own
// words when the file cannot be opened (for example "Permission denied"), else what the reader or
// the parser said. Only a regular file is opened here: the open of a pipe waits for a writer.
QString UnreadableReason(const QString& path, const QString& error) {
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("it is a folder");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) && !file.errorString().isEmpty())
        return file.errorString();
    return error;
}

} // namespace

void InitTableSlots(TableSlotArray& tableSlots) {
    for (int i = 0; i < kTableSlots; ++i) {
        TableSlot& s = tableSlots[static_cast<std::size_t>(i)];
        s = TableSlot();
        s.WindowIndex = QString::number(i);
    }
}

void LoadTableFile(TableSlot& slot) {
    FileStamp stamp;
    const QString text = ConfigurationFileText(slot.FileName, nullptr, &stamp);

    slot.TableData = std::make_unique<clsQYModuleProperties>();
    const ConnectionFileRead read =
        ParseConnectionText(text.toStdString(), *slot.TableData, [](const ZrError&) { return true; });
    slot.BoardStyle = read.oldSequencesSeen ? 1 : 0;
    slot.SyncClock = read.syncClock;
    slot.Stamp = stamp;
}

void RefreshTableSlot(TableSlot& slot) {
    slot.ReadError.clear();
    slot.Problem.clear();
    slot.SyncClock = {};
    slot.Stamp = {};
    if (slot.FileName.isEmpty()) {
        slot.DisplayName = QStringLiteral("empty");
        slot.FileFound = false;
        return;
    }
    slot.DisplayName = FileBaseName(slot.FileName);
    // Whatever exists under the name is read (the reader refuses a folder, a pipe or a device
    // without waiting on it), so that it is said why, as for any file that cannot be read. A name
    // of another system is not looked up: it would be taken from the working folder.
    if (TableFileExists(slot.FileName)) {
        // One unreadable file must not cost the other slots their rebuild: the slot is shown
        // with its reason and can be removed or given another file like a missing one.
        try {
            LoadTableFile(slot);
            slot.FileFound = true;
        } catch (const ZrError& e) {
            slot.ReadError = QString::fromStdString(e.description());
        } catch (const std::exception& e) {
            slot.ReadError = QString::fromLocal8Bit(e.what());
        }
        if (!slot.ReadError.isEmpty()) {
            slot.FileFound = false;
            slot.Problem =
                QStringLiteral("cannot be read: %1").arg(UnreadableReason(slot.FileName, slot.ReadError));
        }
    } else {
        slot.FileFound = false;
        slot.Problem = QStringLiteral("File not found");
    }
    if (!slot.Problem.isEmpty())
        slot.DisplayName += " (" + slot.Problem + ")";
}

void CheckTableFileReadable(const QString& path) {
    TableSlot probe;
    probe.FileName = path;
    LoadTableFile(probe);
}

QString FileBaseName(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

QString TableNodeKey(int slot) {
    return QStringLiteral("a%1").arg(slot);
}

QString TableNodeText(int slot, const TableSlot& s) {
    return QStringLiteral("Table %1: %2").arg(slot).arg(s.DisplayName);
}

QStringList TableDetails(const TableSlot& s) {
    if (!s.FileFound)
        return {};
    static const clsQYModuleProperties kDefaults;
    const clsQYModuleProperties& data = s.TableData ? *s.TableData : kDefaults;
    QStringList out;
    out << QString::fromStdString(data.InputHActive(0) + "x" + data.InputVActive(0));
    const std::string source = data.InputSource(0);
    if (source == "ADC")
        out << QStringLiteral("Analog RGB");
    else if (source == "DVI")
        out << QStringLiteral("TMDS");
    else if (source == "VIDEO")
        out << QStringLiteral("Video");
    return out;
}

int SlotOfKey(const QString& key) {
    if (key.size() < 2 || key[0] != QLatin1Char('a'))
        return -1;
    const int slot = key.back().digitValue();
    return slot >= 0 && slot < kTableSlots ? slot : -1;
}

bool DropAccepted(int dragIndex, const QString& targetKey) {
    return dragIndex >= 0 && dragIndex < kTableSlots && SlotOfKey(targetKey) >= 0;
}

void MoveTableSlot(TableSlotArray& tableSlots, int from, int to) {
    if (from < 0 || from >= kTableSlots || to < 0 || to >= kTableSlots)
        RaiseSubscript();
    auto at = [&](int i) { return tableSlots.begin() + i; };
    if (from > to)
        std::rotate(at(to), at(from), at(from + 1));
    else if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
}

} // namespace zr4
