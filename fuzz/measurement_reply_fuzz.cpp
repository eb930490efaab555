// Reads arbitrary text as the board's measurement replies, as the measurement dialogs do: "ZR4
// MEAS2=" or "ZR4 MEAS=" and the reply, into input A or (through a scratch module) input B, then
// each polarity as a truth value. The first byte chooses the word and the input. A refused reply
// (ZrError) is an expected outcome; a crash, a sanitizer report or any other exception is a
// failure.

#include "FuzzSupport.h"

#include "base/VbCompat.h"
#include "pages/input/MeasurementReplies.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zr4::fuzz::NewModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int index = data[0] & 1;
    const std::string word = (data[0] & 2) ? "ZR4 MEAS=" : "ZR4 MEAS2=";
    static zr4::clsQYModuleProperties m;
    m = zr4::fuzz::NewModule();
    try {
        zr4::measure::ParseForInput(word + std::string(reinterpret_cast<const char*>(data) + 1, size - 1), m,
                                    index);
    } catch (const zr4::ZrError&) {
        return 0;
    }
    for (const std::string& polarity : {m.MeasHPolarity(index), m.MeasVPolarity(index)}) {
        try {
            (void)zr4::measure::TextToBool(polarity);
        } catch (const zr4::ZrError&) {
        }
    }
    return 0;
}
