#include "graphs_reports/udrawmaxminmeangraph.h"

#include "analysis/ucalcobjects.h"
#include "foundation/dates.h"
#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/jarnmath_routines.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/utelvographs.h"
#include "record/uobjects_record.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr TColor Black = 0;
constexpr TColor Red = 255;
constexpr TColor White = 0xFFFFFF;

const TExtendedMaxMinMeanTotalSDReadOnly &PefOfDay(const TCalculateTelvo2bScore &data, int32_t day)
{
    return *data.AverageDay()->getByIndex(day)->PEF();
}

// Draws the lines of one pen, leaving out those that cannot reach the canvas's kept area. The first is
// drawn wherever it lies: a picture records the painter's state with the first thing drawn in it, and
// the states it records decide how it groups what it replays, which must not depend on the kept area.
// Nothing may change the painter's state while the lines are drawn.
class TLinesOfOnePen
{
public:
    explicit TLinesOfOnePen(TGraphCanvas &canvas) : FCanvas(canvas)
    {
        FLeavingOut = canvas.KeptXRange(FLeft, FRight);
    }
    void MoveTo(int32_t x, int32_t y) { FCanvas.MoveTo(x, y); }
    void LineTo(int32_t x, int32_t y)
    {
        const int32_t from = FCanvas.PenX();
        if (LeavingOut() && (std::max(from, x) < FLeft || std::min(from, x) > FRight)) {
            FCanvas.MoveTo(x, y);
            return;
        }
        FCanvas.LineTo(x, y);
        FDrawn = true;
    }
    // Whether a line wholly left of Left or right of Right is left out from now on.
    bool LeavingOut() const { return FDrawn && FLeavingOut; }
    qreal Left() const { return FLeft; }
    qreal Right() const { return FRight; }

private:
    TGraphCanvas &FCanvas;
    bool FLeavingOut = false;
    qreal FLeft = 0;
    qreal FRight = 0;
    bool FDrawn = false;
};

// The last of the days from..to whose lines lie wholly left of the kept area, from - 1 when there is none.
// A day's lines reach from its centre to the day before's centre and half a column on.
int32_t LastDayLeftOf(const TLinesOfOnePen &lines, int32_t from, int32_t to, int32_t halfWidth,
                      const std::function<int32_t(int32_t day)> &xOf)
{
    const auto left = [&](int32_t day) { return xOf(day) + halfWidth < lines.Left(); };
    if (from > to || !left(from))
        return from - 1;
    // The days left of it come first: halve the days after the last one known to be left.
    int32_t found = from;
    int32_t beyond = to + 1;
    while (beyond - found > 1) {
        const int32_t middle = found + (beyond - found) / 2;
        (left(middle) ? found : beyond) = middle;
    }
    return found;
}

// The run rule of the daily lines over the days first to last: a day with a value joins the days next to
// it that have one, a run starts afresh after a day without, and a day alone is a level segment half a
// column to each side of its centre. yOf answers false for a day without a value; xOf steps by at least
// a column (twice halfWidth) a day.
void DrawRuns(TGraphCanvas &canvas, int32_t first, int32_t last, int32_t halfWidth,
              const std::function<int32_t(int32_t day)> &xOf,
              const std::function<bool(int32_t day, int32_t &y)> &yOf)
{
    TLinesOfOnePen lines(canvas);
    // Each day's value is asked once: the day before's, the day's own and the next day's are kept.
    bool previous = false;
    int32_t y = 0;
    bool present = first <= last && yOf(first, y);
    for (int32_t day = first; day <= last; ++day) {
        if (lines.LeavingOut()) {
            // Days whose lines would all be left out are passed over (a long record's chart keeps a few
            // weeks of it), up to the last day, which leaves the pen where drawing every day leaves it.
            const int32_t passed = day > first && xOf(day - 1) > lines.Right()
                                       ? last - 1
                                       : LastDayLeftOf(lines, day, last - 1, halfWidth, xOf);
            if (passed >= day) {
                int32_t passedY = y;
                const bool passedPresent = passed == day ? present : yOf(passed, passedY);
                // Where the pen stands after the day passed, for a line from it to the next day.
                if (passedPresent)
                    lines.MoveTo(xOf(passed), passedY);
                previous = passedPresent;
                day = passed + 1;
                present = yOf(day, y);
            }
        }
        int32_t nextY = 0;
        const bool next = day < last && yOf(day + 1, nextY);
        if (present) {
            const int32_t x = xOf(day);
            if (!next && !previous) {
                lines.MoveTo(x - halfWidth, y);
                lines.LineTo(x + halfWidth, y);
            } else if (!previous) {
                lines.MoveTo(x, y);
            } else {
                lines.LineTo(x, y);
            }
        }
        previous = present;
        present = next;
        y = nextY;
    }
}

TPenValues SolidPen(TColor colour, int width = 1)
{
    return TPenValues{colour, width, psSolid, pmCopy};
}

// The day of the month as FormatDateTime's "dd" writes it, without reading a pattern for every cell.
QString DayOfMonthText(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    const QChar digits[2] = {QChar(u'0' + day / 10), QChar(u'0' + day % 10)};
    return QString(digits, 2);
}

// Which letters of the Additional row a day has, one bit each: a missing waking reading, comments, an
// exclusion.
enum : uint8_t
{
    MissingWRFlag = 1,
    CommentsFlag = 2,
    ExcludedFlag = 4,
    FlagCombinations = 8
};

uint8_t DayFlagBits(const TPseudoDayReadOnly &day)
{
    return static_cast<uint8_t>((day.AnyMissingWRs() ? MissingWRFlag : 0) |
                                (!day.Comments().empty() ? CommentsFlag : 0) |
                                (day.Excluded() ? ExcludedFlag : 0));
}

QString DayFlagsText(uint8_t bits)
{
    QString flags;
    if (bits & MissingWRFlag)
        flags += QLatin1Char('w');
    if (bits & CommentsFlag)
        flags += QLatin1Char('c');
    if (bits & ExcludedFlag)
        flags += QLatin1Char('e');
    return flags;
}

// The letters of the Additional row.
QString DayFlags(const TPseudoDayReadOnly &day)
{
    return DayFlagsText(DayFlagBits(day));
}

// Which combinations of letters the days have, one bit each. A record's days have at most eight.
uint8_t DayFlagCombinations(const TPseudoDayListReadOnly &days, int32_t dayCount)
{
    uint8_t present = 0;
    for (int32_t d = 0; d < dayCount; ++d)
        present |= static_cast<uint8_t>(1U << DayFlagBits(*days.getPseudoDayReadOnly(d)));
    return present;
}

// The first letter of the day's name ("ddd"), Sunday first as DayOfWeek counts.
QString DayLetter(TDateTime value)
{
    return QString(QChar(QLatin1Char("SMTWTFS"[DayOfWeek(value) - 1])));
}

// The label of the day's month on the day table, with its year where one starts: what FormatDateTime makes
// of the day, which depends only on the year and month it decodes. A chart of years labels the same months
// at every drawing, and formatting them costs more than looking them up.
QString MonthLabel(TDateTime day, bool withYear)
{
    int year = 0, month = 0, dayOfMonth = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(day, year, month, dayOfMonth, hour, minute, second, msec);
    thread_local QHash<int, QString> labels;
    const int key = (year * 16 + month) * 2 + int(withYear);
    if (const auto found = labels.constFind(key); found != labels.cend())
        return *found;
    // A few thousand years of months at most.
    if (labels.size() > 100000)
        labels.clear();
    return *labels.insert(
        key, FormatDateTime(withYear ? QStringLiteral("mmmm, yyyy") : QStringLiteral("mmmm"), day));
}

} // namespace

// ---- TDrawDVGraph ----

TGraphCanvas &TDrawDVGraph::Canvas() const
{
    if (!GraphCanvas)
        throw Exception(QStringLiteral("TDrawDVGraph has no canvas"));
    return *GraphCanvas;
}

int TDrawDVGraph::GraphHeight() const
{
    return static_cast<int>(Trunc(TwentyPcntHeight * 2.5L)) + FontHeight / 2 + 2;
}

int TDrawDVGraph::YPosOfPercent(long double percent) const
{
    return RoundInt(GraphHeight() + YOffset - percent * 2.5L * TwentyPcntHeight / 50);
}

float TDrawDVGraph::DVOfDay(int32_t day) const
{
    const TDVTypes dv = Data->GetPefsDV(day);
    return DVType == 0 ? dv.P : dv.WR;
}

int32_t TDrawDVGraph::ReadingCountOfDay(int32_t day) const
{
    return PefOfDay(*Data, day).Count();
}

void TDrawDVGraph::DrawGraph()
{
    yaxis = XOffset + YAxisXPosition;
    endy = DayWidth * DaysToDraw + yaxis;
    DrawAxes();
    DrawTitle();
    DrawCurve();
    DrawLegend();
}

QRect TDrawDVGraph::ClipRegion() const
{
    return GdiRect(yaxis, YPosOfPercent(50), endy, YPosOfPercent(0));
}

void TDrawDVGraph::SetCurvePen()
{
    TPenValues pen = Canvas().Pen();
    if (DVType == 1) {
        pen.Style = psDot;
        pen.Width = 1;
    } else {
        pen.Style = psSolid;
        pen.Width = RoundInt(FontHeight / 15.0L);
    }
    Canvas().setPen(pen);
}

void TDrawDVGraph::DrawAxes()
{
    TGraphCanvas &canvas = Canvas();
    const int y0 = YPosOfPercent(0);
    const int y20 = YPosOfPercent(20);
    const int y50 = YPosOfPercent(50);
    for (const int x : {yaxis, endy}) {
        canvas.MoveTo(x, y0);
        canvas.LineTo(x, y50);
    }
    for (const auto &[y, label] :
         {std::pair{y20, QStringLiteral("20%")}, std::pair{y50, QStringLiteral("50%")}}) {
        canvas.MoveTo(yaxis - AvFontWidth, y);
        canvas.LineTo(endy, y);
        canvas.TextOut(yaxis - AvFontWidth - canvas.TextWidth(label), y - FontHeight / 2, label);
    }
}

void TDrawDVGraph::DrawTitle()
{
    TGraphCanvas &canvas = Canvas();
    const QString title = QStringLiteral("D.V.");
    const int y0 = YPosOfPercent(0);
    canvas.VerticalTextOut(FontHeight / 2, y0 - (y0 - YPosOfPercent(50) - canvas.TextWidth(title)) / 2,
                           title);
}

void TDrawDVGraph::DrawCurve()
{
    TGraphCanvas &canvas = Canvas();
    DVType = Data->PseudoDays()->Predicted() <= 0 ? 1 : 0;
    SetCurvePen();
    const int32_t last = std::min(FirstDayIndex + DaysToDraw - 1, Data->AverageDay()->Count() - 1);
    canvas.ClipBegin(ClipRegion());
    DrawRuns(
        canvas, FirstDayIndex, last, DayWidth / 2,
        [&](int32_t day) { return yaxis + DayWidth - DayWidth / 2 + (day - FirstDayIndex) * DayWidth; },
        [&](int32_t day, int32_t &y) {
            // A range needs two readings.
            if (ReadingCountOfDay(day) < 2)
                return false;
            y = YPosOfPercent(DVOfDay(day));
            return true;
        });
    canvas.ClipEnd();
}

QString TDrawDVGraph::LegendText() const
{
    return DVType == 1 ? QStringLiteral("By Whole Record Mean") : QStringLiteral("By Predicted");
}

void TDrawDVGraph::DrawLegend()
{
    if (!ShowLegend)
        return;
    TGraphCanvas &canvas = Canvas();
    const int y50 = YPosOfPercent(50);
    canvas.MoveTo(endy + 5, y50 + FontHeight / 2);
    canvas.LineTo(endy + DayWidth + 5, y50 + FontHeight / 2);
    canvas.TextOut(endy + DayWidth + 6, y50, LegendText());
}

// ---- TDrawMaxMinMeanGraph ----

TDrawMaxMinMeanGraph::TDrawMaxMinMeanGraph(TGraphCanvas *canvas) : FDrawDVGraph(CreateDVGraph())
{
    GraphCanvas = canvas;
    if (canvas) {
        ResetBrush();
        ResetPen();
    }
}

TDrawMaxMinMeanGraph::~TDrawMaxMinMeanGraph() = default;

std::unique_ptr<TDrawDVGraph> TDrawMaxMinMeanGraph::CreateDVGraph()
{
    return std::make_unique<TDrawDVGraph>();
}

TGraphCanvas &TDrawMaxMinMeanGraph::Canvas() const
{
    if (!GraphCanvas)
        throw Exception(QStringLiteral("%1 has no canvas").arg(ClassName()));
    return *GraphCanvas;
}

void TDrawMaxMinMeanGraph::setInputData(const TSpirometryRecordReadOnly *patient,
                                        const TCalculateTelvo2bScore *data,
                                        const TCalculateTelvo2bScore *solarData, bool hideComplexScores,
                                        IProcessUserMessage *messageProcessor)
{
    FPatient = patient;
    FData = data;
    FSolarData = solarData;
    FHideComplexScores = hideComplexScores;
    FMessageProcessor = messageProcessor;
    PrepareData();
}

bool TDrawMaxMinMeanGraph::GetAnyData() const
{
    return FDataToUse && FDataToUse->DataValid();
}

void TDrawMaxMinMeanGraph::PrepareData()
{
    FDataValid = false;
    FDataToUse = nullptr;
    FDayCount = 0;
    FDayFlagCombinations.reset();
    FDataIncludeRanges.reset();
    if (!FData || !FPatient)
        return;
    if (FPatient->Comments()->AnyExclusions()) {
        // The excluded days are shown too, shaded, so their values come from an interpretation that
        // keeps them.
        TInterpretationContainer settings;
        settings.Editable()->Copy(*FData->Interpreter()->InterpretationReadOnly());
        settings.Editable()->setExcludeRanges(false);
        TProcessMessageSupress dropped;
        IProcessUserMessage &sink = FMessageProcessor ? *FMessageProcessor : dropped;
        std::shared_ptr<const TCalculateTelvo2bScore> calculation;
        if (FCalculator)
            calculation = FCalculator(*settings.Locked(), sink);
        else
            calculation = CalculateRecord(*FPatient, *settings.Locked(), sink);
        if (!calculation->DataValid())
            return;
        FDataIncludeRanges = std::move(calculation);
        FDataToUse = FDataIncludeRanges.get();
    } else {
        FDataToUse = FData;
    }
    // A calculation that failed shows nothing, and neither does a record without a day of readings.
    const TAverageEverythingByDayList &days = *FDataToUse->AverageDay();
    if (!FDataToUse->DataValid() || days.Maxs()->Count() == 0)
        return;
    FDayCount = days.Count();
    PrepareLastMonthLabel();
    const TDemographicReadOnly &demographic = *FPatient->Demographic();
    FRoundTo = demographic.ReadingTypeMajorUnit();
    FPredicted = demographic.getPredicteds(FData->Interpreter()->InterpretationReadOnly()->ReadingType());
    const long double maxOfMax = days.Maxs()->Max();
    const long double minOfMin = days.Mins()->Min();
    long double low = minOfMin;
    if (FPredicted > 0 && std::abs(FPredicted - maxOfMax) < 1000) {
        FMaxPef = RoundUpToMultiple(std::max<long double>(FPredicted, maxOfMax), FRoundTo);
        low = std::min<long double>(FPredicted, minOfMin);
    } else {
        FMaxPef = RoundUpToMultiple(maxOfMax, FRoundTo);
    }
    FMinPef = RoundDownToMultiple(low, FRoundTo);
    // At least eight steps, widened a step at each end.
    for (int64_t n = Trunc((FMaxPef - FMinPef) / FRoundTo); n < 8; n += 2) {
        FMaxPef += FRoundTo;
        FMinPef -= FRoundTo;
    }
    FDataValid = FMaxPef != FMinPef;
}

void TDrawMaxMinMeanGraph::SetChartFont()
{
    TGraphCanvas &canvas = Canvas();
    QFont font = canvas.Font();
    font.setFamily(QStringLiteral("Arial"));
    canvas.setFont(font);
    canvas.FitFontToWidth(QStringLiteral("00"),
                          std::min(static_cast<int>(Trunc(FHalfCM * 0.8L)), FHalfCM - 2 * (FCellMargin + 1)));
}

void TDrawMaxMinMeanGraph::CalculateLayout()
{
    if (!FDataValid)
        return;
    TGraphCanvas &canvas = Canvas();
    // Half scale halves the value axis only: day columns stay half a centimetre wide.
    FOneCM = RoundInt(canvas.LogPixelsY() / 2.54L * fscale);
    FHalfCM = RoundInt(canvas.LogPixelsX() / 2.54L * 0.5L);
    FCellMargin = std::max(CellMargin, RoundInt(CellMargin * canvas.LogPixelsX() / 96.0L));
    canvas.FitFontToWidth(QStringLiteral("ecw"), FHalfCM - 2 * (FCellMargin + 1));
    FAdditionalFont = canvas.Font();
    FAdditionalFontHeight = canvas.TextHeight(QStringLiteral("Ag"));
    // Paper keeps half a centimetre a day, the fonts fitted inside the day table's margins. A screen's
    // fonts cannot shrink below a readable size: there the columns widen until the texts keep them.
    const bool readableFloor = canvas.MinimumScreenFontHeight() > 1;
    const int32_t flagsWidth = readableFloor ? WidestDayFlags() : 0;
    SetChartFont();
    FFontHeight = canvas.TextHeight(QStringLiteral("Ag"));
    FAvFontWidth = canvas.TextWidth(QStringLiteral("A"));
    if (readableFloor)
        FHalfCM =
            std::max({FHalfCM, CheckedAdd(canvas.TextWidth(QStringLiteral("00")), 2 * (FCellMargin + 1)),
                      CheckedAdd(flagsWidth, 2 * (FCellMargin + 1))});
    FDrawDVGraph->TwentyPcntHeight = FOneCM;
    FDrawDVGraph->FontHeight = FFontHeight;
    FDVGraphHeight = FDrawDVGraph->GraphHeight();
    FYScaleHeight = RoundInt((FMaxPef - FMinPef) / FRoundTo * FOneCM);
    Miny = FDVGraphHeight + FYScaleHeight;
    Maxy = FDVGraphHeight;
    FYScaleWidth = canvas.TextWidth(QStringLiteral("Work Hours0"));
    FXScaleHeight = AdditionalRowHeight() + (TableRowHeight() + 1) * 6;
    LegendBoxSize = FHalfCM + 2;
    FMonthLabelOverhang = MonthLabelOverhang();
    // The legend's boxes, the gap after them and its longest text (DrawLegend).
    FDaysForlegend = (canvas.TextWidth(QStringLiteral("Patient worked an afternoon shift")) + FHalfCM +
                      LegendGap() + 2 + 2 * (FFontHeight / 5) + FMonthLabelOverhang) /
                         FHalfCM +
                     1;
    SetExtents();
    DaysPerScreen = static_cast<int32_t>(Trunc(static_cast<long double>(FXExtent - FYScaleWidth) / FHalfCM));
    // Centred when the canvas is taller than the chart (with its legend).
    FYOffset = std::max(0, (FYExtent - PictureHeight()) / 2);
    const int32_t daysLeft = std::max(0, FDayCount - FFirstDayIndex);
    FullDaysDisplayed = std::min({DaysPerScreen, FDayCount + FDaysForlegend, daysLeft});
    // One partly visible column at the right edge.
    FDaysDisplayed = std::max(0, std::min(FullDaysDisplayed + 1, daysLeft));
    FDaysDisplayable = DaysPerScreen;
}

int32_t TDrawMaxMinMeanGraph::WidestDayFlags()
{
    // The days' letters stay as they are while the data does; each combination is measured, not each day:
    // thousands of days at every layout of a long record.
    if (!FDayFlagCombinations)
        FDayFlagCombinations = DayFlagCombinations(*FDataToUse->PseudoDays(), FDayCount);
    const TGraphCanvas &canvas = Canvas();
    int32_t widest = 0;
    for (uint8_t bits = 0; bits < FlagCombinations; ++bits)
        if (*FDayFlagCombinations & (1U << bits))
            widest = std::max(widest, canvas.TextWidth(DayFlagsText(bits)));
    return widest;
}

int32_t TDrawMaxMinMeanGraph::ChartHeight() const
{
    return FYScaleHeight + FXScaleHeight + FDVGraphHeight;
}

int32_t TDrawMaxMinMeanGraph::TotalHeight() const
{
    return PictureHeight() + 1;
}

int32_t TDrawMaxMinMeanGraph::PictureHeight() const
{
    // At half scale the legend is taller than the plot and its table: it would be cut off.
    if (!FShowLegend || !FPatient)
        return ChartHeight();
    return std::max(ChartHeight(), FDVGraphHeight + LegendRows() * (LegendBoxSize + 1));
}

int32_t TDrawMaxMinMeanGraph::TotalWidth() const
{
    return CheckedAdd(CheckedMul(FDayCount + FDaysForlegend, FHalfCM), FYScaleWidth);
}

bool TDrawMaxMinMeanGraph::FitsOnCanvas()
{
    if (!FDataValid)
        return true;
    CalculateLayout();
    return FDayCount + FDaysForlegend < FDaysDisplayable;
}

int32_t TDrawMaxMinMeanGraph::DayIndexAtPos(int32_t x, int32_t) const
{
    if (!FDataValid || x <= FYScaleWidth || FHalfCM <= 0)
        return -1;
    const int32_t i =
        FFirstDayIndex + static_cast<int32_t>(Trunc(static_cast<long double>(x - FYScaleWidth) / FHalfCM));
    return i < FDayCount ? i : -1;
}

TGdiRect TDrawMaxMinMeanGraph::DayRect(int32_t index) const
{
    TGdiRect rect;
    rect.Top = FYOffset + FDVGraphHeight;
    rect.Bottom = rect.Top + FYScaleHeight;
    rect.Left = XPosOfCategory(index);
    rect.Right = rect.Left - 1 + FHalfCM;
    return rect;
}

TGdiRect TDrawMaxMinMeanGraph::DaysRect(int32_t startIndex, int32_t endIndex) const
{
    TGdiRect rect = DayRect(startIndex);
    rect.Right = CheckedAdd(CheckedMul(endIndex - FFirstDayIndex + 1, FHalfCM), FYScaleWidth) - 1;
    return rect;
}

int32_t TDrawMaxMinMeanGraph::XPosOfCategory(int32_t index) const
{
    return CheckedAdd(CheckedMul(index - FFirstDayIndex, FHalfCM), FYScaleWidth) + 1;
}

int32_t TDrawMaxMinMeanGraph::XPosOfDateTime(bool first, TDateTime dt) const
{
    if (!FDataToUse)
        return -1;
    const TPseudoDayListReadOnly &days = *FDataToUse->PseudoDays();
    int32_t found = -1;
    for (int32_t d = std::max(0, FFirstDayIndex); d < days.Count(); ++d) {
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(d);
        if (found == -1 && d > 0 && dt <= day.StartDT() && dt >= days.getPseudoDayReadOnly(d - 1)->EndDT())
            return (d - FFirstDayIndex) * FHalfCM + FYScaleWidth;
        if (day.StartDT() <= dt && dt <= day.EndDT()) {
            found = d;
            if (first)
                break;
        } else if (found != -1) {
            // Days follow one another: no later day holds it.
            break;
        }
    }
    if (found == -1)
        return -1;
    const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(found);
    const TDateTime length = day.EndDT() - day.StartDT();
    const long double fraction = length == 0 ? 0 : (dt - day.StartDT()) / length;
    return (found - FFirstDayIndex) * FHalfCM + static_cast<int32_t>(Trunc(fraction * FHalfCM)) +
           FYScaleWidth;
}

int32_t TDrawMaxMinMeanGraph::YPosOfVal(long double v) const
{
    return RoundInt(static_cast<long double>(Maxy - Miny) / (FMaxPef - FMinPef) * (v - FMinPef) +
                    (FYOffset + Miny));
}

int32_t TDrawMaxMinMeanGraph::YPosOfCustomVal(int32_t timeline, long double v) const
{
    const TCustomTimelineReadOnly &custom =
        *FPatient->Demographic()->CustomTimelines()->getCustomTimelineReadOnly(timeline);
    const long double min = custom.Min();
    const long double max = custom.Max();
    if (max == min)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return RoundInt(static_cast<long double>(Maxy - Miny) / (max - min) * (v - min) + (FYOffset + Miny));
}

int32_t TDrawMaxMinMeanGraph::DayIndexOfDateTime(TDateTime dt) const
{
    const TPseudoDayListReadOnly &days = *FData->PseudoDays();
    for (int32_t d = 0; d < days.Count(); ++d)
        if (days.getPseudoDayReadOnly(d)->EndDT() > dt)
            return d;
    return days.Count() - 1;
}

bool TDrawMaxMinMeanGraph::SpanVisible(int32_t startIndex, int32_t endIndex) const
{
    return !(startIndex > FFirstDayIndex + FDaysDisplayed || endIndex < FFirstDayIndex);
}

bool TDrawMaxMinMeanGraph::ClampToPlot(int32_t &x) const
{
    if (x < FYScaleWidth) {
        x = FYScaleWidth;
        return false;
    }
    // The last column's right edge, on the plot's right axis: the legend lies beyond it. A chart drawn in
    // part (a page's piece, a window's width) ends at its own edge, so that the score of a complex running
    // on past it stands over the part shown, not past the edge or half over it.
    const int32_t limit = std::min(DayRect(FDayCount - 1).Right, FXExtent - 1);
    if (x > limit) {
        x = limit;
        return false;
    }
    return true;
}

void TDrawMaxMinMeanGraph::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    QPainter *painter = Canvas().Painter();
    if (!painter || right <= left || bottom <= top)
        return;
    // The pen runs inside the rectangle, as on the platform.
    const qreal pen = Canvas().PenClear() ? 0 : painter->pen().widthF();
    painter->drawEllipse(QRectF(left + pen / 2, top + pen / 2, right - left - pen, bottom - top - pen));
}

void TDrawMaxMinMeanGraph::OpaqueTextOut(int32_t x, int32_t y, const QString &text)
{
    TGraphCanvas &canvas = Canvas();
    const TPenValues pen = canvas.Pen();
    const bool penClear = canvas.PenClear();
    const TBrushValues brush = canvas.Brush();
    canvas.setPenClear(true);
    canvas.setBrush(TBrushValues{White, bsSolid});
    canvas.Rectangle(x, y, x + canvas.TextWidth(text), y + canvas.TextHeight(text));
    canvas.setPen(pen);
    canvas.setPenClear(penClear);
    canvas.setBrush(brush);
    canvas.TextOut(x, y, text);
}

void TDrawMaxMinMeanGraph::ResetPen()
{
    Canvas().setPen(SolidPen(Black));
}

void TDrawMaxMinMeanGraph::ResetBrush()
{
    Canvas().setBrush(TBrushValues{White, bsSolid});
}

void TDrawMaxMinMeanGraph::SetShiftPen(TelvoShiftType shift)
{
    TPenValues pen = Canvas().Pen();
    SetShiftTypePen(pen, FFontHeight, shift);
    Canvas().setPen(pen);
}

void TDrawMaxMinMeanGraph::SetExclusionBrush()
{
    TBrushValues brush = Canvas().Brush();
    SetShadingBrush(brush);
    Canvas().setBrush(brush);
}

void TDrawMaxMinMeanGraph::SetLinePen(TAggregateType aggregate)
{
    TPenValues pen = SolidPen(Black);
    SetAggregatePen(aggregate, pen);
    Canvas().setPen(pen);
}

void TDrawMaxMinMeanGraph::DrawShiftBox(const TGdiRect &rect, TelvoShiftType shift)
{
    SetShiftPen(shift);
    DrawShiftPattern(Canvas(), rect.ToQRect(), shift, FHalfCM);
}

bool TDrawMaxMinMeanGraph::ColumnNearKeptArea(int32_t left) const
{
    const QRect &kept = Canvas().KeptArea();
    return kept.isNull() || (left + 3 * FHalfCM >= kept.left() && left - 2 * FHalfCM <= kept.right());
}

// ---- the plot ----

void TDrawMaxMinMeanGraph::DrawPlotArea()
{
    if (FFirstDayIndex >= FDayCount)
        return;
    DrawDayBackgrounds();
    DrawPredictedLine();
    DrawMinLine();
    DrawMaxLine();
    DrawMeanLine();
    DrawSuspectPatterns();
    DrawComplexScores();
}

void TDrawMaxMinMeanGraph::DrawDayBackgrounds()
{
    TGraphCanvas &canvas = Canvas();
    const TPenValues pen = canvas.Pen();
    const TBrushValues brush = canvas.Brush();
    canvas.setPenClear(true);
    const int32_t top = FYOffset + FDVGraphHeight;
    const int32_t bottom = top + FYScaleHeight + 1;
    const int32_t right = FDaysDisplayed * FHalfCM + FYScaleWidth;
    if (FData->Interpreter()->InterpretationReadOnly()->ExcludeRanges()) {
        const TTelvoCommentListReadOnly &comments = *FPatient->Comments();
        const TPseudoDayListReadOnly &days = *FDataToUse->PseudoDays();
        const TDateTime recordEnd = days.getPseudoDayReadOnly(days.Count() - 1)->EndDT();
        for (int i = 0; i < comments.Count(); ++i) {
            const TTelvoCommentReadOnly &comment = *comments.getCommentReadOnly(i);
            if (comment.Deleted() || !comment.ExcludeReadings())
                continue;
            int32_t l = XPosOfDateTime(true, comment.StartDate());
            int32_t r = XPosOfDateTime(false, comment.EndDate()) + 1;
            if (l == -1 || l < FYScaleWidth)
                l = FYScaleWidth;
            // An exclusion that runs on past the record's last day is shaded to that day's end.
            if (r == 0 && comment.EndDate() > recordEnd)
                r = right;
            if (r == 0 || r < FYScaleWidth)
                r = FYScaleWidth;
            r = std::min(r, right);
            SetExclusionBrush();
            canvas.Rectangle(l, top, r, bottom);
        }
    }
    const TPseudoDayListReadOnly &days = *FDataToUse->PseudoDays();
    for (int32_t c = 0; c < FDaysDisplayed; ++c) {
        const int32_t left = FYScaleWidth + 1 + c * FHalfCM;
        // Each box sets its own pen, so the boxes left out change nothing of the others.
        if (!ColumnNearKeptArea(left))
            continue;
        DrawShiftBox(TGdiRect{left, top, left + FHalfCM - 1, bottom},
                     days.getPseudoDayReadOnly(FFirstDayIndex + c)->Shift());
    }
    canvas.setPen(pen);
    canvas.setBrush(brush);
    canvas.setPenClear(false);
    ResetPen();
}

void TDrawMaxMinMeanGraph::DrawPredictedLine()
{
    // A predicted value that the scale left out would be drawn far outside the plot.
    if (!(FPredicted > 0) || FPredicted < FMinPef || FPredicted > FMaxPef)
        return;
    TGraphCanvas &canvas = Canvas();
    const TPenValues pen = canvas.Pen();
    canvas.setPen(TPenValues{Black, 1, psDashDot, pmCopy});
    const int32_t y = YPosOfVal(FPredicted);
    canvas.MoveTo(FYScaleWidth, y);
    canvas.LineTo(DayRect(FFirstDayIndex + FDaysDisplayed).Left, y);
    canvas.setPen(pen);
}

void TDrawMaxMinMeanGraph::DrawRunLine(const std::function<bool(int32_t day, long double &value)> &valueOf,
                                       const std::function<int32_t(long double)> &yOf)
{
    DrawRuns(
        Canvas(), FFirstDayIndex, FFirstDayIndex + FDaysDisplayed - 1, FHalfCM / 2,
        [&](int32_t day) { return FYScaleWidth + FHalfCM / 2 + (day - FFirstDayIndex) * FHalfCM; },
        [&](int32_t day, int32_t &y) {
            long double value = 0;
            if (!valueOf(day, value))
                return false;
            y = yOf(value);
            return true;
        });
}

void TDrawMaxMinMeanGraph::DrawMinLine()
{
    const TPenValues pen = Canvas().Pen();
    SetLinePen(atMin);
    DrawRunLine(
        [&](int32_t day, long double &value) {
            const TExtendedMaxMinMeanTotalSDReadOnly &pef = PefOfDay(*FDataToUse, day);
            value = pef.Min();
            return pef.Count() > 0;
        },
        [&](long double v) { return YPosOfVal(v); });
    Canvas().setPen(pen);
}

void TDrawMaxMinMeanGraph::DrawMaxLine()
{
    const TPenValues pen = Canvas().Pen();
    SetLinePen(atMax);
    DrawRunLine(
        [&](int32_t day, long double &value) {
            const TExtendedMaxMinMeanTotalSDReadOnly &pef = PefOfDay(*FDataToUse, day);
            value = pef.Max();
            return pef.Count() > 0;
        },
        [&](long double v) { return YPosOfVal(v); });
    Canvas().setPen(pen);
}

void TDrawMaxMinMeanGraph::DrawMeanLine()
{
    TGraphCanvas &canvas = Canvas();
    const TPenValues pen = canvas.Pen();
    SetLinePen(atMean);
    // A step line: each day a level across its column, joined to the day before by a riser; a day without
    // readings, the first one too, leaves a gap.
    TLinesOfOnePen lines(canvas);
    bool gap = true;
    int32_t x = FYScaleWidth;
    const int32_t last = FFirstDayIndex + FDaysDisplayed - 1;
    for (int32_t c = FFirstDayIndex; c <= last; ++c, x += FHalfCM) {
        // A day's lines lie on its own column. Days whose lines would all be left out are passed over, up
        // to the last day, which leaves the pen where drawing every day leaves it.
        if (lines.LeavingOut() && c < last && (x + FHalfCM < lines.Left() || x > lines.Right())) {
            // The days after c whose columns still end left of the kept area.
            const auto alsoLeft = [&] {
                return static_cast<int32_t>(std::ceil((lines.Left() - x - FHalfCM) / FHalfCM)) - 1;
            };
            const int32_t passed = x > lines.Right() ? last - 1 : std::min(last - 1, c + alsoLeft());
            const TExtendedMaxMinMeanTotalSDReadOnly &pef = PefOfDay(*FDataToUse, passed);
            gap = pef.Count() == 0;
            x += (passed - c + 1) * FHalfCM;
            c = passed + 1;
            if (!gap)
                lines.MoveTo(x, YPosOfVal(pef.Mean()));
        }
        const TExtendedMaxMinMeanTotalSDReadOnly &pef = PefOfDay(*FDataToUse, c);
        if (pef.Count() == 0) {
            gap = true;
            continue;
        }
        const int32_t y = YPosOfVal(pef.Mean());
        if (gap)
            lines.MoveTo(x, y);
        else
            lines.LineTo(x, y);
        lines.LineTo(x + FHalfCM, y);
        gap = false;
    }
    canvas.setPen(pen);
}

void TDrawMaxMinMeanGraph::DrawCustomTimelines()
{
    TGraphCanvas &canvas = Canvas();
    const TCustomTimelineListReadOnly &timelines = *FPatient->Demographic()->CustomTimelines();
    const TPenValues pen = canvas.Pen();
    for (int t = 0; t < timelines.Count(); ++t) {
        const TCustomTimelineReadOnly &timeline = *timelines.getCustomTimelineReadOnly(t);
        // A timeline without a range has no place on the plot.
        if (timeline.Min() == timeline.Max())
            continue;
        TPenValues line = canvas.Pen();
        line.Color = timeline.Colour();
        canvas.setPen(line);
        DrawRunLine(
            [&](int32_t day, long double &value) {
                const TExtendedMaxMinMeanTotalSDListReadOnly &customs =
                    *FDataToUse->AverageDay()->getByIndex(day)->Customs();
                if (t >= customs.Count() || customs.getByIndex(t)->Count() == 0)
                    return false;
                value = customs.getByIndex(t)->Mean();
                return true;
            },
            [&](long double v) { return YPosOfCustomVal(t, v); });
    }
    canvas.setPen(pen);
}

void TDrawMaxMinMeanGraph::DrawSuspectPatterns()
{
    if (!FSolarData || !FSolarData->SuspectPatterns() || !FSolarData->PseudoDays())
        return;
    TGraphCanvas &canvas = Canvas();
    const TPenValues pen = canvas.Pen();
    canvas.setPen(SolidPen(Red));
    const int32_t y = FYOffset + FFontHeight * 7 + FDVGraphHeight;
    const int32_t r = FFontHeight / 5;
    const TTelvoSuspectPatternAnalysis &patterns = *FSolarData->SuspectPatterns();
    const TPseudoDayListReadOnly &solarDays = *FSolarData->PseudoDays();
    const auto dayOf = [&](int32_t solarDay) {
        return DayIndexOfDateTime(solarDays.getPseudoDayReadOnly(solarDay)->StartDT());
    };
    for (int32_t i = 0; i < patterns.Count(); ++i) {
        const int32_t start = dayOf(patterns.StartIndexes().at(i));
        const int32_t end = dayOf(patterns.EndIndexes().at(i));
        const int32_t middle = dayOf(patterns.MiddleIndexes().at(i));
        if (!SpanVisible(start, end))
            continue;
        int32_t x1 = DayRect(start).Left;
        int32_t x2 = DayRect(end).Right;
        int32_t xm = DayRect(middle).Left;
        const bool showStart = ClampToPlot(x1);
        const bool showEnd = ClampToPlot(x2);
        const bool showMiddle = ClampToPlot(xm);
        canvas.MoveTo(x1, y);
        canvas.LineTo(x2, y);
        if (showStart)
            Ellipse(x1, y - r, x1 + 2 * r, y + r);
        if (showEnd)
            Ellipse(x2 - 2 * r, y - r, x2, y + r);
        if (showMiddle)
            Ellipse(xm - 2 * r, y - r, xm, y + r);
    }
    canvas.setPen(pen);
}

void TDrawMaxMinMeanGraph::DrawComplexScores()
{
    if (FHideComplexScores)
        return;
    TGraphCanvas &canvas = Canvas();
    const TPenValues pen = canvas.Pen();
    canvas.setPen(SolidPen(Black));
    const int32_t y0 = FYOffset + FFontHeight + FDVGraphHeight;
    const int32_t rows[3] = {y0, y0 + 2 * FFontHeight, y0 + 4 * FFontHeight};
    const int32_t r = FFontHeight / 5;
    // Overlapping complexes take the next of three rows; one that starts after the last drawn one ended
    // goes back to the top.
    int32_t d = 0;
    int32_t lastEnd = 0;
    // A complex whose line, circles and score lie wholly beside the canvas's kept area is left out, but
    // for the first drawn: as TLinesOfOnePen, the picture's states must not depend on the kept area.
    qreal keptLeft = 0;
    qreal keptRight = 0;
    const bool leavingOut = canvas.KeptXRange(keptLeft, keptRight);
    bool drawn = false;
    // The scores repeat, in the chart's font throughout: each is measured once.
    std::map<int, int32_t> scoreWidths;
    const TComplexListReadOnly &complexes = *FData->Complexes();
    for (int32_t i = 0; i < complexes.Count(); ++i) {
        const TOneComplex &complex = *complexes.getByIndex(i);
        const int32_t first = complex.getPeriod(0)->FirstDay();
        const int32_t end = complex.getPeriod(2)->FirstDay() + complex.getPeriod(2)->Length() - 1;
        if (!SpanVisible(first, end))
            continue;
        if (first >= lastEnd)
            d = 0;
        lastEnd = end;
        int32_t x1 = DayRect(first).Left;
        int32_t x2 = DayRect(end).Right;
        const bool showStart = ClampToPlot(x1);
        const bool showEnd = ClampToPlot(x2);
        const int32_t y = rows[d];
        d = (d + 1) % 3;
        // Over the middle of its line, never past the chart's edge.
        const int score = RoundInt(complex.Utilities2());
        auto width = scoreWidths.find(score);
        if (width == scoreWidths.end())
            width = scoreWidths.emplace(score, canvas.TextWidth(QString::number(score))).first;
        const int32_t scoreWidth = width->second;
        const int32_t scoreX = std::min((x1 + x2 - FAvFontWidth) / 2, FXExtent - scoreWidth - 1);
        // Glyphs may reach past their advance by up to half their height.
        const int32_t glyphReach = FFontHeight + 4;
        if (drawn && leavingOut &&
            (std::max(x2, scoreX + scoreWidth) + glyphReach < keptLeft ||
             std::min(x1, scoreX) - glyphReach > keptRight))
            continue;
        drawn = true;
        canvas.MoveTo(x1, y);
        canvas.LineTo(x2, y);
        OpaqueTextOut(scoreX, y - FFontHeight / 2, QString::number(score));
        if (showStart)
            Ellipse(x1, y - r, x1 + 2 * r, y + r);
        if (showEnd)
            Ellipse(x2 - 2 * r, y - r, x2, y + r);
    }
    canvas.setPen(pen);
}

// ---- around the plot ----

void TDrawMaxMinMeanGraph::DrawYAxis()
{
    TGraphCanvas &canvas = Canvas();
    ResetPen();
    const int32_t top = FYOffset + FDVGraphHeight;
    const int32_t right = FYScaleWidth + FDaysDisplayed * FHalfCM;
    canvas.MoveTo(FYScaleWidth, top);
    canvas.LineTo(FYScaleWidth, top + FYScaleHeight);
    canvas.MoveTo(right, top);
    canvas.LineTo(right, top + FYScaleHeight);
    canvas.MoveTo(FYScaleWidth, top);
    canvas.LineTo(right, top);
    const TDemographicReadOnly &demographic = *FPatient->Demographic();
    const int64_t steps = RoundInt((FMaxPef - FMinPef) / FRoundTo);
    for (int32_t k = 0; k <= steps; ++k) {
        const int32_t y = top + k * FOneCM;
        canvas.MoveTo(FYScaleWidth, y);
        canvas.LineTo(FYScaleWidth - FAvFontWidth, y);
        const QString label = demographic.FormatForReadingType(FMaxPef - k * FRoundTo);
        canvas.TextOut(FYScaleWidth - canvas.TextWidth(label) - FAvFontWidth, y - (FFontHeight + 1) / 2,
                       label);
    }
    const QString title = demographic.ReadingTypeTitle();
    // Beside the scale, in a smaller font where the scale is shorter than the title: above it the title
    // ran over the variation strip's "D.V.".
    const QFont chartFont = canvas.Font();
    if (canvas.TextWidth(title) >= FYScaleHeight) {
        canvas.FitFontToWidth(title, FYScaleHeight);
        while (canvas.TextWidth(title) >= FYScaleHeight && canvas.FontHeight() > 1)
            canvas.setFontHeight(canvas.FontHeight() - 1);
    }
    const int32_t width = canvas.TextWidth(title);
    canvas.VerticalTextOut(FFontHeight / 2,
                           width < FYScaleHeight ? top + (width + FYScaleHeight) / 2 : top + width, title);
    canvas.setFont(chartFont);
}

void TDrawMaxMinMeanGraph::DrawDiurnalVariation()
{
    TDrawDVGraph &strip = *FDrawDVGraph;
    strip.FirstDayIndex = FFirstDayIndex;
    strip.DaysToDraw = FDaysDisplayed;
    strip.XOffset = 0;
    strip.YOffset = FYOffset - 1;
    strip.YAxisXPosition = FYScaleWidth;
    strip.Data = FDataToUse;
    strip.GraphCanvas = &Canvas();
    strip.DayWidth = FHalfCM;
    strip.TwentyPcntHeight = FOneCM;
    strip.AvFontWidth = FAvFontWidth;
    strip.FontHeight = FFontHeight;
    strip.ShowLegend = FShowLegend;
    strip.DrawGraph();
    ResetPen();
    ResetBrush();
}

void TDrawMaxMinMeanGraph::DrawDayTable()
{
    TGraphCanvas &canvas = Canvas();
    canvas.setBrush(TBrushValues{White, bsClear});
    int32_t rows[8];
    rows[0] = FYOffset + FDVGraphHeight + FYScaleHeight;
    for (int i = 1; i < 7; ++i)
        rows[i] = rows[i - 1] + TableRowHeight();
    rows[7] = rows[6] + AdditionalRowHeight();
    // A cell's text starts inside its grid line and its margin.
    const int32_t inset = FCellMargin + 1;
    for (const auto &[row, label] :
         {std::pair{2, QStringLiteral("Date")}, std::pair{5, QStringLiteral("Readings")},
          std::pair{6, QStringLiteral("Work Hours")}, std::pair{7, QStringLiteral("Additional")}}) {
        canvas.MoveTo(0, rows[row]);
        canvas.LineTo(FYScaleWidth, rows[row]);
        // On the line of the texts in the cells above the rule.
        canvas.TextOut(0, rows[row] - FFontHeight - FCellMargin - 1, label);
    }
    const TPseudoDayListReadOnly &days = *FDataToUse->PseudoDays();
    const QFont chartFont = canvas.Font();
    int32_t month = FYScaleWidth;
    int32_t x = FYScaleWidth;
    int previousYear = 0;
    int previousMonth = 0;
    int year = 0;
    int monthOfYear = 0;
    // The dates of the month decoded last, from monthStart to before monthEnd: a day in it is of that
    // month, and a record's days mostly are.
    TDateTime monthStart = 0;
    TDateTime monthEnd = 0;
    for (int32_t d = FFirstDayIndex; x < FXExtent + FHalfCM && d < FDayCount; ++d, x += FHalfCM) {
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(d);
        const auto cell = [&](int row, const QString &text) {
            canvas.Rectangle(x, rows[row], x + FHalfCM + 1, rows[row + 1] + 1);
            canvas.TextOut(x + inset, rows[row] + inset, text);
        };
        // Far from where the drawing is kept a day's cells are left out.
        const bool shown = ColumnNearKeptArea(x);
        if (shown) {
            cell(0, DayLetter(day.StartDT()));
            cell(1, DayOfMonthText(day.StartDT()));
            cell(2, DayOfMonthText(day.EndDT()));
            cell(4, QString::number(PefOfDay(*FDataToUse, d).Count()));
            DrawWorkHoursCell(x, rows[5], x + FHalfCM, rows[6], d);
        }

        // Month labels: a line where a month starts, the name after it, never over the label before.
        const TDateTime date = DateOf(day.StartDT());
        if (!(date >= monthStart && date < monthEnd)) {
            int dayOfMonth = 0;
            DecodeDate(day.StartDT(), year, monthOfYear, dayOfMonth);
            monthStart = date - (dayOfMonth - 1);
            // A date before the first year decodes to none, and to none of a month.
            monthEnd = year > 0 ? monthStart + DaysInAMonth(year, monthOfYear) : monthStart;
        }
        const bool firstShown = d == FFirstDayIndex;
        const bool newYear = firstShown || year != previousYear;
        if (newYear || monthOfYear != previousMonth) {
            month = std::max(month, x);
            canvas.MoveTo(month, rows[3]);
            canvas.LineTo(month, rows[4]);
            const QString label = MonthLabel(day.StartDT(), newYear);
            // A label that would run past the piece's edge waits for the next piece, whose first day has one.
            if (firstShown || month + canvas.TextWidth(label + QStringLiteral("i")) <= FXExtent) {
                canvas.TextOut(month + canvas.TextWidth(QStringLiteral("i")), rows[3] + inset, label);
                month += canvas.TextWidth(label + QStringLiteral("ii"));
            }
        }
        previousYear = year;
        previousMonth = monthOfYear;

        if (!shown)
            continue;
        canvas.Rectangle(x, rows[6], x + FHalfCM + 1, rows[7] + 1);
        canvas.setFont(FAdditionalFont);
        canvas.TextOut(x + inset, rows[6] + inset, DayFlags(day));
        if (day.AnyCreatedWRs())
            canvas.TextOut(x + inset, rows[6] + inset + FAdditionalFontHeight + 1, QStringLiteral("W"));
        canvas.setFont(chartFont);
    }
    if (x > month) {
        canvas.MoveTo(x, rows[3]);
        canvas.LineTo(x, rows[4] + 1);
    }
}

void TDrawMaxMinMeanGraph::DrawWorkHoursCell(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                             int32_t day)
{
    if (day == -1)
        return;
    TGraphCanvas &canvas = Canvas();
    const TWorkExposureLengthList &parts = FDataToUse->AverageDay()->getByIndex(day)->WorkExposures();
    const int n = parts.Count();
    if (n == 0) {
        canvas.Rectangle(left, top, right + 1, bottom + 1);
        return;
    }
    const TPenValues pen = canvas.Pen();
    const bool penClear = canvas.PenClear();
    const TBrushValues brush = canvas.Brush();
    TBrushValues fill{brush.Color, bsSolid};
    canvas.setPenClear(true);
    const TWorkExposureListReadOnly &exposures = *FPatient->Demographic()->Interpretation()->WorkExposures();
    const auto colourOf = [&](int i) {
        // An exposure that is none of the record's (-1: none) keeps the colour in force.
        const int32_t exposure = parts.getByIndex(i)->ExposureIndex;
        if (exposure >= 0 && exposure < exposures.Count())
            fill.Color = exposures.getWorkExposureReadOnly(exposure)->Colour();
        canvas.setBrush(fill);
    };
    const int32_t w = right - left - 1;
    const TDateTime total = parts.TotalTimeWorked();
    int32_t x = left + 1;
    for (int i = 0; i < n - 1; ++i) {
        const int32_t part = total > 0 ? RoundInt(parts.getByIndex(i)->TimeWorked() * w / total)
                                       : RoundInt(static_cast<long double>(w) / n);
        colourOf(i);
        canvas.Rectangle(x - 1, top, x + part, bottom + 1);
        x += part;
    }
    // The last part takes what is left.
    colourOf(n - 1);
    canvas.Rectangle(x - 1, top, right + 1, bottom + 1);
    canvas.setPen(pen);
    canvas.setPenClear(false);
    // The hours stand on the first part's colour.
    const int32_t first = parts.getByIndex(0)->ExposureIndex;
    const TColor under = first >= 0 && first < exposures.Count()
                             ? exposures.getWorkExposureReadOnly(first)->Colour()
                             : brush.Color;
    const TColor fontColour = canvas.FontColor();
    canvas.setFontColor(QColorToTColor(ContrastingTextColour(TColorToQColor(under))));
    canvas.setBrush(TBrushValues{brush.Color, bsClear});
    canvas.TextOut(left + FCellMargin + 1, top + FCellMargin + 1, QString::number(DateTimeToHours(total)));
    canvas.setFontColor(fontColour);
    canvas.Rectangle(left, top, right + 1, bottom + 1);
    canvas.setPen(pen);
    canvas.setPenClear(penClear);
    canvas.setBrush(brush);
}

int32_t TDrawMaxMinMeanGraph::TableRowHeight() const
{
    // The text, its margins and the grid line above it.
    return FFontHeight + 2 * FCellMargin + 2;
}

int32_t TDrawMaxMinMeanGraph::AdditionalRowHeight() const
{
    // Two lines of the flags' font, a pixel apart.
    return 2 * FAdditionalFontHeight + 2 * FCellMargin + 3;
}

int32_t TDrawMaxMinMeanGraph::LegendGap() const
{
    // Five pixels of a screen: on paper as far, or the plot's frame runs through the legend's letters.
    return RoundInt(5.0L * Canvas().LogPixelsX() / 96.0L);
}

void TDrawMaxMinMeanGraph::PrepareLastMonthLabel()
{
    const TPseudoDayListReadOnly &days = *FDataToUse->PseudoDays();
    const TDateTime last = days.getPseudoDayReadOnly(FDayCount - 1)->StartDT();
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    DecodeDate(last, year, month, dayOfMonth);
    // The days of the last month, back to the first day of the chart.
    int32_t first = FDayCount - 1;
    for (; first > 0; --first) {
        int y = 0;
        int m = 0;
        int d = 0;
        DecodeDate(days.getPseudoDayReadOnly(first - 1)->StartDT(), y, m, d);
        if (y != year || m != month)
            break;
    }
    FLastMonthLabel = FormatDateTime(QStringLiteral("mmmm, yyyy"), last) + QStringLiteral("ii");
    FLastMonthDays = FDayCount - first;
}

int32_t TDrawMaxMinMeanGraph::MonthLabelOverhang() const
{
    const int32_t first = std::max(0, FFirstDayIndex);
    if (first >= FDayCount)
        return 0;
    const TGraphCanvas &canvas = Canvas();
    const TPseudoDayListReadOnly &days = *FDataToUse->PseudoDays();
    // The last month's label starts on the month's first day, or on the first day shown when that is
    // later (a page that starts within the last month)...
    const int32_t lastMonth = std::max(first, FDayCount - FLastMonthDays);
    int32_t start = (lastMonth - first) * FHalfCM;
    // ...or after the label of the first month shown, when that is the month before and too short for its
    // label (a page that starts a day or two before the last month).
    if (lastMonth > first) {
        const TDateTime firstShown = days.getPseudoDayReadOnly(first)->StartDT();
        int year = 0, month = 0, day = 0, previousYear = 0, previousMonth = 0;
        DecodeDate(firstShown, year, month, day);
        DecodeDate(days.getPseudoDayReadOnly(lastMonth - 1)->StartDT(), previousYear, previousMonth, day);
        if (year == previousYear && month == previousMonth)
            start = std::max(start, canvas.TextWidth(MonthLabel(firstShown, true) + QStringLiteral("ii")));
    }
    return std::max(0, start + canvas.TextWidth(FLastMonthLabel) - (FDayCount - first) * FHalfCM);
}

int32_t TDrawMaxMinMeanGraph::LegendRows() const
{
    return 16 + FPatient->Demographic()->CustomTimelines()->Count();
}

void TDrawMaxMinMeanGraph::DrawLegend()
{
    if (!FShowLegend)
        return;
    const int32_t l = DayRect(FDayCount).Left + FMonthLabelOverhang + LegendGap();
    if (FXExtent < l)
        return;
    TGraphCanvas &canvas = Canvas();
    const TPenValues savedPen = canvas.Pen();
    const bool savedPenClear = canvas.PenClear();
    const TBrushValues savedBrush = canvas.Brush();
    const int32_t a = FYOffset + FDVGraphHeight;
    const int32_t b = LegendBoxSize;
    const int32_t r = FFontHeight / 5;
    int32_t y = a + b / 2;
    const auto sample = [&] {
        canvas.MoveTo(l, y);
        canvas.LineTo(l + b, y);
    };
    const auto nextRow = [&] { y += b + 1; };
    for (const TAggregateType aggregate : {atMax, atMean, atMin}) {
        SetLinePen(aggregate);
        sample();
        nextRow();
    }
    const TCustomTimelineListReadOnly &timelines = *FPatient->Demographic()->CustomTimelines();
    for (int t = 0; t < timelines.Count(); ++t) {
        canvas.setPen(SolidPen(timelines.getCustomTimelineReadOnly(t)->Colour()));
        sample();
        nextRow();
    }
    canvas.setPen(savedPen);
    sample();
    Ellipse(l, y - r, l + 2 * r, y + r);
    Ellipse(l + b - 2 * r, y - r, l + b, y + r);
    nextRow();
    canvas.setPen(SolidPen(Red));
    sample();
    Ellipse(l, y - r, l + 2 * r, y + r);
    Ellipse(l + b - 2 * r, y - r, l + b, y + r);
    Ellipse(l + b / 2 - r, y - r, l + b / 2 + r, y + r);
    int32_t boxTop = y + b / 2;
    for (const TelvoShiftType shift : {osRest, osDay, osAfternoon, osNight, osGenericWork, osBlank}) {
        DrawShiftBox(TGdiRect{l, boxTop, l + b, boxTop + b}, shift);
        ResetPen();
        canvas.setBrush(TBrushValues{White, bsClear});
        canvas.Rectangle(l, boxTop, l + b, boxTop + b);
        boxTop += b + 1;
    }
    SetExclusionBrush();
    canvas.Rectangle(l, boxTop, l + b, boxTop + b);

    const int32_t textX = l + b + 2 * r;
    int32_t row = 0;
    const auto text = [&](const QString &line) {
        canvas.TextOut(textX, a + (b - FFontHeight) / 2 + row++ * (b + 1), line);
    };
    text(QStringLiteral("Daily Max"));
    text(QStringLiteral("Daily Mean"));
    text(QStringLiteral("Daily Min"));
    for (int t = 0; t < timelines.Count(); ++t)
        text(timelines.getCustomTimelineReadOnly(t)->Description());
    text(QStringLiteral("Telvo 2b score for period"));
    text(QStringLiteral("Infection?"));
    for (const TelvoShiftType shift : {osRest, osDay, osAfternoon, osNight, osGenericWork, osBlank})
        text(ShiftTypeToDescription(shift));
    text(ComplexIndexToString(-1));
    const int32_t letters = row;
    text(QStringLiteral("There are comments for day"));
    text(QStringLiteral("Day is marked for exclusion"));
    text(QStringLiteral("Missing waking reading(s)"));
    text(QStringLiteral("Waking reading(s) Created"));
    row = letters;
    for (const QString &letter :
         {QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("w"), QStringLiteral("W")})
        canvas.TextOut(l, a + (b - FFontHeight) / 2 + row++ * (b + 1), letter);

    canvas.setPen(savedPen);
    canvas.setPenClear(savedPenClear);
    canvas.setBrush(savedBrush);
}

void TDrawMaxMinMeanGraph::DrawWatermark()
{
    if (fscale == 1.0F || !fwatermark)
        return;
    QPainter *painter = Canvas().Painter();
    if (!painter)
        return;
    ::DrawWatermark(*painter, GdiRect(0, FYOffset, TotalWidth(), TotalHeight() + FYOffset), *fwatermark);
}
