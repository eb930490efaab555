/*
 * Fills in the hover help of the capture timing setup page: one call gives a one-line tool tip to
 * each group frame and input control, section by section (scan type, vertical, horizontal, source,
 * ADC, DVI and video). CreateToolTips runs before any text is set. Each radio-button array gets
 * one text per index, and the text tells which option that index stands for. The video adjustments
 * build each text once and give it to both controls of that setting.
 */
#include "pages/input/frmCaptureTimingSetup.h"

#include "platform/InstrumentControls.h"
#include "shell/clsToolTip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace zr4 {

// Every help text of this page fits one line, so each goes to the control's own tool tip.
void frmCaptureTimingSetup::SetToolTipTexts() {
    // Runs before any setToolTip below, so the tool tip set up it creates exists before the first
    // text goes in.
    CreateToolTips();

    txtAlias->setToolTip("Name the video source");

    fraInputTiming->setToolTip("Set these to match the timing parameters of the video source.");
    // The scan type frame gets an empty tip of its own, and EndEmptyToolTipHere is then called on
    // it, before its three options receive their texts.
    fraScanType->setToolTip(QString());
    EndEmptyToolTipHere(fraScanType);
    // Index 0 is progressive; 1 and 2 are both interlaced and differ only in the de-interlacing
    // named, spatial for 1 and static mesh for 2.
    optType[0]->setToolTip("The video data is sent one line after another.");
    optType[1]->setToolTip(
        "The video data is sent in two interlaced fields, one containing odd numbered lines and the other containing even.  Spacial de-interlacing is used.");
    optType[2]->setToolTip(
        "The video data is sent in two interlaced fields, one containing odd numbered lines and the other containing even.  Static mesh de-interlacing is used.");
    // The VESA choice shares the scan type section but has no index of its own.
    cmbVesaStandard->setToolTip("Select if the video source conforms to a Vesa standard timing definition.");

    fraVertical->setToolTip("Match the vertical timing parameters of the video source.");
    // Vertical counts are in lines; the odd and even back and front porch pairs describe the two
    // fields of an interlaced source.
    cwnVTotal->setToolTip("Total lines of video (active + blanking).");
    cwnVActive->setToolTip("Total number of active (visible) lines of video.");
    cwnVPulseWidth->setToolTip("Width of vertical sync pulse.");
    cwnVBackPorchOdd->setToolTip("Lines between end of vertical sync pulse and beginning of active video.");
    cwnVBackPorchEven->setToolTip(
        "Lines between end of vertical sync pulse and beginning of active video (even field).");
    cwnVFrontPorchOdd->setToolTip(
        "Lines between end of active video and beginning of the vertical sync pulse.");
    cwnVFrontPorchEven->setToolTip(
        "Lines between end of active video and beginning of the vertical sync pulse (even field).");
    // In each polarity pair, index 0 is negative (active low) and index 1 is positive (active
    // high); the horizontal pair below follows the same order.
    optVPolarity[0]->setToolTip("Polarity of vertical sync pulse.  Negative = 'active low'");
    optVPolarity[1]->setToolTip("Polarity of vertical sync pulse.  Positive = 'active high'");

    fraHorizontal->setToolTip("Match the horizontal timing parameters of the video source.");
    // Horizontal counts are in pixels, while the line time and pixel clock below are the two
    // alternative ways of timing the capture.
    cwnHTotal->setToolTip("Total pixels per line of video.");
    cwnHActive->setToolTip("Total number of active (visible) pixels per line of video.");
    cwnHPulseWidth->setToolTip("Width of horizontal sync pulse.");
    cwnHBackPorch->setToolTip(
        "Pixels between end of the horizontal sync pulse and beginning of active video.");
    cwnHFrontPorch->setToolTip(
        "Pixels between end of active video and beginning of the horizontal sync pulse.");
    optHPolarity[0]->setToolTip("Polarity of horizontal sync pulse.  Negative = 'active low'");
    optHPolarity[1]->setToolTip("Polarity of horizontal sync pulse.  Positive = 'active high'");
    // Index 0 picks line time and index 1 picks pixel clock as the value used to set up the
    // hardware.
    optLineTimeOrPixelClock[0]->setToolTip(
        "The line time is used to set up the hardware to capture data from the video source.");
    optLineTimeOrPixelClock[1]->setToolTip(
        "The pixel clock frequency is used to set up the hardware to capture data from the video source.");
    cwnLineTime->setToolTip("The approximate line time of the video source.");
    // The tip states the accepted pixel clock range of 0 to 162 MHz.
    cwnPixelClock->setToolTip("The approximate pixel clock rate of the video source (0 to 162MHz)");

    // Index 0 is analog RGB, 1 is TMDS and 2 is composite or S-video.
    optSource[0]->setToolTip("The video source is analog RGB.");
    optSource[1]->setToolTip("The video source is TMDS.");
    // The escaped backslashes in this literal each show as a single backslash in the tip.
    optSource[2]->setToolTip("The source is video (ie Composite\\Svideo, NTSC\\PAL).");
    fraADC->setToolTip("Analog to Digital Converter settings used to capture analog RGB video.");
    fraSynchronization->setToolTip("Match the synchronization method of the video source.");
    // Index 0 is DSS, 1 is DCS and 2 is ACS; DSS is also the sync text that the analog measurement
    // dialog tests for when it decides whether the vertical sync width was measurable.
    optADCSync[0]->setToolTip("DSS - The horizontal and vertical sync pulses are on seperate channels.");
    optADCSync[1]->setToolTip("DCS - The horizontal and vertical sync pulses are combined on one channel.");
    optADCSync[2]->setToolTip(
        "ACS - (aka Sync On Green or SOG) The horizontal and vertical syncs are combined on the green video channel.");
    cwnADCRGain->setToolTip(
        "Adjustment to the alignment of the full analog RGB range with the 8 bit red ADC.");
    cwnADCGGain->setToolTip(
        "Adjustment to the alignment of the full analog RGB range with the 8 bit green ADC.");
    cwnADCBGain->setToolTip(
        "Adjustment to the alignment of the full analog RGB range with the 8 bit blue ADC.");
    cwnADCROffset->setToolTip(
        "Adjustment to the DC level offset of the red internal Track and Hold (T&H) circuitry");
    cwnADCGOffset->setToolTip(
        "Adjustment to the DC level offset of the green internal Track and Hold (T&H) circuitry");
    cwnADCBOffset->setToolTip(
        "Adjustment to the DC level offset of the blue internal Track and Hold (T&H) circuitry");
    // Clamp placement and width are both given in units of 8 pixel clock periods, so a value of 4
    // means 32 pixel clocks.
    cwnClampPlacement->setToolTip(
        "Starting location (relative to trailing edge of Hsync pulse) of the signal to be used for DC restoration.  Programmed in units of 8 pixel clock periods.");
    cwnClampWidth->setToolTip(
        "Width of the signal to be used for DC restoration.  Programmed in units of 8 pixel clock periods.");

    fraDVI->setToolTip("Settings for capturing DVI video.");
    fraClockEdge->setToolTip("Active edge of the input clock");
    // Index 0 latches on the falling edge and index 1 on the rising edge.
    optDVIClockEdge[0]->setToolTip("Pixel data is latched on the falling edge of the input clock.");
    optDVIClockEdge[1]->setToolTip("Pixel data is latched on the rising edge of the input clock.");
    chkDVIUseDE->setToolTip(
        "Select to use data enable signal to qualify active data, or else identify active data arbitrarily within the line.");
    fraDEPolarity->setToolTip("Polarity of data enable signal, when active data is present.");
    // Index 0 means data is active when DE is 0; index 1 means DE is 1.
    optDEPolarity[0]->setToolTip("Active data is present when DE = 0.");
    optDEPolarity[1]->setToolTip("Active data is present when DE = 1.");

    fraVideo->setToolTip("Settings for capturing video.");
    // Indices 0 and 1 are the two composite inputs and 2 is S-video; the standard array below is
    // NTSC, PAL, SECAM in index order.
    optVidInput[0]->setToolTip("Composite 1 input is used.");
    optVidInput[1]->setToolTip("Composite 2 input is used.");
    optVidInput[2]->setToolTip("S-video input is used.");
    optVidStandard[0]->setToolTip("NTSC is the video standard present.");
    optVidStandard[1]->setToolTip("PAL is the video standard present.");
    optVidStandard[2]->setToolTip("SECAM is the video standard present.");
    // Each of these five strings goes to two controls, the cwn and the cws control of the same
    // setting, so both always show the same help.
    const QString brightness = "Luminance Brightness (0 - 255, 255 is bright, 128 is ITU level, 0 is dark).";
    const QString contrast =
        "Luminance Contrast (-2 - 1.984, 1.063 is ITU level, 0 is luminance off, -1 is inverse luminance, -2 is inverse luminance).";
    const QString saturation =
        "Chrominance Saturation (-2 - 1.984, 1.063 is ITU level, 0 is color off, -1 is inverse chrominance -2 is inverse chrominance).";
    const QString hue = "Chrominance Hue (-180 to 178.6 deg. Phase).";
    const QString sharpness = "Sharpness Control (-8 to +7).";
    cwnVidLuminanceBrightness->setToolTip(brightness);
    cwsVidLuminanceBrightness->setToolTip(brightness);
    cwnVidLuminanceContrast->setToolTip(contrast);
    cwsVidLuminanceContrast->setToolTip(contrast);
    cwnVidChrominanceSaturation->setToolTip(saturation);
    cwsVidChrominanceSaturation->setToolTip(saturation);
    cwnVidChrominanceHue->setToolTip(hue);
    cwsVidChrominanceHue->setToolTip(hue);
    cwnSharpness->setToolTip(sharpness);
    cwsSharpness->setToolTip(sharpness);
}

} // namespace zr4
