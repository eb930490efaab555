/*
 * Writes a connection window's module as a configuration file and reads such a file back into a
 * module. Writing generates the command lines into slot 0 of CommandLines, puts a //Connection
 * line before them, refuses any line holding a break, writes the bytes atomically and returns the
 * stamp of those bytes. Reading takes the whole text, refuses an empty one, and
 * ParseConnectionText feeds each CR LF piece to ParseReply. File failures are raised as ZrError
 * ErrDownload; the two clock texts word a frame-sync clock that no frame counts give.
 */
#include "shell/ConnectionFile.h"

#include "base/VbCompat.h"
#include "engine/GenerateCommands.h"
#include "engine/ParseReply.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"
#include "platform/AnsiFile.h"

#include <QStringList>

namespace zr4 {

std::string ConnectionFileText(const clsQYModuleProperties& m, bool oldStyle) {
    // Fills CommandLines()[0], which the loop below reads, so this call must come first.
    GenerateCommands(0, m, oldStyle);
    std::string text = "//Connection=" + m.Connection() + "\r\n";
    for (const std::string& line : CommandLines()[0]) {
        // The first empty entry ends the list: no entry after it is written.
        if (line.empty())
            break;
        text += line + "\r\n";
    }
    // One more line holding CR LF: the file ends with two empty lines.
    text += "\r\n\r\n";
    return text;
}

FileStamp WriteConnectionFileTo(const QString& path, const clsQYModuleProperties& m, bool oldStyle,
                                TextForm form) {
    const QString text = QString::fromStdString(ConnectionFileText(m, oldStyle));
    // Every character the module holds is kept: a text that code page 1252 cannot keep (a picture
    // under a folder named in Cyrillic) makes the file UTF-8 with its mark (TextFileBytes).
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        // A line break inside a line (a picture's path) would turn the rest into a line of its own.
        if (line.contains('\r') || line.contains('\n'))
            throw ZrError(
                ErrDownload,
                ("The configuration file cannot keep the line \"" + line.simplified() +
                 "\": it holds a line break.  Change that text or rename the file it names, then save again.")
                    .toStdString());
    }
    const QByteArray bytes = TextFileBytes(text, form);
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        throw ZrError(ErrDownload, error.toStdString());
    // The stamp is taken from the very bytes written, so a later FileChangedSince compares against
    // exactly them.
    return StampOf(path, bytes);
}

QString ConfigurationFileText(const QString& path, TextForm* form, FileStamp* stamp) {
    QString text;
    QString error;
    if (!ReadUserText(path, kConfigurationFileKind, &text, &error, form, nullptr, stamp))
        throw ZrError(ErrDownload, error.toStdString());
    return text;
}

std::string ReadConnectionFileText(const QString& path, TextForm* form, FileStamp* stamp) {
    const QString text = ConfigurationFileText(path, form, stamp);
    // An empty file is refused here rather than read as a connection without settings.
    if (text.isEmpty())
        throw ZrError(ErrDownload, "The configuration file \"" + path.toStdString() +
                                       "\" is empty. Open another file or save this window again.");
    return text.toStdString();
}

namespace {

// The flag belongs to one read: it starts and ends cleared, whatever way the read ends.
class OldSequencesWatch {
  public:
    OldSequencesWatch() { ProgramState().OldSequencesSeen = false; }
    ~OldSequencesWatch() { ProgramState().OldSequencesSeen = false; }
    bool Seen() const { return ProgramState().OldSequencesSeen; }
};

} // namespace

ConnectionFileRead ParseConnectionText(std::string_view text, clsQYModuleProperties& m,
                                       const std::function<bool(const ZrError&)>& onInvalidLine) {
    const FieldSplitter pieces(text, "\r\n");
    OldSequencesWatch watch;
    ConnectionFileRead result;
    // Each piece goes through ParseReply in file order, into m as it stands.
    for (const std::string& piece : pieces.Fields()) {
        try {
            ParseReply(piece, m);
        } catch (const ZrError& e) {
            // Only ErrInvalidLine goes to the callback; any other error propagates, and the watch
            // still clears the flag.
            if (e.number() != ErrInvalidLine)
                throw;
            // With no callback, or one returning false, the read stops at that line: what was
            // parsed stays in m and complete is not set to true; true skips the line and reads on.
            if (!onInvalidLine || !onInvalidLine(e)) {
                // The frame counts are matched to the clock on a stopped read too, so the part
                // read is left consistent.
                result.syncClock = MatchFrameCountsToClock(m);
                return result;
            }
        }
    }
    result.syncClock = MatchFrameCountsToClock(m);
    result.complete = true;
    result.oldSequencesSeen = watch.Seen();
    return result;
}

namespace {

QString SyncSourceName(const FrameSyncClock& clock) {
    // Every source other than "EXT" is named Frame Sync.
    return clock.source == "EXT" ? QStringLiteral("External Sync") : QStringLiteral("Frame Sync");
}

} // namespace

QString ClockNotGivenText(const FrameSyncClock& clock) {
    return QStringLiteral("%1 with the output clock %2 MHz, which no frame counts of 1 to 255 give with this "
                          "input and output timing")
        .arg(SyncSourceName(clock), QString::fromStdString(clock.held));
}

QString ClockNotKeptText(const FrameSyncClock& clock, const QString& holder) {
    // holder names who sets the clock; clock.sent is the value sent in its place.
    return QStringLiteral("%1 sets %2.\r\n\r\nThe window sends the clock %3 MHz instead; to send another, "
                          "select Frame Ratio on the output setup page, set In Frames and Out Frames there, "
                          "then select %4 again.")
        .arg(holder, ClockNotGivenText(clock), QString::fromStdString(clock.sent), SyncSourceName(clock));
}

} // namespace zr4
