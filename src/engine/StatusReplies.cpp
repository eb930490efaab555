/*
 * Copies the fields of the board's status and measurement replies into entry 0 of the module
 * properties, one field number per property; each parser first demands its minimum field count.
 */
#include "engine/StatusReplies.h"

#include "model/clsQYModuleProperties.h"

namespace zr4 {

void ParseStatus(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(7);
    m.FWConfig(0, f[1]);
    m.FWRev(0, f[2]);
    m.FPGARev(0, f[3]);
    m.BoardID(0, f[4]);
    m.Table(0, f[5]);
    m.BoardState(0, f[6]);
    m.Adjusted(0, f[7]);
    // Older firmware sends no configuration bytes; a partial set is not taken either.
    if (f.Count() >= 11) {
        m.Config1(0, f[8]);
        m.Config2(0, f[9]);
        m.Config3(0, f[10]);
        m.Config4(0, f[11]);
    }
}

void ParseMeas2(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(13);
    m.MeasVTotal(0, f[1]);
    m.MeasVSyncPulseWidth(0, f[2]);
    m.MeasVPolarity(0, f[3]);
    m.MeasLineTime(0, f[4]);
    m.MeasHSyncPulseWidth(0, f[5]);
    m.MeasHPolarity(0, f[6]);
    m.MeasFrameRate(0, f[7]);
    m.MeasPixelClock(0, f[8]);
    m.MeasVactive(0, f[9]);
    m.MeasVActiveStart(0, f[10]);
    m.MeasHActive(0, f[11]);
    m.MeasHActiveStart(0, f[12]);
    m.MeasHorizontalTotal(0, f[13]);
    // The fourteenth field, the scan type, is optional; without it the stored scan type keeps its
    // earlier value.
    if (f.Count() >= 14)
        m.MeasScanType(0, f[14]);
}

// MEAS carries seven of MEAS2's values in a different field order and leaves the other measurement
// properties untouched.
void ParseMeas(const CommandFields& f, clsQYModuleProperties& m) {
    f.NeedCount(7);
    m.MeasHActive(0, f[1]);
    m.MeasLineTime(0, f[2]);
    m.MeasVactive(0, f[3]);
    m.MeasVTotal(0, f[4]);
    m.MeasHPolarity(0, f[5]);
    m.MeasVPolarity(0, f[6]);
    m.MeasPixelClock(0, f[7]);
}

} // namespace zr4
