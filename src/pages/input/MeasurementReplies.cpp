#include "pages/input/MeasurementReplies.h"

#include "base/VbCompat.h"
#include "engine/ParseReply.h"
#include "model/clsQYModuleProperties.h"

namespace zr4::measure {

bool TextToBool(const std::string& text) {
    const std::string t = Trim(text);
    if (EqualsNoCase(t, "True"))
        return true;
    if (EqualsNoCase(t, "False"))
        return false;
    return CDbl(t) != 0;
}

void ParseForInput(const std::string& line, clsQYModuleProperties& module, int index) {
    if (index == 0) {
        ParseReply(line, module);
        return;
    }
    // Everything that a measurement reply or an input capture line can carry.
    static const char* const kCarried[] = {"MeasVTotal",
                                           "MeasVSyncPulseWidth",
                                           "MeasVPolarity",
                                           "MeasLineTime",
                                           "MeasHSyncPulseWidth",
                                           "MeasHPolarity",
                                           "MeasFrameRate",
                                           "MeasPixelClock",
                                           "MeasVactive",
                                           "MeasVActiveStart",
                                           "MeasHActive",
                                           "MeasHActiveStart",
                                           "MeasHorizontalTotal",
                                           "MeasScanType",
                                           "InputHActive",
                                           "InputHTotal",
                                           "InputHPulseWidth",
                                           "InputHBackPorch",
                                           "InputLineTime",
                                           "InputVActive",
                                           "InputVTotal",
                                           "InputVPulseWidth",
                                           "InputVBackPorchOddRead",
                                           "InputVBackPorchOdd",
                                           "InputHPolarity",
                                           "InputVPolarity",
                                           "InputSource"};
    clsQYModuleProperties scratch;
    for (const char* name : kCarried)
        scratch.Let(name, module.Get(name, index), 0);
    ParseReply(line, scratch);
    for (const char* name : kCarried)
        module.Let(name, scratch.Get(name, 0), index);
}

} // namespace zr4::measure
