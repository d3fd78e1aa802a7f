#pragma once
// The data sheet's cell colours, and the hue, luminance and saturation scale on which a selected cell's
// colour is lightened: 0 to 240 for each, as the desktop's colour dialogs count them, not QColor's HSL.
// The conversions work in whole numbers and round as that scale does, so a colour goes through them with
// the same steps every time.

#include "foundation/telvoconstants.h"

struct THLSColour
{
    int Hue = 0;
    int Luminance = 0;
    int Saturation = 0;

    bool operator==(const THLSColour &other) const = default;
};

// The scale's top: each of hue, luminance and saturation runs from 0 to it. A grey has no hue and gets
// two thirds of it.
constexpr int HLSMax = 240;

// Of a colour 0x00BBGGRR.
THLSColour ColorRGBToHLS(TColor colour);
TColor ColorHLSToRGB(const THLSColour &hls);

// A selected cell: luminance halfway towards the middle (127), saturation less by three quarters of
// itself, or by 40 when that is more, and not below 0. White becomes light grey.
TColor SelectedCellColour(TColor colour);

// Colours the grid uses, as 0x00BBGGRR.
constexpr TColor MDEWhite = 0x00FFFFFF;
// Two pseudo-days over one stretch of time.
constexpr TColor MDEOverlapRed = 0x000000FF;
// The first and last cell of a pseudo-day.
constexpr TColor MDEDayEndGrey = 0x00909090;
// Pseudo-days alternate between these by their index: even teal, odd blue.
constexpr TColor MDEEvenDayTeal = 0x00808000;
constexpr TColor MDEOddDayBlue = 0x00C08000;
