#pragma once

#include "engine/ParseReply.h"
#include "model/clsQYModuleProperties.h"
#include "platform/AnsiFile.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

// The eight table slots of a project and what can be done with them without a window: the
// parsing of a slot's configuration file, the names and details the tree shows, and the
// reordering by drag and drop.
namespace zr4 {

constexpr int kTableSlots = 8;

struct TableSlot {
    QString DisplayName = QStringLiteral("empty"); // "empty", the base name, or it + why it is not there
    bool Expanded = false;                         // the slot's tree node is expanded
    QString FileName;                              // full path of the configuration file; "" when empty
    QString NameAsRead;          // the name the project file gave it (kept when the project is saved again)
    bool FileFound = false;      // FileName existed at the last rebuild
    QString WindowIndex;         // "0".."7": the slot's table window
    std::int16_t BoardStyle = 0; // 1 when the file's sequences are of the pre-6.0 style
    std::unique_ptr<clsQYModuleProperties> TableData; // what the file held at its last parse
    QString ReadError; // why the file could not be read at the last rebuild; "" when it was read
    QString Problem;   // "File not found" or "cannot be read: " + a short reason; "" when found or empty
    FrameSyncClock SyncClock; // the file's Frame Sync or External Sync clock and the one its data sends
    FileStamp Stamp;          // the bytes TableData was parsed from; none when the file was not read
};

// Slot i sits at index i; its index is the board's table number.
using TableSlotArray = std::array<TableSlot, kTableSlots>;

// Slots as a new project window has them: slot i empty with window index i.
void InitTableSlots(TableSlotArray& tableSlots);

// Parses the slot's configuration file into a new module holding the defaults, so that the
// slot's data is exactly what its current file says (a file entered after another one never
// inherits the other file's settings). Lines the parser refuses as invalid are skipped without a
// message; BoardStyle records whether a pre-6.0 sequence line was met. Any other error stops the
// parse and is raised again (the slot keeps what was read before it). A file that cannot be read
// is refused as a connection window refuses it (ConfigurationFileText), reason and number alike.
void LoadTableFile(TableSlot& slot);

// Sets DisplayName and FileFound from FileName and parses the file when it exists. A name that
// exists but cannot be read (no permission, a folder or a pipe, refused by the reader, a parse
// that fails) never raises: the slot is then not found, like a missing file, and DisplayName and
// ReadError say why.
void RefreshTableSlot(TableSlot& slot);

// Raises the reader's error when the file cannot be read now; reads nothing into any slot.
void CheckTableFileReadable(const QString& path);

// The file's name without folder and extension, as the tree shows it.
QString FileBaseName(const QString& path);

// The tree's texts: the node key ("a0".."a7"), the node text ("Table 3: lab"), and the detail
// lines under a slot whose file was found (input resolution, then the input kind when known).
QString TableNodeKey(int slot);
QString TableNodeText(int slot, const TableSlot& s);
QStringList TableDetails(const TableSlot& s);

// The slot of a table node's key, or -1 for any other node (the root, a detail line).
int SlotOfKey(const QString& key);

// Drag and drop: a drag that did not start on a table node carries this index and is refused.
constexpr int kNoDragSlot = 100;
// True when a drop of the dragged slot onto the node with that key moves slots.
bool DropAccepted(int dragIndex, const QString& targetKey);
// Moves the record of slot `from` to slot `to`; the slots between shift by one towards `from`'s
// place. Every record moves whole (its window and its data go with it).
void MoveTableSlot(TableSlotArray& tableSlots, int from, int to);

} // namespace zr4
