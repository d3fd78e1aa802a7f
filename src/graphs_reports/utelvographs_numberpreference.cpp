#include "graphs_reports/utelvographs_numberpreference.h"

#include "analysis/ucalcobjects.h"
#include "foundation/sysutils.h"

#include <algorithm>

namespace {

// A whole number of pixels that holds the part: value / parts rounded up (value not negative).
int32_t CeilDiv(int32_t value, int32_t parts)
{
    return CheckedAdd(value, parts - 1) / parts;
}

} // namespace

bool TGraphNumberPreference::AnyData()
{
    // Answered from the counts alone: the graph may have no canvas left to measure on.
    LoadData();
    return FNumberPreference && FNumberPreference->Count() > 0;
}

void TGraphNumberPreference::CalculateSizes()
{
    TRaveVuriPatientCategoryXValueYGraph::CalculateSizes();
    FScale = 1.0F;
    LoadData();
    FStepY = 20;
    FNumCategories = 10;
    FCategoryWidth = RoundInt(PixelsPerCmX() * 0.3L);
    FStepYHeight = RoundInt(PixelsPerCmY() * 0.5L);
    // The areas around the plot keep the height of the canvas's own font; the digits get a smaller one.
    const int32_t fontHeight = FFontHeight;
    TGraphCanvas &canvas = Canvas();
    canvas.FitFontToWidth(QStringLiteral("0"), RoundInt(FCategoryWidth * 0.4L));
    // On a screen the font cannot shrink below a readable size: the graph grows round its texts instead,
    // as they are on paper. A digit takes two fifths of its category, the Y title the plot's height, the
    // top label half a line above the plot and the digits a line below it.
    const int32_t textHeight = canvas.TextHeight(QStringLiteral("Ag"));
    FCategoryWidth =
        std::max(FCategoryWidth, CeilDiv(CheckedMul(canvas.TextWidth(QStringLiteral("0")), 5), 2));
    FXScaleWidth = CheckedMul(10, FCategoryWidth);
    FMinY = 0;
    FMaxY = 100;
    // The ones and tens graphs stand side by side: both take the height of the longer title.
    const auto &titles = ReadingTypeInfo(FData->PseudoDays()->ReadingType());
    const int32_t titleLength =
        std::max(canvas.TextWidth(titles.OnesNumPrefTitle), canvas.TextWidth(titles.TensNumPrefTitle));
    constexpr int32_t steps = 5;
    FStepYHeight = std::max(FStepYHeight, CeilDiv(titleLength, steps));
    CalculateYScaleHeight();
    FTitleHeight = std::max(fontHeight / 2, CeilDiv(textHeight, 2));
    FXScaleHeight = std::max(fontHeight, CheckedAdd(textHeight, 1));
    FYScaleWidth = CheckedAdd(canvas.TextWidth(QStringLiteral("0000")),
                              RoundInt(std::max(fontHeight, textHeight) * 2.0L));
}

void TGraphNumberPreference::Draw()
{
    TGraphCanvas &canvas = Canvas();
    const int y0 = YToPixel(FMinY);
    const int tickEnd = y0 + FFontHeight / 3;
    for (int digit = 0; digit < 10; ++digit) {
        canvas.MoveTo(CategoryLeft(digit), y0);
        canvas.LineTo(CategoryLeft(digit), tickEnd);
        DrawCentredText(CategoryLeft(digit), CategoryRight(digit), QString::number(digit), y0 + 1);
    }
    canvas.MoveTo(CategoryRight(9), YToPixel(FMaxY));
    canvas.LineTo(CategoryRight(9), tickEnd);
    DrawStandardYAxis(QStringLiteral("%.0f"));
    DrawVerticalTitle(0, FYTitle);
    if (!FNumberPreference)
        return;
    SaveCanvasState();
    canvas.setBrush(TBrushValues{RGBColour(150, 150, 150), bsSolid});
    for (int digit = 0; digit < 10; ++digit) {
        const QRect bar = CategoryBarRect(digit, FNumberPreference->getFrequency(digit) * 100.0L);
        canvas.Rectangle(bar);
    }
    RestoreCanvasState();
}

void TGraphOnesNumberPreference::LoadData()
{
    CheckData();
    FNumberPreference = FData->NumberFrequencies()->Ones();
    FYTitle = ReadingTypeInfo(FData->PseudoDays()->ReadingType()).OnesNumPrefTitle;
}

void TGraphTensNumberPreference::LoadData()
{
    CheckData();
    FNumberPreference = FData->NumberFrequencies()->Tens();
    FYTitle = ReadingTypeInfo(FData->PseudoDays()->ReadingType()).TensNumPrefTitle;
}
