/*
 * Builds the interpretation report's style table by taking the inherited one and then overwriting
 * selected entries by index, so an index not set here keeps its default look.
 */
#include "graphs_reports/ucreatetelvoreport_styles.h"

namespace {

// RGB(190, 190, 190).
constexpr TColor cBandGrey = 12500670;

} // namespace

void TReportStyle::CreateStyles(int PixelsPerInch)
{
    // TTelvoStyle adds nothing of its own, so this reaches the default table; the settings below
    // go over it and must come after.
    TTelvoStyle::CreateStyles(PixelsPerInch);
    const auto heading = [&](int index, int size) {
        SetTextStyle(index, PixelsPerInch, QStringLiteral("Arial"), size, TJarnReportFontStyles(fsBold), 1,
                     craLeft, clBlack);
    };
    heading(1, 14);
    heading(2, 12);
    heading(19, 10);
    // Above, below, left, right; no page flags.
    SetSpacings(0, 15, 0, 15, 0, false, false, false, false);
    SetSpacings(1, 30, 0, 0, 0, false, false, false, false);
    SetSpacings(2, 20, 0, 0, 0, false, false, false, false);
    SetSpacings(7, 15, 0, 0, 0, false, false, false, false);
    SetSpacings(10, 15, 5, 0, 0, false, false, false, false);
    SetSpacings(11, 15, 5, 0, 0, false, false, false, false);
    SetSpacings(16, 15, 0, 15, 0, false, false, false, false);
    // In the order given above: no space above or below, 20 in from both left and right.
    SetSpacings(17, 0, 0, 20, 20, false, false, false, false);
    // Brush and pen share one colour, so the band shows no outline; change both together.
    SetBrush(20, QImage(), cBandGrey, bsSolid);
    SetPen(20, cBandGrey, 1, psSolid);
}
