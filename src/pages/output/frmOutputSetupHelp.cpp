// Help texts of the output setup page.

#include "pages/output/frmOutputSetup.h"

#include "platform/InstrumentControls.h"
#include "shell/clsToolTip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

namespace zr4 {

// Builds the page's clsToolTip object the first time it is needed and reuses the same object on
// later calls.
void frmOutputSetup::CreateToolTips() {
    if (!m_ToolTip)
        m_ToolTip = std::make_unique<clsToolTip>();
    // Runs on every call, not only on creation, so the tooltip object is pointed at this page and
    // its m_Controls each time.
    m_ToolTip->SetUpForPage(this, m_Controls);
}

// Gives the controls on the output setup page their help texts; most go straight onto the widget,
// and the two longest sync texts go through m_ToolTip.
void frmOutputSetup::SetToolTipTexts() {
    // Must come first, because m_ToolTip is dereferenced below for the two-line texts and is null
    // until CreateToolTips makes it.
    CreateToolTips();

    // Sets Qt's own per-widget tooltip from a UTF-8 literal converted to QString; passing an empty
    // text clears any tooltip the widget had.
    auto tip = [](QWidget* control, const char* text) { control->setToolTip(QString::fromUtf8(text)); };

    // Output sync.
    tip(fraMasterSync, "Selects a method by which the output may be synchronized with the input.");
    // optSync indices follow the four sync methods in order: 0 free running, 1 frame ratio, 2 one
    // output frame per input frame, 3 external vertical sync. optSync_Click treats only index 1 as
    // the ratio mode.
    tip(optSync[0],
        "The output is driven by a free running internal clock and is not synchronized with the input.");
    // The two texts that carry a line break are handed to m_ToolTip->ToolText instead of the
    // lambda.
    m_ToolTip->ToolText(
        optSync[1],
        "The output frame rate is synchronized to the input frame rate at the specified ratio and at a constant phase relationship.\r\nThis is the preferred method of frame synchronization.");
    m_ToolTip->ToolText(
        optSync[2],
        "The ouput is driven at one output frame for each input frame at a constant phase relationship.\r\nThis method of frame synchronization uses a free running clock and will end each output frame with a partial line.");
    tip(optSync[3], "An output frame is generated for each externally supplied vertical sync pulse.");
    // The 0 to 162MHz range is only stated to the user; nothing on this page limits cwnPixelClock
    // to it.
    tip(cwnPixelClock, "The rate at which each pixel is output.  (0 to 162MHz)");
    // cwnInFrames and cwnOutFrames form the ratio that FrameRatioPixelClock applies: with 1 in and
    // 2 out, the output frame rate is twice the input's.
    tip(cwnInFrames, "Number of input frames for frame ratio.");
    tip(cwnOutFrames, "Number of output frames for frame ratio.");

    // Progressive, separate-sync panel.
    tip(fraProgressive, "Define the timing parameters for progressive scan, separate sync output video.");
    // cmbVesaStandard and cmbVesaStandardInt hold the same list, filled by FillVesaCombo, and each
    // is set to follow the other's selection.
    tip(cmbVesaStandard, "Sets the output timing parameters to a Vesa standard timing definition.");
    tip(cwnFrameRate, "The output frame rate.");
    tip(fraVertical, "Defines the vertical timing parameters of the output video.");
    tip(cwnVTotal, "Total lines of video.");
    tip(cwnVActive, "Total number of active (visible) lines of video.");
    tip(cwnVPulseWidth, "Width of vertical sync pulse.");
    tip(cwnVBackPorch, "Lines between the end of the vertical sync pulse and the beginning of active video.");
    tip(cwnVFrontPorch, "Lines between the end of active video and beginning of the vertical sync pulse.");
    // Polarity groups put negative at index 0 and positive at index 1, the same index that a
    // standard row's VPolarity or HPolarity selects in SelectMatchingVesaStandard and
    // CopyStandardRow.
    tip(optVSync[1], "Polarity of the vertical sync pulse.  (Positive = 'active high')");
    tip(optVSync[0], "Polarity of the vertical sync pulse.  (Negative = 'active low')");
    tip(fraHorizontal, "Defines the horizontal timing parameters of the output video.");
    tip(cwnHTotal, "Total pixels per line of video.");
    tip(cwnHActive, "Total number of active (visible) pixels per line of video.");
    tip(cwnHPulseWidth, "Width of horizontal sync pulse.");
    tip(cwnHBackPorch,
        "Pixels between the end of the horizontal sync pulse and the beginning of active video.");
    tip(cwnHFrontPorch,
        "Pixels between the end of active video and the beginning of the horizontal sync pulse.");
    tip(optHSync[1], "Polarity of horizontal sync pulse.  (Positive = 'active high')");
    tip(optHSync[0], "Polarity of horizontal sync pulse.  (Negative = 'active low')");

    // Interlaced or composite-sync panel.
    tip(fraInterlaced,
        "Define the timing parameters for interlaced scan, and/or composite sync output video.");
    tip(cmbVesaStandardInt, "Sets the output timing parameters to a Vesa standard timing definition.");
    tip(cwnFrameRateInt, "The output frame rate.");
    tip(fraVerticalInt, "Defines the vertical timing parameters of the output video.");
    // The interlaced panel counts lines per whole frame; its total and active lines mirror
    // cwnVTotal and cwnVActive in EditChanged.
    tip(cwnVTotalInt, "Total lines of video per frame (not field).");
    tip(cwnVActiveInt, "Total number of active (visible) lines of video per frame (not field).");
    tip(cwnFrontPorchInt, "Lines between the end of active video and beginning of the vertical sync pulse.");
    tip(cwnVSPulseWidth, "Width of vertical sync pulse.");
    tip(cwnEqPulseBefore, "Lines containing Equalization pulses before the Vertical Sync pulse.");
    tip(cwnEqPulseAfter, "Lines containing Equalization pulses after the Vertical Sync pulse.");
    tip(optVSyncInt[1], "Polarity of the vertical sync pulse.  (Positive = 'active high')");
    tip(optVSyncInt[0], "Polarity of the vertical sync pulse.  (Negative = 'active low')");
    tip(fraHorizontalInt, "Defines the horizontal timing parameters of the output video.");
    tip(cwnHTotalInt, "Total pixels per line of video.");
    tip(cwnHActiveInt, "Total number of active (visible) pixels per line of video.");
    // The composite-sync widths come in pairs, one in pixels and one in time, and EditChanged
    // keeps each pair in step as pixels = time * pixel clock.
    tip(cwnHFrontPorchIntPixel,
        "Pixels between the end of active video and the beginning of the line sync pulse.");
    tip(cwnHFrontPorchInt, "Time between the end of active video and the beginning of the line sync pulse.");
    tip(cwnHSPulseWidthPixel, "Width of the Line Sync (HS) pulses in pixels.");
    tip(cwnHSPulseWidth, "Duration of the Line Sync (HS) pulses.");
    tip(cwnEQPulseWidthPixel, "Width of the Equalization pulses in pixels.");
    tip(cwnEQPulseWidth, "Duration of the Equalization pulses.");
    tip(cwnFSPulseWidthPixel, "Width of the Field Sync. (Serration) pulses in pixels.");
    tip(cwnFSPulseWidth, "Duration of the Field Sync. (Serration) pulses.");
    tip(optHSyncInt[1], "Polarity of horizontal sync pulses.  (Positive = 'active high')");
    tip(optHSyncInt[0], "Polarity of horizontal sync pulses.  (Negative = 'active low')");

    // Electrical format.
    tip(fraOutputElectrical, "Defines electrical format of output video.");
    // Index 0, parallel, is the one chkDacUsed_Click forces when a DAC is used.
    tip(optVideo[0], "Use parallel output video.");
    tip(optVideo[1], "Use LVDS output video.");
    tip(fraLVDSMapping, "Mapping of video output signals.");
    // chkDacUsed_Click resets the mapping to index 0 only when index 1 or 2 is selected; index 3,
    // also SPWG, is kept.
    tip(optLVDSMapping[0], "Use normal SPWG (Standard Printed Wiring Group) mapping.");
    tip(optLVDSMapping[1], "Use LDI mapping.");
    tip(optLVDSMapping[2], "Reserved for future use.");
    tip(optLVDSMapping[3], "Use the green input video signal to produce monochrome output (SPWG mapping).");
    tip(chkGreenToGray, "Use the green input video signal to produce monochrome output.");
    tip(chk6BitDither, "Dither b2 (b1,b0 = 0) to make a 6 bit panel appear to have 8 bits.");
    tip(chkDualPixel, "Output dual pixel video.");
    tip(fraClockEdge, "Active edge of output clock.");
    // Index 1, the rising edge, is the edge chkDacUsed_Click selects for a DAC.
    tip(optClockEdge[0], "Pixel data is output on the falling edge of the clock.");
    tip(optClockEdge[1], "Pixel data is output on the rising edge of the clock.");

    // Composite format, scan type and sync type: the frames themselves carry no tip.
    tip(fraCompSyncFormat, "");
    // The five format buttons follow the kSyncFormat order (1S1E, 2S1E, 2S2E, XOR, AND), which is
    // used to match and copy standard rows.
    tip(optSyncFormat[0], "1 Serration (FS) pulse/line, 1 Equalization pulse/line");
    tip(optSyncFormat[1], "2 Serration (FS) pulses/line, 1 Equalization pulse/line");
    tip(optSyncFormat[2], "2 Serration (FS) pulses/line, 2 Equalization pulses/line");
    tip(optSyncFormat[3], "XOR type composite sync");
    tip(optSyncFormat[4], "AND type composite sync");
    tip(fraOutputScanType, "");
    // Scan type index 0 means progressive and index 1 interlaced, as OptionClicked passes index ==
    // 0 on to ShowTimingPanel.
    tip(optOutputScanType[0], "1 field (containing all lines) per frame");
    tip(optOutputScanType[1], "2 interlaced fields per frame");
    tip(fraOutputSyncType, "");
    // Sync type index 0 is separate sync; ShowTimingPanel shows the progressive panel only for
    // progressive scan with separate sync.
    tip(optOutputSyncType[0], "Separate H and V sync signals.");
    tip(optOutputSyncType[1], "H and V sync pulses combined onto H");
}

} // namespace zr4
