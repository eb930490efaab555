/*
 * Builds and reads the on-screen-display lines: OSDOptN carries a message's placement, scale and
 * colours, and OSDN one of its three text lines. Per-message properties of channel c use index c *
 * 3 + message - 1, while the flips and the enable switch are per channel. Text must be printable
 * ASCII in both directions, so no byte can end a line on the serial link. Readers write into
 * channel 0.
 */
#include "engine/OsdCommands.h"

#include "base/VbCompat.h"
#include "model/clsQYModuleProperties.h"

namespace zr4 {

namespace {

std::string MessageText(const clsQYModuleProperties& m, int message, int index) {
    switch (message) {
    case 1:
        return m.OSD1Message(index);
    case 2:
        return m.OSD2Message(index);
    // Any message other than 1 or 2 is taken as message 3.
    default:
        return m.OSD3Message(index);
    }
}

void SetMessageText(clsQYModuleProperties& m, int message, int index, const std::string& text) {
    switch (message) {
    case 1:
        m.OSD1Message(index, text);
        break;
    case 2:
        m.OSD2Message(index, text);
        break;
    default:
        m.OSD3Message(index, text);
        break;
    }
}

} // namespace

bool IsPrintableOsdText(std::string_view text) {
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        // Stricter than HoldsControlCharacter: Tab and bytes above 0x7E are refused too.
        if (u < 0x20 || u > 0x7E)
            return false;
    }
    return true;
}

std::string BuildOSDOptCommand(const clsQYModuleProperties& m, int c, int message) {
    // Channel 1, message 2 gives k = 4.
    const int k = c * 3 + message - 1;
    return MakeCommandLine("OSDOpt" + std::to_string(message),
                           {m.OSDFlipHorizontal(c), m.OSDFlipVertical(c), m.OSDLeft(k), m.OSDTop(k),
                            m.OSDScale(k), m.OSDForegroundRed(k), m.OSDForegroundGreen(k),
                            m.OSDForegroundBlue(k), m.OSDBackgroundRed(k), m.OSDBackgroundGreen(k),
                            m.OSDBackgroundBlue(k), m.OSDEnabled(c)});
}

std::string BuildOSDTextCommand(const clsQYModuleProperties& m, int c, int message, int textLine) {
    std::string text = MessageText(m, message, c * 3 + textLine - 1);
    std::string line = "ZR4 OSD" + std::to_string(message) + "=" + std::to_string(textLine) + " " + text;
    // A line break or DC1 inside the text would cut the command short on the serial line.
    if (!IsPrintableOsdText(text))
        RaiseInvalidLine(line);
    return line;
}

void ParseOSDOpt(const CommandFields& f, clsQYModuleProperties& m, int message) {
    const int k = message - 1;
    f.NeedCount(11);
    f.NeedSwitch(1);
    f.NeedSwitch(2);
    f.NeedNumeric(3, 5);
    if (f.Number(5) < 1 || f.Number(5) > 4)
        f.Refuse();
    f.NeedNumeric(6, 11);
    // The enable switch is optional; without it OSDEnabled is left as it was.
    if (f.Count() >= 12)
        f.NeedSwitch(12);
    m.OSDFlipHorizontal(0, f[1]);
    m.OSDFlipVertical(0, f[2]);
    m.OSDLeft(k, f[3]);
    m.OSDTop(k, f[4]);
    m.OSDScale(k, f[5]);
    m.OSDForegroundRed(k, f[6]);
    m.OSDForegroundGreen(k, f[7]);
    m.OSDForegroundBlue(k, f[8]);
    m.OSDBackgroundRed(k, f[9]);
    m.OSDBackgroundGreen(k, f[10]);
    m.OSDBackgroundBlue(k, f[11]);
    if (f.Count() >= 12)
        m.OSDEnabled(0, f[12]);
}

void ParseOSDText(const CommandFields& f, clsQYModuleProperties& m, int message) {
    f.NeedCount(1);
    f.NeedNumeric(1);
    double n = f.Number(1);
    if (n < 1 || n > 3)
        f.Refuse();
    // The text is cut from the line itself, so that its inner and trailing blanks survive: it
    // starts one separator after the line number.
    std::string_view line = f.Line();
    std::string word = "OSD" + std::to_string(message);
    // ToUpper keeps the length, so a position found in the upper-case copy is valid in the line.
    std::size_t wordPos = ToUpper(line).find(word);
    std::string_view rest = line.substr(wordPos + word.size());
    std::size_t numberPos = rest.find(f[1]);
    // Example: "ZR4 OSD1=2 HELLO  " leaves rest "=2 HELLO  ", with the number at 1 and the text
    // from 3: "HELLO  ". "ZR4 OSD1=2" is refused, while "ZR4 OSD1=2 " stores an empty text.
    std::size_t textPos = numberPos + f[1].size() + 1;
    if (textPos > rest.size())
        f.Refuse();
    std::string_view text = rest.substr(textPos);
    if (!IsPrintableOsdText(text))
        f.Refuse();
    // Line n goes to index n - 1, that is, to channel 0's lines.
    SetMessageText(m, message, CInt(n - 1), std::string(text));
}

} // namespace zr4
