/*
 * Keeps one program-wide sequence working state in a function-local static, and a reset replaces
 * it with a fresh value. It converts step fields between module keywords and display texts through
 * one word table that is built on first use. It also names sequence kinds by board style, formats
 * list entries and packs colours into one integer.
 */
#include "pages/sequences/SequenceLists.h"

#include "base/VbCompat.h"

#include <utility>

namespace zr4 {

// The static is built on the first call and lasts until the program exits, so every caller shares
// this one instance.
SequenceWork& Sequences() {
    static SequenceWork work;
    return work;
}

void ResetSequences() {
    // Assigning a default value brings each list back to one empty step, with all counts at zero.
    Sequences() = SequenceWork{};
}

QString SequenceKindName(int kind, int zr4board) {
    static const char* const newer[4] = {"Board Initialization", "Panel Power Down", "Video Detected",
                                         "Video Lost"};
    static const char* const older[4] = {"Panel Power Up", "Panel Power Down", "Backlight Power Up",
                                         "Backlight Power Down"};
    // A kind outside 0 to 3 raises the subscript error rather than reading past either array.
    if (kind < 0 || kind > 3)
        RaiseSubscript();
    return zr4board == 1 ? older[kind] : newer[kind];
}

namespace {

// Keyword and display form of every action and parameter word.
const std::vector<std::pair<QString, QString>>& Vocabulary() {
    static const std::vector<std::pair<QString, QString>> words = [] {
        std::vector<std::pair<QString, QString>> w = {
            {"DELAY", "Delay"},
            {"VIDEO", "Video"},
            {"UUTPOWER", "UUT Power"},
            {"BLPOWER", "Backlight Power"},
            {"DISCRETES", "Discretes Enable"},
            {"PSS", "Power Supplies Enable"},
            {"BLONOFF", "Backlight On/Off"},
            {"FIELD", "Drive Flat Field"},
            {"ON", "On"},
            {"OFF", "Off"},
            {"HIGH", "High"},
            {"GROUND", "Ground"},
            {"INF", "Indefinitely"},
        };
        // Appends DISCRETE0 to DISCRETE7 and PS0 to PS3 after the fixed words.
        for (int i = 0; i < 8; ++i)
            w.emplace_back(QString("DISCRETE%1").arg(i), QString("Discrete %1").arg(i));
        for (int i = 0; i < 4; ++i)
            w.emplace_back(QString("PS%1").arg(i), QString("Power Supply %1").arg(i));
        return w;
    }();
    return words;
}

} // namespace

QString KeywordToDisplay(const QString& text) {
    for (const auto& [keyword, display] : Vocabulary())
        if (text == keyword)
            return display;
    return text;
}

QString DisplayToKeyword(const QString& text) {
    for (const auto& [keyword, display] : Vocabulary())
        if (text == display)
            return keyword;
    // A text outside the table keeps only what comes before its first blank, so "100 msec" becomes
    // "100"; a text with no blank passes whole.
    const qsizetype blank = text.indexOf(' ');
    return blank >= 0 ? text.left(blank) : text;
}

QString SequenceItemText(int i, const SequenceStep& step) {
    return QString::number(i + 1) + ".  " + step.Action + " " + step.Param;
}

std::int32_t PackedColour(double red, double green, double blue) {
    // Each component goes through CInt first, so red 255, green 128 and blue 0 give 255 + 32768 =
    // 33023.
    return std::int32_t(CInt(red)) + 256 * std::int32_t(CInt(green)) + 65536 * std::int32_t(CInt(blue));
}

} // namespace zr4
