#include "graphs_reports/utelvographs_serialplot.h"

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpobjects_shift.h"
#include "foundation/jarnmath_routines.h"
#include "record/uobjects_record.h"

#include <algorithm>

void TGraphSerialPlot::setDays(int32_t firstDay, int32_t endDay, float cmsPerDay, float cmsPerReadingInterval,
                               int32_t desiredHeight, bool useDesiredHeight)
{
    FStartDay = firstDay;
    FEndDay = endDay;
    FCMsPerDay = cmsPerDay;
    FCmsPerReadingInterval = cmsPerReadingInterval;
    FDesiredHeight = desiredHeight;
    FUseDesiredHeight = useDesiredHeight;
}

TDateTime TGraphSerialPlot::DayStart(int32_t day) const
{
    const TPseudoDayListReadOnly &days = *FData->PseudoDays();
    if (day < 0 || day >= days.Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(day));
    return days.getPseudoDayReadOnly(day)->StartDT();
}

int TGraphSerialPlot::DateTimeToX(TDateTime dateTime) const
{
    return CheckedAdd(CategoryLeft(0), RoundInt((dateTime - DayStart(FStartDay)) * FCategoryWidth));
}

// A day number fits 90 % of a day and half a centimetre; the scale's labels then must fit a day, down to
// a font of 1 pixel.
void TGraphSerialPlot::FitFont()
{
    TGraphCanvas &canvas = Canvas();
    canvas.FitFontToWidth(QStringLiteral(" 00"), static_cast<int>(Trunc(FCategoryWidth * 0.9L)));
    const int dayHeight = canvas.FontHeight();
    canvas.FitFontToWidth(QStringLiteral(" 00"), static_cast<int>(Trunc(PixelsPerCmX() * 0.5L)));
    const int cmHeight = canvas.FontHeight();
    canvas.setFontHeight(std::min(dayHeight, cmHeight));
    const auto measure = [&] {
        FFontHeight = CheckedAdd(canvas.TextHeight(QStringLiteral("0")), 1);
        FYScaleWidth = CheckedAdd(canvas.TextWidth(QStringLiteral("00000")), RoundInt(FFontHeight * 1.5L));
    };
    measure();
    while (FYScaleWidth > FCategoryWidth && canvas.FontHeight() > 1) {
        canvas.setFontHeight(canvas.FontHeight() - 1);
        measure();
    }
    FTitleHeight = CheckedMul(2, FFontHeight);
    FXScaleHeight = CheckedMul(2, FFontHeight);
}

// The step is the first, from one unit of the reading type up, at which the tick labels no longer collide.
// The range keeps at least three steps at every step size, so that a flat record never gets a plot of no
// height (nor a division by zero). Once the range is down to three steps a coarser step cannot give the
// labels more room when the height is fixed, nor when the steps have no height at all: the search ends
// there.
void TGraphSerialPlot::FitYRange()
{
    const float unit = FStepY;
    const long double lowest = FData->XYAnalysis()->MinY();
    const long double highest = FData->XYAnalysis()->MaxY();
    for (int i = 1;; ++i) {
        FStepY = static_cast<float>(i * static_cast<long double>(unit));
        FMinY = RoundDownToMultiple(lowest, FStepY);
        FMaxY = RoundUpToMultiple(highest, FStepY);
        if (3 * static_cast<long double>(FStepY) > FMaxY - FMinY)
            FMaxY = FMinY + 3 * static_cast<long double>(FStepY);
        if (FUseDesiredHeight) {
            const long double height =
                static_cast<long double>(FDesiredHeight) - FTitleHeight - FXScaleHeight;
            FStepYHeight =
                std::max(0, static_cast<int32_t>(CheckedInt32(Trunc(height * FStepY / (FMaxY - FMinY)))));
        } else {
            FStepYHeight = RoundInt(Canvas().LogPixelsY() / 2.54L * i * FCmsPerReadingInterval);
        }
        if (FFontHeight < FStepYHeight)
            return;
        if (FMaxY - FMinY <= 3 * static_cast<long double>(FStepY) && (FUseDesiredHeight || FStepYHeight <= 0))
            return;
    }
}

void TGraphSerialPlot::CalculateSizes()
{
    TRaveVuriPatientCategoryXValueYGraph::CalculateSizes();
    FRightWidth = 0;
    FCategoryWidth = RoundInt(PixelsPerCmX() * static_cast<long double>(FCMsPerDay));
    FNumCategories = CheckedAdd(CheckedSub(FEndDay, FStartDay), 1);
    FXScaleWidth = CheckedMul(FNumCategories, FCategoryWidth);
    // The font and the areas around the plot do not depend on the step, so they are fitted once.
    FitFont();
    FitYRange();
    CalculateYScaleHeight();
}

void TGraphSerialPlot::Draw()
{
    const TDFReadingType readingType = FData->PseudoDays()->ReadingType();
    const TReadingTypeInfo &info = ReadingTypeInfo(readingType);
    DrawHorizontalTitle(0, QStringLiteral("Serial Plot"));
    DrawVerticalTitle(0, info.Name);
    DrawStandardYAxis(info.Format);
    DrawDayScale();
    Canvas().Rectangle(CategoryLeft(0), YToPixel(FMaxY), CategoryRight(FEndDay - FStartDay) + 1,
                       YToPixel(FMinY) + 1);
    DrawWorkPeriods();
    DrawSleeps();
    DrawReadings();
}

void TGraphSerialPlot::DrawDayScale()
{
    TGraphCanvas &canvas = Canvas();
    const int y0 = YToPixel(FMinY);
    for (int32_t d = FStartDay; d <= FEndDay; ++d) {
        const int x = CategoryLeft(d - FStartDay);
        canvas.MoveTo(x, y0);
        canvas.LineTo(x, y0 + FFontHeight);
        canvas.TextOut(x + 1, y0 + 1, FormatDateTime(QStringLiteral(" dd"), DayStart(d)));
    }
    canvas.TextOut(CategoryLeft(0) + 1, y0 + FFontHeight + 1,
                   FormatDateTime(QStringLiteral(" mmmm yyyy"), DayStart(FStartDay)));
}

void TGraphSerialPlot::SetWorkPen(TelvoShiftType shiftType)
{
    TPenValues pen = Canvas().Pen();
    SetShiftTypePen(pen, FFontHeight, shiftType);
    Canvas().setPen(pen);
}

void TGraphSerialPlot::DrawWorkPeriods()
{
    SaveCanvasState();
    const int top = YToPixel(FMaxY) + 1;
    const int bottom = YToPixel(FMinY) + 1;
    for (int32_t d = FStartDay; d <= FEndDay; ++d) {
        const TWorkExposureLengthList &exposures = FData->AverageDay()->getByIndex(d)->WorkExposures();
        for (int i = 0; i < exposures.Count(); ++i) {
            const TWorkExposureLength &exposure = *exposures.getByIndex(i);
            int x1 = DateTimeToX(exposure.StartDT);
            // Keeps the frame line.
            if (x1 == CategoryLeft(0))
                ++x1;
            const int x2 = DateTimeToX(exposure.EndDT);
            const TelvoShiftType shift = ShiftTypeOfSpan(exposure.EndDT, exposure.StartDT);
            SetWorkPen(shift);
            DrawShiftPattern(Canvas(), GdiRect(x1, top, x2 + 1, bottom), shift, PixelsPerCmX() / 2);
        }
    }
    RestoreCanvasState();
}

void TGraphSerialPlot::DrawSleeps()
{
    SaveCanvasState();
    TGraphCanvas &canvas = Canvas();
    canvas.setPenClear(true);
    TBrushValues brush = canvas.Brush();
    SetShadingBrushColour(brush);
    canvas.setBrush(brush);
    const int top = YToPixel(FMaxY) + 1;
    const int bottom = YToPixel(FMinY) + 1;
    for (int32_t d = FStartDay; d <= FEndDay; ++d) {
        const TSleepingLengthList &sleeps = FData->AverageDay()->getByIndex(d)->Sleeps();
        for (int i = 0; i < sleeps.Count(); ++i) {
            const TSleepingLength &sleep = *sleeps.getByIndex(i);
            int x1 = DateTimeToX(sleep.StartDT);
            if (x1 == CategoryLeft(0))
                ++x1;
            canvas.Rectangle(x1, top, DateTimeToX(sleep.EndDT) + 1, bottom);
        }
    }
    RestoreCanvasState();
}

void TGraphSerialPlot::DrawReadings()
{
    SaveCanvasState();
    TGraphCanvas &canvas = Canvas();
    canvas.setPen(TPenValues{});
    canvas.setBrush(TBrushValues{});
    // The walk counts calendar days from the timeline's first date, which a caller's interpretation may
    // not share with the pseudo-days: nothing it draws may stray over the scales.
    canvas.ClipBegin(GdiRect(CategoryLeft(0), YToPixel(FMaxY), CategoryRight(FEndDay - FStartDay) + 1,
                             YToPixel(FMinY) + 1));
    const TDateTime t0 = FPatient->Timeline()->StartDate();
    const int h = FFontHeight / 5;
    const auto marker = [&](QPoint p) { canvas.Rectangle(p.x() - h, p.y() - h, p.x() + h, p.y() + h); };
    bool first = true;
    QPoint previous;
    for (const TSpirometryItemReadOnly *item : FData->PseudoDays()->Linearlist()) {
        if (item->ItemType() != oeInterpretedReading)
            continue;
        const TSpirometryInterpretedReadingReadOnly *reading = item->AsInterpretedReading();
        const TSpirometryReadingReadOnly *source = reading->SolarReading();
        if (!source)
            continue;
        const TDateTime dt = source->DateTime();
        if (dt < t0 + FStartDay)
            continue;
        if (dt > t0 + FEndDay + 1)
            break;
        const QPoint point(DateTimeToX(dt), YToPixel(reading->Reading()));
        if (first) {
            canvas.MoveTo(point.x(), point.y());
            first = false;
        } else {
            BeforeReadingLine();
            canvas.LineTo(point.x(), point.y());
            AfterReadingLine();
            // The marker goes over both lines that meet at it.
            marker(previous);
        }
        previous = point;
    }
    AfterReadingLine();
    if (!first)
        marker(previous);
    canvas.ClipEnd();
    RestoreCanvasState();
}

void TGraphSerialPlotBlackWhite::SetWorkPen(TelvoShiftType shiftType)
{
    TPenValues pen = Canvas().Pen();
    SetShiftTypePenThick(pen, FFontHeight, shiftType);
    Canvas().setPen(pen);
}

void TGraphSerialPlotBlackWhite::BeforeReadingLine()
{
    TPenValues pen = Canvas().Pen();
    pen.Width = RoundInt(FFontHeight / 8.0L);
    Canvas().setPen(pen);
}

void TGraphSerialPlotBlackWhite::AfterReadingLine()
{
    TPenValues pen = Canvas().Pen();
    pen.Width = 1;
    Canvas().setPen(pen);
}
