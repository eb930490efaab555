/*
 * Prepares and reports a project download over the table slots. ValidateProjectTables and
 * ReconcileSequenceStyles check and adjust the data of each found slot in place,
 * TableDownloadLines turns one table's data into the lines to send, and the Tables queries and
 * DownloadClosingText describe the outcome. DataOf creates a slot's data object empty on its first
 * use, so a found slot with no data loaded is checked as defaults. TableDownloadLines regenerates
 * channel 0 of the program-wide command-line table, replacing whatever an earlier call left there.
 */
#include "shell/ProjectDownload.h"

#include "base/VbCompat.h"
#include "engine/GenerateCommands.h"
#include "engine/PowerSequenceConversion.h"
#include "platform/ShortPath.h"
#include "shell/BoardRules.h"
#include "shell/ConnectionFile.h"

#include <QStringList>

namespace zr4 {

namespace {

// The line end of every message and box built here.
const QString kCrLf = QStringLiteral("\r\n");

// The slot owns the object through its unique_ptr; the first call creates it with default values.
clsQYModuleProperties& DataOf(TableSlot& slot) {
    if (!slot.TableData)
        slot.TableData = std::make_unique<clsQYModuleProperties>();
    return *slot.TableData;
}

// Each Validate call sets the flag that the following Valid call reads, so the order must be kept.
// The first false ends the chain, so the later pages of a failing table are never validated.
bool TableValid(clsQYModuleProperties& m) {
    m.ValidateInputSetup(0);
    if (!m.InputValid(0))
        return false;
    m.ValidateOutputSetup(0);
    if (!m.OutputValid(0))
        return false;
    m.ValidateOutputContentSetup(0);
    if (!m.OutputContentValid(0))
        return false;
    m.ValidateVideoAction(0);
    if (!m.VideoActionValid(0))
        return false;
    m.ValidateBrightnessContrast(0);
    if (!m.BrightnessContrastValid(0))
        return false;
    // The adjustments have no flag of their own that stops a download; their validation may
    // still clear the input flag.
    m.ValidateAdjustments(0);
    return m.InputValid(0);
}

} // namespace

// Slots without a found file are skipped. The first failure throws, and the slots before it keep
// the results of their validation.
void ValidateProjectTables(TableSlotArray& tableSlots) {
    for (TableSlot& slot : tableSlots) {
        if (!slot.FileFound)
            continue;
        if (!TableValid(DataOf(slot)))
            throw ZrError(ErrDownload, (slot.DisplayName +
                                        " is not a valid ZR4 file.  Please edit, remove, or change the file.")
                                           .toStdString());
    }
}

SequenceStyleResult ReconcileSequenceStyles(TableSlotArray& tableSlots, bool oldStyleBoard) {
    QString list;
    QString failed;
    for (TableSlot& slot : tableSlots) {
        if (!slot.FileFound)
            continue;
        const QString entry = "-" + slot.FileName + kCrLf;
        if (!oldStyleBoard && slot.BoardStyle == 1) {
            list += entry;
            // A non-empty result from the conversion counts as a failure, and that file then
            // appears in both lists.
            if (!ConvertPowerSequences(DataOf(slot)).empty())
                failed += entry;
        } else if (oldStyleBoard && slot.BoardStyle == 0) {
            list += entry;
            // Clearing cannot fail, so on an old board there is only the one list.
            ClearPowerSequences(DataOf(slot));
        }
    }

    SequenceStyleResult result;
    // On an old board, any listed file stops the download. On a newer board, a failed conversion
    // stops it, while a successful one only informs and lets it go on. With no files listed, the
    // message stays empty.
    if (oldStyleBoard) {
        if (!list.isEmpty()) {
            result.message =
                "The following files were created for ZR4s with firmware versions 6.0 or above:" + kCrLf +
                list + kCrLf +
                "The power sequences in the files are not supported in this firmware. You must "
                "re-edit the power sequences in the files with the ZR4 connected.  Please refer "
                "to Kelvor online help for assistance.";
            result.stop = true;
        }
    } else if (!failed.isEmpty()) {
        result.message =
            "The following files were created for ZR4s with firmware versions under 6.0.  The power "
            "sequences will now be converted to the style supported by firmware version 6.0 and "
            "greater:" +
            kCrLf + list + kCrLf +
            "The power sequences could not be converted for the following files, and will have "
            "to be manually edited:" +
            kCrLf + failed + kCrLf +
            "Please re-edit the power sequences for these files with the ZR4 connected.  Please "
            "refer to Kelvor online help for assistance.";
        result.stop = true;
    } else if (!list.isEmpty()) {
        result.message =
            "The following files were created for ZR4s with firmware versions under 6.0.  The power "
            "sequences in these files will now be converted to the style supported by firmware "
            "version 6.0 and greater:" +
            kCrLf + list;
    }
    return result;
}

std::vector<std::string> TableDownloadLines(const clsQYModuleProperties& data, bool oldStyleBoard,
                                            const QString& firmwareLabel) {
    // Fills CommandLines()[0], which is read just below.
    GenerateCommands(0, data, oldStyleBoard);
    const std::string label = firmwareLabel.toStdString();
    std::vector<std::string> lines;
    // The generated lines are kept in their order, each one only if ApplySendsLine accepts it for
    // the label.
    for (const std::string& line : CommandLines()[0])
        if (ApplySendsLine(line, label))
            lines.push_back(line);
    // Each table's lines end with Apply and then Save.
    lines.emplace_back("ZR4 Apply");
    lines.emplace_back("ZR4 Save");
    return lines;
}

std::vector<int> TablesToDownload(const TableSlotArray& tableSlots) {
    std::vector<int> out;
    for (int i = 0; i < kTableSlots; ++i)
        if (tableSlots[static_cast<std::size_t>(i)].FileFound)
            out.push_back(i);
    return out;
}

std::vector<int> TablesPassedOver(const TableSlotArray& tableSlots) {
    std::vector<int> out;
    for (int i = 0; i < kTableSlots; ++i) {
        const TableSlot& s = tableSlots[static_cast<std::size_t>(i)];
        // A filled slot is one with a non-empty file name; it is passed over when its file was not
        // found.
        if (!s.FileName.isEmpty() && !s.FileFound)
            out.push_back(i);
    }
    return out;
}

std::vector<int> TablesWithAnotherClock(const TableSlotArray& tableSlots) {
    std::vector<int> out;
    for (int i = 0; i < kTableSlots; ++i) {
        const TableSlot& s = tableSlots[static_cast<std::size_t>(i)];
        // Kept() false means the clock sent is not the one the file sets.
        if (s.FileFound && !s.SyncClock.Kept())
            out.push_back(i);
    }
    return out;
}

namespace {

// "table 4", "tables 4 and 6", "tables 3, 4 and 6"
QString TableNumbers(const std::vector<int>& tables) {
    QString names = tables.size() == 1 ? QStringLiteral("table ") : QStringLiteral("tables ");
    for (std::size_t k = 0; k < tables.size(); ++k) {
        // ", " goes between entries and " and " before the last: {3, 4, 6} gives "tables 3, 4 and
        // 6".
        if (k > 0)
            names += k + 1 == tables.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        names += QString::number(tables[k]);
    }
    return names;
}

// One line of the box: the table, its file by a short path, and what is said of it. The reason
// names the file by the same short path, so that a long path does not push the reason off the line.
QString TableLine(int table, const TableSlot& s, QString reason) {
    const QString shortPath = MiddleShortenedPath(s.FileName);
    // Every occurrence of the full path in the reason becomes the short path.
    reason.replace(s.FileName, shortPath);
    // Each line begins with CR LF, so the lines that follow a heading each start on a line of
    // their own.
    return kCrLf + QStringLiteral("table %1, %2: %3").arg(table).arg(shortPath, reason);
}

} // namespace

QString DownloadClosingText(const TableSlotArray& tableSlots) {
    const std::vector<int> passedOver = TablesPassedOver(tableSlots);
    const std::vector<int> anotherClock = TablesWithAnotherClock(tableSlots);
    // Both lists empty: every filled table was sent as its file sets it.
    if (passedOver.empty() && anotherClock.empty())
        return QStringLiteral("Tables saved successfully!");

    QStringList parts;
    if (!passedOver.empty()) {
        QString lines;
        for (int i : passedOver)
            lines += TableLine(i, tableSlots[static_cast<std::size_t>(i)],
                               tableSlots[static_cast<std::size_t>(i)].Problem);
        // The heading depends on whether any table was sent at all.
        const QString head = TablesToDownload(tableSlots).empty()
                                 ? QStringLiteral("Nothing was sent to ")
                                 : QStringLiteral("The other tables were saved, but nothing was sent to ");
        parts << head + TableNumbers(passedOver) + ":" + lines + kCrLf + kCrLf +
                     "Make each file readable or enter it again, then download again.";
    }
    if (!anotherClock.empty()) {
        QString lines;
        for (int i : anotherClock) {
            const TableSlot& s = tableSlots[static_cast<std::size_t>(i)];
            lines +=
                TableLine(i, s,
                          "the file sets " + ClockNotGivenText(s.SyncClock) + "; the board got the clock " +
                              QString::fromStdString(s.SyncClock.sent) + " MHz.");
        }
        const bool one = anotherClock.size() == 1;
        // The clock part opens with "The tables were saved" only when no table was passed over;
        // otherwise the first part has already said that.
        parts << (passedOver.empty() ? QStringLiteral("The tables were saved, but for ")
                                     : QStringLiteral("For ")) +
                     TableNumbers(anotherClock) +
                     (one ? " the board got another clock than its file sets:"
                          : " the board got other clocks than their files set:") +
                     lines + kCrLf + kCrLf +
                     "Choose the frame counts on the output setup page of each such table and save it, "
                     "then download again.";
    }
    // The two parts are separated by a blank line.
    return parts.join(kCrLf + kCrLf);
}

} // namespace zr4
