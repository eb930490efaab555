// Reads arbitrary text as the board's reply to "ZR4 Status?", as a connection window does: the
// reply goes to the command parser as "ZR4 Status=" and the reply, and then the window reads the
// firmware version, the board style, the table byte and the revision and serial numbers from what
// the parser stored. A refused reply or value (ZrError: a value beyond 32 bits overflows) is an
// expected outcome; a crash, a sanitizer report or any other exception is a failure.

#include "FuzzSupport.h"

#include "base/VbCompat.h"
#include "engine/ParseReply.h"
#include "shell/BoardRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

template <typename Reading> void Try(Reading reading) {
    try {
        reading();
    } catch (const zr4::ZrError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zr4::fuzz::NewModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zr4::clsQYModuleProperties m;
    m = zr4::fuzz::NewModule();
    try {
        zr4::ParseReply("ZR4 Status=" + std::string(reinterpret_cast<const char*>(data), size), m);
    } catch (const zr4::ZrError&) {
        return 0;
    }
    const std::string fwConfig = m.FWConfig(0);
    const std::string fwRev = m.FWRev(0);
    Try([&] { (void)zr4::FirmwareVersion(fwConfig, fwRev); });
    Try([&] { (void)zr4::FirmwareMajor(fwConfig); });
    Try([&] { (void)zr4::IsOlderBoard(fwConfig, true); });
    Try([&] { (void)zr4::FirmwareBefore613(fwConfig, fwRev); });
    Try([&] { (void)zr4::TableFromStatus(m.Table(0)); });
    for (const std::string& text : {m.FPGARev(0), m.BoardID(0), m.Config1(0), m.Config3(0) + m.Config4(0)})
        Try([&] { (void)zr4::HexStatusValue(text); });
    return 0;
}
