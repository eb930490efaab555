// The output setup page's timing editor and its sync and electrical-format choices: what each
// control does when it changes, how the two timing panels stay in step, and the standard
// timing lists.

#include "pages/output/frmOutputSetup.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/VesaStandards.h"
#include "model/clsQYModuleProperties.h"
#include "pages/FlagScope.h"
#include "platform/InstrumentControls.h"
#include "shell/frmZR4ModuleWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

namespace zr4 {

namespace {

// Sync format codes in the order of the optSyncFormat buttons. A standard row's SyncFormat is
// compared against them, and a row whose format is none of them is copied as separate sync.
const char* const kSyncFormat[5] = {"1S1E", "2S1E", "2S2E", "XOR", "AND"};

// Converts the four timing values to integers and lets CalcFrontPorch derive the missing porch
// into result, which starts at zero. Callers use it in both directions by passing whichever porch
// is known as otherPorch.
std::int16_t Porch(double total, double active, double syncWidth, double otherPorch) {
    std::int16_t result = 0;
    CalcFrontPorch(CInt(total), CInt(active), CInt(syncWidth), CInt(otherPorch), result);
    return result;
}

// Multiplies in 64 bits and raises an overflow when the product leaves the 32-bit range: 1125
// times 2200 gives 2475000 and passes, while 100000 times 100000 raises.
std::int32_t Product32(std::int32_t a, std::int32_t b) {
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    if (p < INT32_MIN || p > INT32_MAX)
        RaiseOverflow();
    return static_cast<std::int32_t>(p);
}

// Pixels worked out from µs come back as 13.999999999999998 and the like: rounded to 12
// significant digits they are the whole numbers they stand for.
double Settle(double value) {
    // Zero, infinities and NaN come back unchanged, because log10 of zero is not finite.
    if (value == 0 || !std::isfinite(value))
        return value;
    // Keeps 12 significant digits: for 13.999999999999998, floor(log10) is 1, so digits is 10, the
    // scaled value rounds to 140000000000, and dividing gives 14.
    const int digits = 11 - static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Derived values

double frmOutputSetup::HorizontalFrontPorch() const {
    // Derives the progressive panel's horizontal front porch from the total, active width, sync
    // width and typed back porch.
    return Porch(cwnHTotal->Value(), cwnHActive->Value(), cwnHPulseWidth->Value(), cwnHBackPorch->Value());
}

// Both panels show the front porch that the stored line has: the interlaced panel's porch is
// typed there, but follows every other change of the line, or a step from it would move the back
// porch by more than the step.
void frmOutputSetup::ShowHorizontalFrontPorch() {
    Put(cwnHFrontPorch, HorizontalFrontPorch());
    // The derived porch goes to the progressive panel first. It is then copied to the interlaced
    // pixel field with m_MirroringPorch held, so the cwnHFrontPorchIntPixel branch of EditChanged
    // does not recompute the back porch from it.
    FlagScope mirroring(m_MirroringPorch);
    Put(cwnHFrontPorchIntPixel, cwnHFrontPorch->Value());
}

// A progressive output derives the front porch; an interlaced one is edited by its front porch
// on the interlaced panel, so there the back porch follows.
void frmOutputSetup::VerticalPorchByScanType() {
    // Index 0 of optOutputScanType is progressive. Both branches use Porch, swapping which porch
    // is given and which is written.
    if (optOutputScanType[0]->isChecked())
        Put(cwnVFrontPorch,
            Porch(cwnVTotal->Value(), cwnVActive->Value(), cwnVPulseWidth->Value(), cwnVBackPorch->Value()));
    else
        Put(cwnVBackPorch,
            Porch(cwnVTotal->Value(), cwnVActive->Value(), cwnVPulseWidth->Value(), cwnVFrontPorch->Value()));
}

// Derives the pixel clock that makes the output frame rate equal the input frame rate times
// cwnOutFrames over cwnInFrames, reading the input from the module at index Channel()*2. Example:
// 1000 pixels per line over a line time of 20 gives 50; with 1000 lines the input frame rate is
// 50. With 2 out per 1 in, the output rate is 100, and a 1000 by 500 output needs 500000 / 1000000
// * 100 = 50.
double frmOutputSetup::FrameRatioPixelClock(double outputVTotal, double outputHTotal) const {
    const clsQYModuleProperties& m = Module();
    const int i = Channel() * 2;
    const std::int32_t inHTotal = CLng(Val(m.InputHTotal(i)));
    const double inLineTime = Val(m.InputLineTime(i));
    const double inPixelClock = FloatDivide(inHTotal, inLineTime);
    const std::int32_t inVTotal = CLng(Val(m.InputVTotal(i)));
    // Product32 raises instead of wrapping when the input's lines times pixels would exceed 32
    // bits.
    const double inFrameRate = FloatDivide(1000000.0, Product32(inVTotal, inHTotal)) * inPixelClock;
    const double outFrameRate = FloatDivide(inFrameRate * cwnOutFrames->Value(), cwnInFrames->Value());
    const double clock = Product32(CLng(outputVTotal), CLng(outputHTotal)) / 1000000.0 * outFrameRate;
    // A non-finite clock is raised as an overflow instead of being put into the pixel clock.
    if (!std::isfinite(clock))
        RaiseOverflow();
    return clock;
}

// Frame rate = 1000000 * clock / VTotal / HTotal, so 25.175 over 525 lines of 800 pixels gives
// about 59.94. The frame rate is left unchanged when any of the three is zero.
void frmOutputSetup::CalcFrameRate() {
    try {
        const double clock = cwnPixelClock->Value();
        const double vTotal = cwnVTotal->Value();
        const double hTotal = cwnHTotal->Value();
        if (clock != 0 && vTotal != 0 && hTotal != 0)
            Put(cwnFrameRate, 1000000.0 * ((clock / vTotal) / hTotal));
    } catch (const std::exception&) {
        // The frame rate only informs; it keeps its value.
    }
}

// ---------------------------------------------------------------------------------------------
// Numeric edits

void frmOutputSetup::cwnHTotal_ValueChanged(double Value) {
    // The interlaced copy and the derived front porch are refreshed even while loading or copying
    // a standard, so both panels show the new total.
    Put(cwnHTotalInt, Value);
    ShowHorizontalFrontPorch();
    if (m_Loading || m_VesaUpdating)
        return;
    // optLineTimeOrPixelClock index 0 keeps the line time and derives the pixel clock; index 1
    // keeps the clock and derives the line time. Rerunning the kept value's handler recomputes the
    // other value against the new total.
    if (optLineTimeOrPixelClock[0]->isChecked())
        cwnLineTime_ValueChanged(cwnLineTime->Value());
    else
        cwnPixelClock_ValueChanged(cwnPixelClock->Value());
    MarkChanged();
    SelectMatchingVesaStandard();
}

// Frame rate = 1000000 / (VTotal * line time), so 525 lines of 31.778 give about 59.94. This part
// also runs during loading and standard copies.
void frmOutputSetup::cwnLineTime_ValueChanged(double Value) {
    if (cwnVTotal->Value() * Value != 0)
        Put(cwnFrameRate, 1000000.0 / (cwnVTotal->Value() * Value));
    if (m_Loading || m_VesaUpdating)
        return;
    // Pixel clock = HTotal / line time, e.g. 800 / 31.778 is about 25.175; a zero line time gives
    // zero instead of a division.
    Put(cwnPixelClock, Value != 0 ? cwnHTotal->Value() / Value : 0);
    MarkChanged();
    SelectMatchingVesaStandard();
}

void frmOutputSetup::cwnPixelClock_ValueChanged(double Value) {
    // The time fields' step sizes depend on the clock, so they are updated before the loading
    // check and follow every clock change.
    UpdateTimeUnitSteps();
    if (m_Loading || m_VesaUpdating)
        return;
    // Line time = HTotal / clock; the frame rate then follows from the new line time, as in
    // cwnLineTime_ValueChanged.
    Put(cwnLineTime, Value != 0 ? cwnHTotal->Value() / Value : 0);
    if (cwnVTotal->Value() * cwnLineTime->Value() != 0)
        Put(cwnFrameRate, 1000000.0 / (cwnVTotal->Value() * cwnLineTime->Value()));
    MarkChanged();
    SelectMatchingVesaStandard();
}

// Routes each numeric edit's change to its handling. Edits on one panel are copied to their twin
// on the other, derived porches and unit conversions are recomputed, and most branches then mark
// the page changed and look for a matching standard. clock is read once here, so every conversion
// in a branch uses the pixel clock at entry.
void frmOutputSetup::EditChanged(CWNumEdit* e, double v) {
    const double clock = cwnPixelClock->Value();
    auto changedAndMatch = [this] {
        MarkChanged();
        SelectMatchingVesaStandard();
    };
    if (e == cwnHTotal) {
        Trap([&] { cwnHTotal_ValueChanged(v); });
    } else if (e == cwnHActive) {
        Trap([&] {
            Put(cwnHActiveInt, v);
            ShowHorizontalFrontPorch();
            changedAndMatch();
        });
    } else if (e == cwnHPulseWidth) {
        Trap([&] {
            ShowHorizontalFrontPorch();
            Put(cwnHSPulseWidthPixel, v);
            changedAndMatch();
        });
    } else if (e == cwnHBackPorch) {
        Trap([&] {
            ShowHorizontalFrontPorch();
            changedAndMatch();
        });
    } else if (e == cwnVTotal) {
        Trap([&] {
            Put(cwnVTotalInt, v);
            // Frame rate is recomputed from the new total and the current line time, and skipped
            // when their product is zero.
            if (v * cwnLineTime->Value() != 0)
                Put(cwnFrameRate, 1000000.0 / (v * cwnLineTime->Value()));
            VerticalPorchByScanType();
            changedAndMatch();
        });
    } else if (e == cwnVActive) {
        Trap([&] {
            Put(cwnVActiveInt, v);
            VerticalPorchByScanType();
            changedAndMatch();
        });
    } else if (e == cwnVPulseWidth) {
        Trap([&] {
            VerticalPorchByScanType();
            Put(cwnVSPulseWidth, v);
            changedAndMatch();
        });
    } else if (e == cwnVBackPorch) {
        Trap([&] {
            // A typed back porch always derives the front porch, whatever the scan type.
            Put(cwnVFrontPorch, Porch(cwnVTotal->Value(), cwnVActive->Value(), cwnVPulseWidth->Value(),
                                      cwnVBackPorch->Value()));
            changedAndMatch();
        });
    } else if (e == cwnVFrontPorch) {
        // m_MirroringPorch is held so the cwnFrontPorchInt branch below does not recompute the
        // vertical back porch from the mirrored value.
        FlagScope mirroring(m_MirroringPorch);
        Put(cwnFrontPorchInt, v);
    } else if (e == cwnFrameRate) {
        Put(cwnFrameRateInt, v);
    } else if (e == cwnHTotalInt) {
        Put(cwnHTotal, v);
    } else if (e == cwnHActiveInt) {
        Trap([&] { Put(cwnHActive, v); });
    } else if (e == cwnHFrontPorchInt) {
        Trap([&] {
            // While m_Converting is held, UpdateTimeUnitSteps is changing step sizes, so the pixel
            // field is left alone.
            if (m_Converting)
                return;
            if (clock != 0)
                Put(cwnHFrontPorchIntPixel, Settle(v * clock));
            MarkChanged();
        });
    } else if (e == cwnHFrontPorchIntPixel) {
        Trap([&] {
            if (clock != 0)
                Put(cwnHFrontPorchInt, v / clock);
            // The back porch takes whole pixels: a front porch of 13.9 counts as 13.
            if (!m_MirroringPorch)
                Put(cwnHBackPorch,
                    Porch(cwnHTotal->Value(), cwnHActive->Value(), cwnHPulseWidth->Value(), Int(v)));
        });
    } else if (e == cwnHSPulseWidth) {
        if (m_Converting)
            return;
        if (clock != 0)
            Put(cwnHSPulseWidthPixel, Settle(v * clock));
        MarkChanged();
    } else if (e == cwnHSPulseWidthPixel) {
        // The pixel width is also copied to the progressive panel's cwnHPulseWidth.
        if (clock != 0)
            Put(cwnHSPulseWidth, v / clock);
        Put(cwnHPulseWidth, v);
    } else if (e == cwnEQPulseWidth) {
        // Unlike the pixel side, the time side of the equalisation width neither marks the page
        // changed nor looks for a standard.
        if (!m_Converting && clock != 0)
            Put(cwnEQPulseWidthPixel, Settle(v * clock));
    } else if (e == cwnEQPulseWidthPixel) {
        if (clock != 0)
            Put(cwnEQPulseWidth, v / clock);
        SelectMatchingVesaStandard();
        MarkChanged();
    } else if (e == cwnFSPulseWidth) {
        if (m_Converting)
            return;
        if (clock != 0)
            Put(cwnFSPulseWidthPixel, Settle(v * clock));
        MarkChanged();
    } else if (e == cwnFSPulseWidthPixel) {
        if (clock != 0)
            Put(cwnFSPulseWidth, v / clock);
        SelectMatchingVesaStandard();
        MarkChanged();
    } else if (e == cwnVTotalInt) {
        Put(cwnVTotal, v);
    } else if (e == cwnVActiveInt) {
        Put(cwnVActive, v);
    } else if (e == cwnFrontPorchInt) {
        if (!m_MirroringPorch)
            Put(cwnVBackPorch, cwnVTotal->Value() - cwnVActive->Value() - cwnVPulseWidth->Value() - v);
    } else if (e == cwnVSPulseWidth) {
        Put(cwnVPulseWidth, v);
    } else if (e == cwnEqPulseBefore || e == cwnEqPulseAfter) {
        SelectMatchingVesaStandard();
        MarkChanged();
    } else if (e == cwnFrameRateInt) {
        Put(cwnFrameRate, v);
    } else if (e == cwnLineTime) {
        Trap([&] { cwnLineTime_ValueChanged(v); });
    } else if (e == cwnPixelClock) {
        Trap([&] { cwnPixelClock_ValueChanged(v); });
    } else if (e == cwnInFrames || e == cwnOutFrames) {
        // A new ratio recomputes the pixel clock only in frame-ratio mode, through the same path
        // as choosing that mode.
        if (optSync[1]->isChecked())
            optSync_Click(1);
        MarkChanged();
    } else if (e == cwnClockSkew) {
        MarkChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Standard timings

void frmOutputSetup::FillVesaCombo() {
    // Filling raises nothing: the load selects the matching entry afterwards.
    const QSignalBlocker quiet(cmbVesaStandard);
    const QSignalBlocker quietInt(cmbVesaStandardInt);
    // Both lists start with "Custom" at index 0, so list index = table index + 1 wherever the
    // lists and the table meet.
    cmbVesaStandard->clear();
    cmbVesaStandardInt->clear();
    cmbVesaStandard->addItem("Custom");
    cmbVesaStandardInt->addItem("Custom");
    for (const VesaStandard& row : OutputVesaStandards()) {
        cmbVesaStandard->addItem(QString::fromStdString(row.Name));
        cmbVesaStandardInt->addItem(QString::fromStdString(row.Name));
    }
    // Index -1 leaves neither list with a selection until a match is chosen.
    cmbVesaStandard->setCurrentIndex(-1);
    cmbVesaStandardInt->setCurrentIndex(-1);
}

void frmOutputSetup::SelectMatchingVesaStandard() {
    // Returns while a standard is being copied; cmbVesaStandard_Click runs one match after the
    // copy ends.
    if (m_VesaUpdating)
        return;
    // m_InhibitVesaClick is held so that selecting the match in the list does not copy that row
    // back over the page.
    FlagScope inhibit(m_InhibitVesaClick);
    const VesaStandardTable& table = OutputVesaStandards();
    // Index of the checked sync format, or -1 when none is checked, which then compares as an
    // empty format text.
    const int format = [this] {
        for (int k = 0; k < 5; ++k)
            if (optSyncFormat[k]->isChecked())
                return k;
        return -1;
    }();
    const std::string formatText = format >= 0 ? kSyncFormat[format] : "";
    // 0 selects "Custom"; a match stores its table index plus one, and the loop stops at the first
    // match.
    int found = 0;
    for (int i = 0; i < table.size() && !found; ++i) {
        const VesaStandard& r = table[i];
        // Rows with a polarity outside 0 or 1 are skipped, because the polarity indexes the
        // two-button groups.
        if (r.VPolarity < 0 || r.VPolarity > 1 || r.HPolarity < 0 || r.HPolarity > 1)
            continue;
        const bool geometry = r.VActive == cwnVActive->Value() && r.VTotal == cwnVTotal->Value() &&
                              r.VSyncWidth == cwnVPulseWidth->Value() &&
                              r.VBackPorchOdd == cwnVBackPorch->Value() &&
                              optVSync[r.VPolarity]->isChecked() && r.HActive == cwnHActive->Value() &&
                              r.HTotal == cwnHTotal->Value() && r.HSyncWidth == cwnHPulseWidth->Value() &&
                              r.HBackPorch == cwnHBackPorch->Value() && optHSync[r.HPolarity]->isChecked() &&
                              ((r.ScanType == "PROG" && optOutputScanType[0]->isChecked()) ||
                               (r.ScanType == "INT" && optOutputScanType[1]->isChecked()));
        const double rowClock = r.PixelClock;
        const double clock = cwnPixelClock->Value();
        // The clock matches within 0.1 percent, so a 25.175 row accepts roughly 25.150 to 25.200.
        const bool clockMatches = rowClock * 0.999 <= clock && clock <= rowClock * 1.001;
        if (!geometry || !clockMatches)
            continue;
        // With composite sync and the same format, the equalisation and serration counts and pixel
        // widths must match too. Otherwise only a row with no sync format matches.
        if (optOutputSyncType[1]->isChecked() && r.SyncFormat == formatText) {
            if (r.EQPulsesBefore == cwnEqPulseBefore->Value() &&
                r.EQPulsesAfter == cwnEqPulseAfter->Value() &&
                r.EQPulseWidth == cwnEQPulseWidthPixel->Value() &&
                r.FSPulseWidth == cwnFSPulseWidthPixel->Value())
                found = i + 1;
        } else if (r.SyncFormat.empty()) {
            found = i + 1;
        }
    }
    // Only cmbVesaStandard is set here.
    SetListIndex(cmbVesaStandard, found);
}

// A choice in the interlaced list is passed to the main list; a choice in the main list copies the
// row.
void frmOutputSetup::ListClicked(QComboBox* list) {
    if (list == cmbVesaStandardInt)
        SetListIndex(cmbVesaStandard, cmbVesaStandardInt->currentIndex());
    else
        Trap([this] { cmbVesaStandard_Click(); });
}

void frmOutputSetup::cmbVesaStandard_Click() {
    // The interlaced list follows the main list before the inhibit check, so both show the same
    // entry even when a match is only being displayed.
    SetListIndex(cmbVesaStandardInt, cmbVesaStandard->currentIndex());
    if (m_InhibitVesaClick)
        return;
    {
        // Inside this scope each handler skips its cross-recalculation and per-edit matching, so
        // the copied row lands unaltered. The single match runs after the scope ends.
        FlagScope updating(m_VesaUpdating);
        if (cmbVesaStandard->currentText() != "Custom")
            CopyStandardRow(cmbVesaStandard->currentIndex() - 1);
        CalcFrameRate();
        MarkChanged();
    }
    SelectMatchingVesaStandard();
}

// Writes one table row onto the page; index is a table index, not a list index. Order matters:
// scan type and vertical values go first, then line time and total, so the pixel clock is derived
// from the new values.
void frmOutputSetup::CopyStandardRow(int index) {
    const VesaStandard& row = OutputVesaStandards()[index];
    Select(optOutputScanType, 2, row.ScanType == "INT" ? 1 : 0);
    Put(cwnVActive, row.VActive);
    Put(cwnVTotal, row.VTotal);
    Put(cwnVPulseWidth, row.VSyncWidth);
    Put(cwnVBackPorch, row.VBackPorchOdd);
    Select(optVSync, 2, row.VPolarity);
    // The line time becomes the kept value, and the pixel clock is derived from it, or from the
    // frame ratio in that mode.
    Select(optLineTimeOrPixelClock, 2, 0);
    Put(cwnLineTime, row.LineTime);
    Put(cwnHTotal, row.HTotal);
    if (optSync[1]->isChecked())
        Put(cwnPixelClock, FrameRatioPixelClock(cwnVTotal->Value(), cwnHTotal->Value()));
    else
        Put(cwnPixelClock, FloatDivide(cwnHTotal->Value(), cwnLineTime->Value()));
    Put(cwnHActive, row.HActive);
    Put(cwnHPulseWidth, row.HSyncWidth);
    Put(cwnHBackPorch, row.HBackPorch);
    Select(optHSync, 2, row.HPolarity);
    int format = -1;
    for (int k = 0; k < 5; ++k)
        if (row.SyncFormat == kSyncFormat[k])
            format = k;
    // A format that is none of the five codes, such as an empty one, selects the first format
    // button and separate sync.
    Select(optSyncFormat, 5, format >= 0 ? format : 0);
    Select(optOutputSyncType, 2, format >= 0 ? 1 : 0);
    Put(cwnEqPulseBefore, row.EQPulsesBefore);
    Put(cwnEqPulseAfter, row.EQPulsesAfter);
    Put(cwnEQPulseWidthPixel, row.EQPulseWidth);
    Put(cwnFSPulseWidthPixel, row.FSPulseWidth);
}

void frmOutputSetup::UpdateTimeUnitSteps() {
    // Pixel and time fields are paired by position: front porch, line sync width, equalisation
    // width and serration width.
    CWNumEdit* const pixels[4] = {cwnHFrontPorchIntPixel, cwnHSPulseWidthPixel, cwnEQPulseWidthPixel,
                                  cwnFSPulseWidthPixel};
    CWNumEdit* const times[4] = {cwnHFrontPorchInt, cwnHSPulseWidth, cwnEQPulseWidth, cwnFSPulseWidth};
    std::int16_t whole[4];
    // Whole pixel counts are read before the time fields change, and each time field is rewritten
    // from them: 14 pixels at a clock of 28 give 0.5.
    for (int k = 0; k < 4; ++k)
        whole[k] = CInt(pixels[k]->Value());
    const double clock = cwnPixelClock->Value();
    // With a zero clock, neither steps nor times change.
    if (clock == 0)
        return;
    {
        // One pixel period per step, five per page.
        FlagScope converting(m_Converting);
        for (CWNumEdit* e : times)
            e->SetIncrement(1 / clock, 5 / clock);
    }
    for (int k = 0; k < 4; ++k)
        Put(times[k], whole[k] / clock);
}

// ---------------------------------------------------------------------------------------------
// Sync source, sync type, scan type, polarities, electrical format

void frmOutputSetup::optSync_Click(int Index) {
    Trap([&] {
        // Only index 1, the frame ratio, shows the ratio counts instead of the clock field and
        // derives the clock from the input.
        const bool ratio = Index == 1;
        fraClock->setVisible(!ratio);
        fraFrameRatio->setVisible(ratio);
        if (ratio && !m_Loading && !m_VesaUpdating)
            Put(cwnPixelClock, FrameRatioPixelClock(cwnVTotal->Value(), cwnHTotal->Value()));
        MarkChanged();
    });
}

// Shows the progressive panel only for progressive scan with separate sync; any interlaced or
// composite output uses the interlaced panel. Composite-only controls are enabled only without
// separate sync.
void frmOutputSetup::ShowTimingPanel(bool progressive, bool separateSync) {
    const bool plain = progressive && separateSync;
    fraProgressive->setVisible(plain);
    fraProgressive->setEnabled(plain);
    fraInterlaced->setVisible(!plain);
    fraInterlaced->setEnabled(!plain);
    (plain ? fraProgressive : fraInterlaced)->raise();

    QWidget* const composite[10] = {
        lblEQPulseBefore,     cwnEqPulseBefore, lblEQPulsesAfter, cwnEqPulseAfter,      lblEQPulseWidth,
        cwnEQPulseWidthPixel, cwnEQPulseWidth,  lblFSPulseWidth,  cwnFSPulseWidthPixel, cwnFSPulseWidth};
    fraCompSyncFormat->setEnabled(!separateSync);
    for (int k = 0; k < 5; ++k) {
        // A progressive composite output has one serration and one equalising pulse per line.
        const bool usable = !separateSync && (!progressive || k == 0 || k == 3 || k == 4);
        optSyncFormat[k]->setEnabled(usable);
    }
    for (QWidget* w : composite)
        w->setEnabled(!separateSync);
    // The interlaced panel's vertical polarity is editable only with separate sync.
    optVSyncInt[0]->setEnabled(separateSync);
    optVSyncInt[1]->setEnabled(separateSync);
    SelectMatchingVesaStandard();
    MarkChanged();
}

void frmOutputSetup::optHSync_Click(int Index) {
    Trap([&] {
        // Mirrors the polarity to the interlaced panel's group, then looks for a matching
        // standard.
        Select(optHSyncInt, 2, Index);
        MarkChanged();
        SelectMatchingVesaStandard();
    });
}

void frmOutputSetup::optVSync_Click(int Index) {
    Trap([&] {
        Select(optVSyncInt, 2, Index);
        MarkChanged();
        SelectMatchingVesaStandard();
    });
}

void frmOutputSetup::chkDacUsed_Click() {
    // Only a fully checked box counts as using a DAC.
    const bool dac = chkDacUsed->checkState() == Qt::Checked;
    if (dac) {
        // A DAC takes parallel data with the normal mapping on the rising edge, undithered.
        Select(optVideo, 2, 0);
        // Mappings 0 and 3 are kept; only 1 or 2 is reset to 0.
        if (optLVDSMapping[1]->isChecked() || optLVDSMapping[2]->isChecked())
            Select(optLVDSMapping, 4, 0);
        Select(optClockEdge, 2, 1);
        SetCheck(chk6BitDither, 0);
    }
    // Unchecking only re-enables the controls; the forced choices are not undone.
    const bool enable = !dac;
    for (QWidget* w : std::initializer_list<QWidget*>{optVideo[0], optVideo[1], optLVDSMapping[1],
                                                      optLVDSMapping[2], optClockEdge[0], optClockEdge[1],
                                                      cwnClockSkew, lblSkew, chkDualPixel, chk6BitDither})
        w->setEnabled(enable);
    MarkChanged();
}

void frmOutputSetup::OptionClicked(QRadioButton* const* group, int index) {
    if (group == optSync) {
        optSync_Click(index);
    } else if (group == optOutputScanType) {
        // Scan index 0 is progressive and sync index 0 is separate; the other group's current
        // choice completes the pair.
        ShowTimingPanel(index == 0, optOutputSyncType[0]->isChecked());
    } else if (group == optOutputSyncType) {
        ShowTimingPanel(optOutputScanType[0]->isChecked(), index == 0);
    } else if (group == optSyncFormat) {
        MarkChanged();
        SelectMatchingVesaStandard();
    } else if (group == optHSync) {
        optHSync_Click(index);
    } else if (group == optVSync) {
        optVSync_Click(index);
    } else if (group == optHSyncInt) {
        // Interlaced polarity choices are copied to the progressive groups.
        Select(optHSync, 2, index);
    } else if (group == optVSyncInt) {
        Select(optVSync, 2, index);
    } else if (group == optClockEdge || group == optLVDSMapping || group == optVideo ||
               group == optLineTimeOrPixelClock) {
        // The held choice between line time and pixel clock is stored with the page, so choosing
        // it marks the page changed like any other setting.
        MarkChanged();
    }
}

// Every box other than chkDacUsed only marks the page changed.
void frmOutputSetup::CheckClicked(QCheckBox* box) {
    if (box == chkDacUsed)
        chkDacUsed_Click();
    else
        MarkChanged();
}

} // namespace zr4
