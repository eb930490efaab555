#pragma once

// The configuration file of a connection window: the connection line, the generated command and
// comment lines of channel 0 and two empty lines, in code page 1252 with CR LF line ends (UTF-8
// with its byte-order mark where the file was read so or its text needs it: TextForm). It is read
// back line by line with the command parser, so anything the parser reads may stand in it.

#include "engine/ParseReply.h"
#include "platform/AnsiFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace zr4 {

class ZrError;
class clsQYModuleProperties;

// The file's text for channel 0 of a module (internal UTF-8). Generates the lines into the
// program's command-line table; a generation error reaches the caller.
std::string ConnectionFileText(const clsQYModuleProperties& m, bool oldStyle);

// Writes the file in `form` (the form its window's file was read in; TextForm::Ansi for a new
// one), by TextFileBytes: the whole text is made first and replaces the old file only once it is
// complete, so a failure leaves the old file as it was. Failures raise ZrError 0x80040006 with a
// text that names the file. A line holding a line break (a picture's path, a message text) is
// refused before anything is written. Gives the stamp of what was written.
FileStamp WriteConnectionFileTo(const QString& path, const clsQYModuleProperties& m, bool oldStyle,
                                TextForm form = TextForm::Ansi);

// The text of a configuration file as every reader of one takes it: a missing or unreadable file,
// one that is no regular file, one larger than a configuration file can be, or one that is no such
// text raises ZrError 0x80040006 with the reader's reason. An empty file gives "". *stamp, when
// given, gets the stamp of the bytes read.
QString ConfigurationFileText(const QString& path, TextForm* form = nullptr, FileStamp* stamp = nullptr);

// The whole text of a configuration file (internal UTF-8): code page 1252, or UTF-8 after a
// byte-order mark (*form, when given, tells which). A missing, unreadable or empty file, one that
// is no regular file (a pipe, a device), one larger than a configuration file can be, or one that
// is no such text (NUL bytes: UTF-16 text or a binary file) raises ZrError 0x80040006 before it
// is read, and nothing is created.
std::string ReadConnectionFileText(const QString& path, TextForm* form = nullptr, FileStamp* stamp = nullptr);

// Reading a text into a module: every CR and every LF ends a piece, and each piece goes to the
// command parser. A piece the parser refuses is passed to onInvalidLine, which returns true to
// skip it and go on or false to stop; other errors reach the caller. A Frame Sync or External
// Sync channel then gets frame counts that give the clock its line carried (the file holds the
// clock, not the counts it came from), so that the module sends the line it was saved with.
struct ConnectionFileRead {
    bool complete = false;         // every piece was read or skipped
    bool oldSequencesSeen = false; // a piece in the style of firmware below 6.0 was read
    FrameSyncClock syncClock;      // a Frame Sync or External Sync clock and the one now sent
};
ConnectionFileRead ParseConnectionText(std::string_view text, clsQYModuleProperties& m,
                                       const std::function<bool(const ZrError&)>& onInvalidLine);

// What is said of a Frame Sync or External Sync clock that no frame counts give, wherever it is
// said: "Frame Sync with the output clock 80.9 MHz, which no frame counts of 1 to 255 give with
// this input and output timing" (no full stop).
QString ClockNotGivenText(const FrameSyncClock& clock);
// The box of such a clock: it names the clock that `holder` ("The file", "The board") carried and
// the one the window sends instead.
QString ClockNotKeptText(const FrameSyncClock& clock, const QString& holder);

} // namespace zr4
