/*
 * Averages the daily PEF of several workers over a shared calendar and draws one chosen measure of
 * it, with its 95 % bounds, as a graph of days. Analyse runs the whole calculation: it works out
 * each record, lays out one slot per calendar day in all the measures, finds each worker's
 * baseline, adds the worker-days to the slots and finalises the means. Records that calculate are
 * numbered by a used index, which ties together the calculations, baselines, deviations and
 * containers. The graph only reads these results; its CalculateSizes must run before Draw, since
 * it finds the range of days and the scales that the drawing methods use.
 */
#include "graphs_reports/uaverageworkplace.h"

#include "analysis/ucalcobjects.h"
#include "foundation/jarnmath_routines.h"
#include "foundation/mainformservices.h"
#include "foundation/uusermessagesuppress.h"
#include "foundation/waitbar.h"
#include "record/uobjects_interpretation.h"
#include "record/uobjects_record.h"
#include "record/uobjects_recordlists.h"

#include <algorithm>
#include <limits>

// ---- TAverageWorkplaceMeasure ----

TAverageWorkplaceMeasure::TAverageWorkplaceMeasure(float oneY, const QString &yTitle, const QString &valFmt,
                                                   float valUnitMult)
    : FOneY(oneY), FYTitle(yTitle), FValFmt(valFmt), FValUnitMult(valUnitMult)
{
    FMeanValues.Editable()->Initialise();
}

// Drops the day slots and restarts the overall mean, so that a repeated analysis does not add to
// the figures of the one before.
void TAverageWorkplaceMeasure::Clear()
{
    FValues.Editable()->Clear();
    FExposures.Editable()->Clear();
    FMeanValues.Editable()->Initialise();
}

// Appends one calendar day. Both lists grow together, so one index finds the values and the
// exposures of the same day.
void TAverageWorkplaceMeasure::Add()
{
    for (TExtendedMaxMinMeanTotalSDListContainer *list : {&FValues, &FExposures}) {
        auto slot = std::make_unique<TExtendedMaxMinMeanTotalSDContainer>();
        slot->Editable()->Initialise();
        list->Editable()->Add(std::move(slot));
    }
}

// The index is the day's offset from the calendar's first day, and Add must already have made that
// slot. Value and exposure go in as a pair, so a day's mean exposure covers just the workers whose
// value was counted.
void TAverageWorkplaceMeasure::update(int32_t index, long double e, long double v)
{
    FValues.Editable()->getByIndex(index)->Update(v);
    FExposures.Editable()->getByIndex(index)->Update(e);
}

// Closes each day before its mean is read, then averages the daily means, so a day counts once
// however many workers it has. With a minimum of 2, a day of 10 workers at 400 and a day of 2
// workers at 500 give 450, not the 417 of a mean over workers. Days below the minimum keep their
// slot but stay out of the overall mean.
void TAverageWorkplaceMeasure::Finalise(int32_t minWorkersPerDay)
{
    TExtendedMaxMinMeanTotalSD &means = *FMeanValues.Editable();
    for (int32_t i = 0; i < Count(); ++i) {
        TExtendedMaxMinMeanTotalSD &values = *FValues.Editable()->getByIndex(i);
        values.Finalise();
        FExposures.Editable()->getByIndex(i)->Finalise();
        if (values.Count() >= minWorkersPerDay)
            means.Update(values.Mean());
    }
    means.Finalise();
}

// ---- TAverageWorkplace ----

namespace {

// What a worker-day contributes to each measure: M the day's mean reading, B the worker's baseline,
// D the worker's largest fall below it, P the worker's predicted PEF. False when the measure cannot be
// worked out for the worker.
bool MeasureValue(TAverageWorkplaceMeasureType type, long double m, long double b, long double d,
                  long double p, long double &value)
{
    // Ratios are returned as fractions, not percentages; the measure's unit multiplier scales them
    // when they are drawn. With M 400, B 500 and P 625, percent of predicted is 0.64 and change as
    // a percentage of predicted is -0.16.
    switch (type) {
    case awmAbsolute:
        value = m;
        return true;
    case awmPcntPredicted:
        value = p > 0 ? m / p : 0;
        return p > 0;
    case awmPcntBaseline:
        value = b != 0 ? m / b : 0;
        return b != 0;
    case awmChangeAbsolute:
        value = m - b;
        // The subtraction would work with a baseline of 0, but 0 also stands for a worker without
        // a counted day, so no change is reported from it.
        return b != 0;
    case awmChangePcntPredicted:
        value = b != 0 && p > 0 ? (m - b) / p : 0;
        return b != 0 && p > 0;
    case awmChangePcntMax:
        // D is the baseline less the worker's lowest daily mean, so the worst day gives -1. A
        // worker whose counted days all have the same mean, or who has just one such day, has D 0
        // and adds nothing to this measure.
        value = b != 0 && d != 0 ? (m - b) / d : 0;
        return b != 0 && d != 0;
    case awmChangePcntBaseline:
        value = b != 0 ? (m - b) / b : 0;
        return b != 0;
    }
    return false;
}

// Ends the wait bar on every path.
class TWaitBarGuard
{
public:
    TWaitBarGuard(IWaitBar *bar, int steps) : FBar(bar)
    {
        // A null bar is accepted, and the guard then does nothing.
        if (FBar)
            FBar->StartWait(0, steps, nullptr, false, false);
    }
    ~TWaitBarGuard()
    {
        if (FBar)
            FBar->EndWait();
    }
    // A copy would end the same wait twice.
    TWaitBarGuard(const TWaitBarGuard &) = delete;
    TWaitBarGuard &operator=(const TWaitBarGuard &) = delete;
    void StepIt()
    {
        if (FBar)
            FBar->StepIt();
    }

private:
    IWaitBar *FBar;
};

// Far in the future: any record starts before it.
constexpr TDateTime FarFutureDate = 401769;

} // namespace

TAverageWorkplace::TAverageWorkplace()
{
    // The first argument is the step of the y axis in the units shown, the last the factor from
    // stored to shown values. The percentage measures store fractions and use 100, so a stored
    // 0.85 is drawn at 85.
    FMeasures[awmAbsolute] = std::make_unique<TAverageWorkplaceMeasure>(50, QStringLiteral("Absolute Value"),
                                                                        QStringLiteral("%.0f"), 1);
    FMeasures[awmPcntPredicted] = std::make_unique<TAverageWorkplaceMeasure>(
        5, QStringLiteral("Percent of predicted"), QStringLiteral("%.0f%"), 100);
    FMeasures[awmPcntBaseline] = std::make_unique<TAverageWorkplaceMeasure>(
        2, QStringLiteral("Percent of baseline"), QStringLiteral("%.0f%"), 100);
    FMeasures[awmChangeAbsolute] = std::make_unique<TAverageWorkplaceMeasure>(
        10, QStringLiteral("Absolute Change in Value"), QStringLiteral("%.0f"), 1);
    FMeasures[awmChangePcntPredicted] = std::make_unique<TAverageWorkplaceMeasure>(
        2, QStringLiteral("Change from baseline as percentage of predicted"), QStringLiteral("%.0f%"), 100);
    FMeasures[awmChangePcntMax] = std::make_unique<TAverageWorkplaceMeasure>(
        25, QStringLiteral("Change from baseline as percentage of maximum change from baseline"),
        QStringLiteral("%.0f%"), 100);
    FMeasures[awmChangePcntBaseline] = std::make_unique<TAverageWorkplaceMeasure>(
        2, QStringLiteral("Change from baseline as percentage of baseline"), QStringLiteral("%.0f%"), 100);
    // FMeasure only points into FMeasures. Clearing empties the measures without replacing them,
    // so the selection stays valid from one analysis to the next.
    FMeasure = FMeasures[awmAbsolute].get();
}

TAverageWorkplace::~TAverageWorkplace() = default;

void TAverageWorkplace::clearRecords()
{
    FRecords.clear();
}

// Keeps the pointer itself, so the container must outlive the analysis. Null is ignored; a record
// added twice is calculated twice and counts as two workers.
void TAverageWorkplace::addRecord(TSpirometryRecordContainer *p)
{
    if (p)
        FRecords.push_back(p);
}

void TAverageWorkplace::addRecords(const TSpirometryRecordList &ps)
{
    for (int i = 0; i < ps.Count(); ++i)
        addRecord(ps.getSpirometryRecordContainer(i));
}

// Needs no new analysis, because Analyse fills all the measures and this only moves the pointer.
// An unknown type raises before the selection changes.
void TAverageWorkplace::selectMeasure(TAverageWorkplaceMeasureType measureType)
{
    if (measureType < 0 || measureType >= AverageWorkplaceMeasureTypeCount)
        throw Exception(QStringLiteral("TAverageWorkplaceMeasure.selectMeasure: Unknown Measure Type"));
    FMeasure = FMeasures[measureType].get();
}

const TAverageWorkplaceMeasure &TAverageWorkplace::MeasureOf(TAverageWorkplaceMeasureType measureType) const
{
    if (measureType < 0 || measureType >= AverageWorkplaceMeasureTypeCount)
        throw Exception(QStringLiteral("TAverageWorkplaceMeasure.selectMeasure: Unknown Measure Type"));
    return *FMeasures[measureType];
}

// These names are kept apart from the axis titles given in the constructor, and some differ in
// wording; a change to one does not reach the other.
QString TAverageWorkplace::getMeasureName(TAverageWorkplaceMeasureType measureType)
{
    switch (measureType) {
    case awmAbsolute:
        return QStringLiteral("Absolute Value");
    case awmPcntPredicted:
        return QStringLiteral("Percent Predicted");
    case awmPcntBaseline:
        return QStringLiteral("Percent of Baseline");
    case awmChangeAbsolute:
        return QStringLiteral("Absolute Change from baseline");
    case awmChangePcntPredicted:
        return QStringLiteral("Change from baseline as percentage of predicted");
    case awmChangePcntMax:
        return QStringLiteral("Change from baseline as percentage of maximum fall from baseline");
    case awmChangePcntBaseline:
        return QStringLiteral("Change from baseline as percentage of baseline");
    }
    throw Exception(QStringLiteral("TAverageWorkplaceMeasure.getMeasureName: Unknown Measure Type"));
}

// Leaves the added records and the selected measure alone. The start date is put after the end
// date on purpose: the first record with readings pulls both into place, and if they are still
// reversed afterwards, Analyse knows that there were no readings.
void TAverageWorkplace::ClearResults()
{
    for (auto &measure : FMeasures)
        measure->Clear();
    FBaselines.clear();
    FMaxDeviations.clear();
    FRecordsCalc.clear();
    FUsedRecords.clear();
    FExcludedRecords.clear();
    FStartDate = FarFutureDate;
    FEndDate = 0;
    FiStartDate = 0;
    FiEndDate = 0;
}

// The order of the steps matters: the dates come from the records, the day slots from the dates,
// and the values need both the slots and the baselines. A null message processor is allowed.
void TAverageWorkplace::Analyse(IProcessUserMessage *messageprocessor)
{
    FMessageProcessor = messageprocessor;
    ClearResults();
    CalculateRecords();
    // No record with readings gives no calendar at all.
    if (FStartDate > FEndDate) {
        FStartDate = 0;
        FEndDate = 0;
    } else {
        // Whole days, both ends included: readings from 45000.4 to 45002.1 give days 45000, 45001
        // and 45002, so three slots in each measure.
        FiStartDate = CheckedInt32(Trunc(FStartDate));
        FiEndDate = CheckedInt32(Trunc(FEndDate));
        for (int32_t day = FiStartDate; day <= FiEndDate; ++day)
            for (auto &measure : FMeasures)
                measure->Add();
    }
    CalculateBaselines();
    {
        // The inner block ends the wait bar before the measures are finalised, and also when
        // AddValues raises.
        TWaitBarGuard wait(GetSingleWaitBar(), static_cast<int>(FUsedRecords.size()));
        for (int32_t i = 0; i < CountRecords(); ++i) {
            AddValues(i);
            wait.StepIt();
        }
    }
    for (auto &measure : FMeasures)
        measure->Finalise(FMinWorkersPerAggregateDay);
}

void TAverageWorkplace::CalculateRecords()
{
    TProcessMessageSupress silent;
    IProcessUserMessage &sink = FMessageProcessor ? *FMessageProcessor : silent;
    for (TSpirometryRecordContainer *container : FRecords) {
        const TSpirometryRecordReadOnly &record = *container->Locked();
        const TSpirometryListReadOnly &timeline = *record.Timeline();
        // A record without readings has no dates: it must not stretch the calendar back to 1899.
        if (timeline.Count() > 0) {
            // The dates are widened before the record is calculated, so a record that is excluded
            // further down still stretches the calendar.
            FStartDate = std::min(FStartDate, timeline.StartDateTime());
            FEndDate = std::max(FEndDate, timeline.EndDateTime());
        }
        // Added for excluded records too, so these two lists may be longer than the list of used
        // records. CalculateBaselines fills them from the front by used index, not by position in
        // FRecords.
        FBaselines.push_back(0);
        FMaxDeviations.push_back(0);
        TInterpretationContainer settings;
        // The recommended settings and the PEF reading type are set on a copy, which leaves the
        // record's own interpretation as it was.
        settings.Editable()->Copy(*record.Demographic()->Interpretation());
        settings.Editable()->setAsReccomended();
        settings.Editable()->setReadingType(ortPEF);
        std::unique_ptr<TCalculateTelvo2bScore> calc;
        try {
            calc = CalculateRecord(record, *settings.Locked(), sink);
        } catch (const std::exception &) {
            // One failing record must not stop the others; the empty pointer sends it to the
            // excluded list below.
            calc.reset();
        }
        // A calculation that failed, or that had to give up a recommended setting, is no worker's figure.
        if (!calc || !calc->DataValid() || !calc->Interpreter()->InterpretationReadOnly()->AsReccomended()) {
            FExcludedRecords.push_back(container);
            continue;
        }
        // These two are filled together, so that one used index finds both a calculation and its
        // container.
        FRecordsCalc.push_back(std::move(calc));
        FUsedRecords.push_back(container);
    }
}

// The baseline is the plain mean of the worker's daily means, over days with enough readings.
// Daily means of 400, 500 and 450 give a baseline of 450 and a largest fall of 50. Without such a
// day both stay 0.
void TAverageWorkplace::CalculateBaselines()
{
    for (int32_t i = 0; i < CountRecords(); ++i) {
        const TAverageEverythingByDayList &days = *FRecordsCalc[i]->AverageDay();
        long double total = 0;
        long double lowest = 0;
        int32_t count = 0;
        for (int32_t j = 0; j < days.Count(); ++j) {
            const TExtendedMaxMinMeanTotalSDReadOnly &pef = *days.getByIndex(j)->PEF();
            if (pef.Count() < FMinReadingsPerRecordDay)
                continue;
            // The first counted day sets the lowest value outright; compared with the starting 0,
            // no positive mean would ever be lower.
            lowest = count == 0 ? pef.Mean() : std::min(lowest, pef.Mean());
            total += pef.Mean();
            ++count;
        }
        const long double baseline = count > 0 ? total / count : 0;
        FBaselines.at(i) = baseline;
        FMaxDeviations.at(i) = count > 0 ? baseline - lowest : 0;
    }
}

void TAverageWorkplace::AddValues(int32_t usedIndex)
{
    const TCalculateTelvo2bScore &calc = *FRecordsCalc[usedIndex];
    const TAverageEverythingByDayList &days = *calc.AverageDay();
    const TPseudoDayListReadOnly &pseudoDays = *calc.PseudoDays();
    const long double b = FBaselines.at(usedIndex);
    const long double d = FMaxDeviations.at(usedIndex);
    const long double p = FUsedRecords[usedIndex]->Locked()->Demographic()->getPredicteds(ortPEF);
    for (int32_t j = 0; j < days.Count(); ++j) {
        const TAverageEverythingByDay &day = *days.getByIndex(j);
        // The same test as in CalculateBaselines, so the days added are exactly those the baseline
        // was made from.
        if (day.PEF()->Count() < FMinReadingsPerRecordDay)
            continue;
        // A day sits on the calendar by the middle of its work, or of the whole day without work, so that
        // a night shift may fall on the next date.
        const TWorkExposureLengthList &exposures = day.WorkExposures();
        TDateTime midpoint;
        if (exposures.Count() > 0) {
            // Runs from the start of the first work period to the end of the last. A shift from
            // 100.92 to 101.25 has its middle at 101.08 and falls on day 101; with a calendar
            // starting on day 98 that is slot 3.
            midpoint =
                (exposures.getByIndex(0)->StartDT + exposures.getByIndex(exposures.Count() - 1)->EndDT) / 2;
        } else {
            // Relies on the pseudo days and the daily averages sharing the index j.
            const TPseudoDayReadOnly &pseudoDay = *pseudoDays.getPseudoDayReadOnly(j);
            midpoint = (pseudoDay.StartDT() + pseudoDay.EndDT()) / 2;
        }
        const int32_t slot = CheckedSub(CheckedInt32(Trunc(midpoint)), FiStartDate);
        // Time worked is held in days, hence the 24. A day without work adds its hours as they are
        // and so lowers the mean exposure.
        const long double hours = exposures.TotalTimeWorked() * 24;
        const long double m = day.PEF()->Mean();
        for (int type = 0; type < AverageWorkplaceMeasureTypeCount; ++type) {
            long double value = 0;
            // A measure that cannot be worked out is skipped along with its hours, so the worker
            // counts and mean hours may differ between measures for the same day.
            if (MeasureValue(static_cast<TAverageWorkplaceMeasureType>(type), m, b, d, p, value))
                FMeasures[type]->update(slot, hours, value);
        }
    }
}

// ---- TAverageWorkplaceGraph ----

namespace {

constexpr TColor HighlightLow = 0x6666FF;  // light red (255, 102, 102)
constexpr TColor HighlightHigh = 0x669966; // green (102, 153, 102)

} // namespace

// The range tests come first, so that a neighbouring slot outside the calendar can be asked about
// without reading it. The range is the one the last CalculateSizes found.
bool TAverageWorkplaceGraph::Shown(int32_t slot) const
{
    const TAverageWorkplaceMeasure &measure = FWorkplace->Measure();
    return slot >= FFirstIndex && slot <= FLastIndex && slot < measure.Count() &&
           measure.getValue(slot)->Count() >= FWorkplace->MinWorkersPerAggregateDay();
}

void TAverageWorkplaceGraph::CalculateSizes()
{
    if (!FWorkplace)
        throw Exception(QStringLiteral("%1 has no workplace to draw").arg(ClassName()));
    TTelvoCategoryXValueYGraph::CalculateSizes();
    const TAverageWorkplaceMeasure &measure = FWorkplace->Measure();
    FStepY = measure.OneY();
    FMinY = 1000000;
    FMaxY = -1000000;
    // With no day to show these values survive: Shown is false for any slot, the number of
    // categories becomes -2 - (-1) + 1 = 0, and Draw returns early.
    FFirstIndex = -1;
    FLastIndex = -2;
    for (int32_t i = 0; i < measure.Count(); ++i) {
        const TExtendedMaxMinMeanTotalSDReadOnly &values = *measure.getValue(i);
        if (values.Count() < FWorkplace->MinWorkersPerAggregateDay())
            continue;
        if (FFirstIndex == -1)
            FFirstIndex = i;
        FLastIndex = i;
        // The axis must hold the 95 % bounds, not just the means. They are scaled here because the
        // axis is in shown units while the slots hold stored values.
        FMinY = std::min(FMinY, values.Lower95SDNormal() * measure.ValUnitMult());
        FMaxY = std::max(FMaxY, values.Upper95SDNormal() * measure.ValUnitMult());
    }
    FMinY = RoundDownToMultiple(FMinY, FStepY);
    FMaxY = RoundUpToMultiple(FMaxY, FStepY);
    // Keeps at least three steps on the axis: with a step of 50, a range of 400 to 450 becomes 400
    // to 550. It also gives a usable range when no day qualified and the minimum is still above
    // the maximum.
    if (3 * static_cast<long double>(FStepY) > FMaxY - FMinY)
        FMaxY = FMinY + 3 * static_cast<long double>(FStepY);

    TGraphCanvas &canvas = Canvas();
    FCategoryWidth = PixelsPerCmX() / 2;
    FNumCategories = CheckedAdd(CheckedSub(FLastIndex, FFirstIndex), 1);
    FXScaleWidth = CheckedMul(FNumCategories, FCategoryWidth);
    // Two digits, the widest day of the month, must fit in 90 % of a column. The font is fitted
    // before any height or width below is measured, as they all depend on it.
    canvas.FitFontToWidth(QStringLiteral("00"), static_cast<int>(Trunc(FCategoryWidth * 0.9L)));
    FFontHeight = CheckedAdd(canvas.TextHeight(QStringLiteral("0")), 1);
    FXSmallGap = std::max(1, static_cast<int>(Trunc(FCategoryWidth * 0.05L)));
    FStepYHeight = PixelsPerCmY();
    const int h = FFontHeight / 2;
    SetYAxisPositions(h, h, QStringLiteral("-100%"));
    AddYAxisLines(h, 1);
    // Wide enough for the row titles under the plot.
    FYScaleWidth = canvas.TextWidth(QStringLiteral("Hours Exposed: "));
    CalculateYScaleHeight();
    FYSmallGap = std::max(1, static_cast<int>(Trunc(FFontHeight * 0.05L)));
    const int row = FFontHeight + FYSmallGap;
    FXAxisPositions.clear();
    // Five rows under the plot: weekday, day of the month, month, workers and hours exposed.
    // DrawDayScale uses these positions by number, so the two must change together.
    for (int i = 0; i < 5; ++i)
        AppendPosition(FXAxisPositions, row);
    AddXAxisLines(FFontHeight / 2, 1);
    XScaleHeightFromPositions();
    FTitleHeight = 0;
    FRightWidth = 0;
}

void TAverageWorkplaceGraph::Draw()
{
    if (FWorkplace->Measure().Count() == 0 || FFirstIndex == -1)
        return;
    // The highlights are filled from the top to the bottom of the plot, so they go first; drawn
    // later they would cover the lines.
    DrawHighlights();
    DrawBoundLine(atL95CISDN);
    DrawBoundLine(atU95CISDN);
    DrawMeanLine();
    DrawDayScale();
    DrawStandardYAxis(FWorkplace->Measure().ValFmt());
    DrawVerticalTitle(0, FWorkplace->Measure().YTitle());
}

// Days whose mean lies outside the 95 % band of all the daily means, on the stored values.
void TAverageWorkplaceGraph::DrawHighlights()
{
    const TAverageWorkplaceMeasure &measure = FWorkplace->Measure();
    const long double upper = measure.MeanValues()->Upper95SDNormal();
    const long double lower = measure.MeanValues()->Lower95SDNormal();
    TGraphCanvas &canvas = Canvas();
    SaveCanvasState();
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i) {
        if (!Shown(i))
            continue;
        const long double mean = measure.getValue(i)->Mean();
        // A day exactly on a bound is not highlighted. Mean and bounds are all stored values, so
        // no unit multiplier is needed here.
        if (mean >= lower && mean <= upper)
            continue;
        const TColor colour = mean < lower ? HighlightLow : HighlightHigh;
        // The pen takes the fill's colour, so that the block shows no outline of its own.
        TPenValues pen = canvas.Pen();
        pen.Color = colour;
        canvas.setPen(pen);
        canvas.setBrush(TBrushValues{colour, bsSolid});
        canvas.Rectangle(CategoryLeft(i - FFirstIndex), PlotTop(), CategoryRight(i - FFirstIndex),
                         PlotBottom());
    }
    RestoreCanvasState();
}

void TAverageWorkplaceGraph::DrawBoundLine(TAggregateType bound)
{
    const TAverageWorkplaceMeasure &measure = FWorkplace->Measure();
    TGraphCanvas &canvas = Canvas();
    SaveCanvasState();
    TPenValues pen = canvas.Pen();
    SetAggregatePen(bound, pen);
    canvas.setPen(pen);
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i) {
        if (!Shown(i))
            continue;
        const int c = i - FFirstIndex;
        const int y = YToPixel(measure.getValue(i)->getValue(bound) * measure.ValUnitMult());
        // Decides how a day joins its neighbours. With days 0, 1 and 3 shown, a line runs from the
        // centre of 0 to the centre of 1, and day 3, which has no neighbour to join, gets a flat
        // line across its column.
        const bool previousMissing = i == 0 || !Shown(i - 1);
        const bool nextMissing = i == FLastIndex || !Shown(i + 1);
        if (previousMissing && nextMissing) {
            canvas.MoveTo(CategoryLeft(c), y);
            canvas.LineTo(CategoryRight(c), y);
        } else if (previousMissing) {
            canvas.MoveTo(CategoryCentre(c), y);
        } else {
            canvas.LineTo(CategoryCentre(c), y);
        }
    }
    RestoreCanvasState();
}

void TAverageWorkplaceGraph::DrawMeanLine()
{
    const TAverageWorkplaceMeasure &measure = FWorkplace->Measure();
    TGraphCanvas &canvas = Canvas();
    SaveCanvasState();
    TPenValues pen = canvas.Pen();
    SetAggregatePen(atMean, pen);
    canvas.setPen(pen);
    const auto level = [&](int32_t i) {
        return YToPixel(measure.getValue(i)->Mean() * measure.ValUnitMult());
    };
    // The first index needs no test, because CalculateSizes only sets it to a day with enough
    // workers.
    canvas.MoveTo(CategoryLeft(0), level(FFirstIndex));
    canvas.LineTo(CategoryRight(0), level(FFirstIndex));
    bool gap = false;
    for (int32_t i = FFirstIndex + 1; i <= FLastIndex; ++i) {
        if (!Shown(i)) {
            gap = true;
            continue;
        }
        const int c = i - FFirstIndex;
        const int y = level(i);
        // Draws the means as steps: without a gap the line runs from the last level to this one at
        // the column's left edge, while after missing days the pen is lifted so that nothing
        // bridges them.
        if (gap)
            canvas.MoveTo(CategoryLeft(c), y);
        else
            canvas.LineTo(CategoryLeft(c), y);
        canvas.LineTo(CategoryRight(c), y);
        gap = false;
    }
    RestoreCanvasState();
}

void TAverageWorkplaceGraph::DrawDayScale()
{
    const TAverageWorkplaceMeasure &measure = FWorkplace->Measure();
    TGraphCanvas &canvas = Canvas();
    const int y0 = YToPixel(FMinY);
    const TAxisPositions &p = FXAxisPositions;
    const int g = FXSmallGap;
    const int h = FYSmallGap;
    int lastMonth = -1;
    int lastYear = -1;
    int monthLabelEnd = std::numeric_limits<int>::min() / 2;
    // Goes through the whole range without asking Shown, so days with too few workers still get
    // their date, worker count and hours.
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i) {
        const int c = i - FFirstIndex;
        const int x = CategoryLeft(c) + g;
        const TDateTime date = static_cast<TDateTime>(FWorkplace->iStartDate()) + i;
        int year = 0;
        int month = 0;
        int dayOfMonth = 0;
        DecodeDate(date, year, month, dayOfMonth);
        canvas.TextOut(x, y0 + h, FormatDateTime(QStringLiteral("ddd"), date).left(1));
        canvas.TextOut(x, y0 + p.at(0) + h, FormatGraphValue(QStringLiteral("%.0d"), dayOfMonth));
        // Testing the month is enough to notice a new year too, since the days are consecutive.
        // The year is written on the first label and again only when it changes.
        if (month != lastMonth) {
            const QString label = FormatDateTime(
                year != lastYear ? QStringLiteral("mmmm, yyyy") : QStringLiteral("mmmm"), date);
            // A label normally starts at its month's first column, but is pushed right when the
            // previous one is still in the way, as when the range starts on the last day of a
            // month.
            const int start = std::max(CategoryLeft(c), monthLabelEnd + 2 * g);
            canvas.MoveTo(start, y0 + p.at(1));
            canvas.LineTo(start, y0 + p.at(2));
            canvas.TextOut(start + g, y0 + p.at(1) + h, label);
            monthLabelEnd = start + g + canvas.TextWidth(label);
            lastMonth = month;
            lastYear = year;
        }
        canvas.TextOut(x, y0 + p.at(2) + h,
                       FormatGraphValue(QStringLiteral("%.0d"), measure.getValue(i)->Count()));
        canvas.TextOut(x, y0 + p.at(3) + h,
                       FormatGraphValue(QStringLiteral("%.0f"), measure.getExposure(i)->Mean()));
        const int right = CategoryRight(c);
        // The column lines leave out the month row, from position 1 to position 2, because a
        // month's label runs across several columns.
        canvas.MoveTo(right, y0);
        canvas.LineTo(right, y0 + p.at(1));
        canvas.MoveTo(right, y0 + p.at(2));
        canvas.LineTo(right, y0 + p.at(4));
    }
    canvas.MoveTo(PlotLeft(), y0);
    canvas.LineTo(PlotRight(), y0);
    for (int row = 0; row <= 4; ++row) {
        canvas.MoveTo(PlotLeft(), y0 + p.at(row));
        canvas.LineTo(PlotRight(), y0 + p.at(row));
    }
    canvas.MoveTo(PlotLeft(), y0);
    canvas.LineTo(PlotLeft(), y0 + p.at(4));
    canvas.TextOut(FOffsetX + g, y0 + p.at(1) + h, QStringLiteral("Date:"));
    canvas.TextOut(FOffsetX + g, y0 + p.at(2) + h, QStringLiteral("Workers:"));
    canvas.TextOut(FOffsetX + g, y0 + p.at(3) + h, QStringLiteral("Hours Exposed:"));
    // Carries the lines of the lower rows into the title column left of the plot. The first two
    // rows have no title of their own, so their lines stop at the plot.
    for (int row = 2; row <= 4; ++row) {
        canvas.MoveTo(FOffsetX, y0 + p.at(row));
        canvas.LineTo(PlotLeft(), y0 + p.at(row));
    }
}
