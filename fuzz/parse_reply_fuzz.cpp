// Feeds arbitrary lines to ParseReply on a fresh module. Refusing a line (ZrError) is an expected
// outcome; a crash, a sanitizer report or any other exception is a failure. Whatever the lines
// left in the module is then generated (and, for some inputs, parsed back), which must hold to the
// same rule.
//
// Input: the first byte chooses the form. Below 0x80 the rest is taken as it is; otherwise the
// first line is prefixed with "ZR4 ", one of the command words or comment keys, and "=", so that
// the short runs reach the word handlers as well as the frame. The text is split at LF.

#include "base/VbCompat.h"
#include "engine/GenerateCommands.h"
#include "engine/ParseReply.h"
#include "engine/VesaStandards.h"
#include "model/clsQYModuleProperties.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kPrefixes[] = {
    "ZR4 ICA=",
    "ZR4 ADCA=",
    "ZR4 DVIA=",
    "ZR4 DVIB=",
    "ZR4 VIDA=",
    "ZR4 VIDB=",
    "ZR4 IBDA=",
    "ZR4 ADCPHASEA=",
    "ZR4 ADJA=",
    "ZR4 NVMA=",
    "ZR4 RGBA=",
    "ZR4 SCPA=",
    "ZR4 OTIME=",
    "ZR4 OCSYNC=",
    "ZR4 OSYNC=",
    "ZR4 OFORM=",
    "ZR4 PNPU=",
    "ZR4 PNPD=",
    "ZR4 BLPU=",
    "ZR4 VIDG=",
    "ZR4 BLPD=",
    "ZR4 VIDL=",
    "ZR4 VLST=",
    "ZR4 CTRST=",
    "ZR4 BRGHT=",
    "ZR4 OSD1=",
    "ZR4 OSD2=",
    "ZR4 OSD3=",
    "ZR4 OSDOpt1=",
    "ZR4 OSDOpt2=",
    "ZR4 OSDOpt3=",
    "ZR4 Status=",
    "ZR4 MEAS2=",
    "ZR4 MEAS=",
    "ZR4 SAVE=",
    "//Connection=",
    "//ZR4 HorizSyncWidthA=",
    "//ZR4 HorizSyncWidthB=",
    "//ZR4 InVesaStandardA=",
    "//ZR4 InVesaStandardB=",
    "//ZR4 OutVesaStandard=",
    "//ZR4 PictureA=",
    "//ZR4 PictureB=",
};

void ParseLines(std::string_view text, zr4::clsQYModuleProperties& m) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        try {
            zr4::ParseReply(text.substr(start, end - start), m);
        } catch (const zr4::ZrError&) {
        }
        start = end + 1;
    }
}

// A new module, built once; each input starts from an assigned copy of it, which is the same
// state as a new module at a fraction of the construction's cost.
const zr4::clsQYModuleProperties& NewModule() {
    static const zr4::clsQYModuleProperties pristine;
    return pristine;
}

void GenerateAndReparse(const zr4::clsQYModuleProperties& m, bool oldStyle, bool reparse) {
    try {
        zr4::GenerateCommands(0, m, oldStyle);
    } catch (const zr4::ZrError&) {
        return;
    }
    if (!reparse)
        return;
    static zr4::clsQYModuleProperties copy;
    copy = NewModule();
    for (const std::string& line : zr4::CommandLines()[0]) {
        try {
            zr4::ParseReply(line, copy);
        } catch (const zr4::ZrError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zr4::BuildVesaStandards();
    NewModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] >= 0x80)
        text.insert(0, kPrefixes[data[0] % std::size(kPrefixes)]);
    static zr4::clsQYModuleProperties m;
    m = NewModule();
    ParseLines(text, m);
    // Reading the generated lines back costs more than the rest: every fourth input does it.
    GenerateAndReparse(m, (data[0] & 1) != 0, (data[0] & 6) == 6);
    return 0;
}
