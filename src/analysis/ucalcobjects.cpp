/*
 * Works out the figures of a record in one pass over its pseudo-days: the interpreter makes the
 * days, their items are flattened into plain arrays, and the walk feeds each item to the
 * accumulators. A long record may be walked in three pieces on side threads, and a caller who asks
 * for items and outliers gets a shorter path that fits the record's line and checks the readings
 * against its limits. Run chooses among these paths, finalises, and turns exceptions into a
 * message and a result that is not valid. The line must be fitted before any reading is checked or
 * any day is closed.
 */
#include "analysis/ucalcobjects.h"

#include "analysis/uinterpobjects_times.h"
#include "foundation/sidethreads.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/uobjects_customtimelines.h"
#include "record/uobjects_timelineitems.h"

#include <cmath>

TCalculateTelvo2bScore::TCalculateTelvo2bScore()
    : FInterpreter(std::make_unique<TInterpreter>()), FQuality(std::make_unique<TTelvoQuality>()),
      FSuspectPatterns(std::make_unique<TTelvoSuspectPatternAnalysis>()),
      FExtremeValues(std::make_unique<TTelvoExtremeReadings>()),
      FNumberFrequencies(std::make_unique<TNumberFrequencies>()),
      FAverageDayOfPeriod(std::make_unique<TAverageDayOfPeriodByShift>()), FAverageHour(0),
      FAverageHourNoWakeReadings(0), FAverageDay(std::make_unique<TAverageEverythingByDayList>()),
      FAverageShift(std::make_unique<TShiftData>()),
      FWorkShiftToReport(std::make_unique<TCalculateWorkShiftToReport>())
{
}

TCalculateTelvo2bScore::~TCalculateTelvo2bScore()
{
    // Let go of the pseudo-days while their owner still holds them.
    FPseudoDayList.Editable()->Clear();
}

// Run catches what the walk and the finalising raise, so the caller can get back an object whose
// data is not valid and must check for that. An exception from the interpretation is not caught
// here and reaches the caller.
std::unique_ptr<TCalculateTelvo2bScore> CalculateRecord(const TSpirometryRecordReadOnly &record,
                                                        const TInterpretationReadOnly &settings,
                                                        IProcessUserMessage &sink, TCalculationExtent extent)
{
    auto calculation = std::make_unique<TCalculateTelvo2bScore>();
    // Set before Calculate, since Run reads it to choose the path and then overwrites it with the
    // extent it really covered.
    calculation->FExtent = extent;
    const TInterpreterRecord parts = InterpreterRecordOf(record);
    calculation->FInterpreter->setInterpretation(settings, parts);
    calculation->Calculate(parts, &sink);
    return calculation;
}

// Answers a calculation for a record whose figures are those of one already made: nothing is
// walked, the interpreter shows the other's results, and GetPefsDV passes its questions on. The
// shared pointer keeps the lender alive as long as the borrower. The argument must not be null.
std::unique_ptr<TCalculateTelvo2bScore>
CalculateRecordAlike(std::shared_ptr<const TCalculateTelvo2bScore> alike,
                     const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings)
{
    // A lender that itself borrows is replaced by the one it borrows from. If C is made like B and
    // B like A, C refers straight to A, so chains never grow and B can be freed.
    if (alike->FFiguresOf)
        alike = alike->FFiguresOf;
    auto calculation = std::make_unique<TCalculateTelvo2bScore>();
    calculation->FInterpreter->setInterpretation(settings, record);
    calculation->FInterpreter->ShowResultsOf(*alike->FInterpreter);
    calculation->FFiguresOf = std::move(alike);
    return calculation;
}

void TCalculateTelvo2bScore::Calculate(const TInterpreterRecord &record, IProcessUserMessage *messages)
{
    // The interpretation replaces the pseudo-days this object refers to; should it raise, the figures
    // of the run before are no longer this object's results.
    FDataValid = false;
    FArena.Renew();
    const TObjectArenaScope arena(FArena);
    FPseudoDayList.Editable()->Clear();
    // Outside Run's attempts, so an exception here leaves through Calculate with the list of days
    // already empty and the data marked not valid.
    FInterpreter->Interpret(record, messages);
    CalculateOn(*FInterpreter->PseudoDays(), record.Demographic->CustomTimelines(), messages);
}

// For pseudo-days interpreted elsewhere: this object's own interpreter is not run. The list takes
// references only, so the caller's days must outlive their use here.
void TCalculateTelvo2bScore::Calculate(const TPseudoDayListReadOnly &pseudoDays,
                                       const TCustomTimelineListReadOnly *customTimelines,
                                       IProcessUserMessage *messages)
{
    FArena.Renew();
    const TObjectArenaScope arena(FArena);
    CalculateOn(pseudoDays, customTimelines, messages);
}

void TCalculateTelvo2bScore::CalculateOn(const TPseudoDayListReadOnly &pseudoDays,
                                         const TCustomTimelineListReadOnly *customTimelines,
                                         IProcessUserMessage *messages)
{
    // From here on the object has figures of its own; left set, GetPefsDV would still answer from
    // the calculation borrowed from earlier, even for the days of this walk.
    FFiguresOf.reset();
    TPseudoDayList &references = *FPseudoDayList.Editable();
    references.Clear();
    references.Copy(pseudoDays);
    // Without custom timelines the count is 0, so every custom item has an index out of range and
    // GatherLineReadings turns the record over to the full walk.
    FNumberOfCustoms = customTimelines ? customTimelines->Count() : 0;
    Run(messages);
}

void TCalculateTelvo2bScore::Run(IProcessUserMessage *messages)
{
    FDataValid = false;
    QString error;
    bool failed = false;
    // Runs one step and records a failure instead of letting it out, so that finalising still gets
    // its turn after a failed walk. If both fail, the later message is the one shown.
    const auto attempt = [&](auto step) {
        try {
            step();
        } catch (const Exception &e) {
            failed = true;
            error = e.Message();
        } catch (const std::exception &e) {
            failed = true;
            error = QString::fromLocal8Bit(e.what());
        }
    };
    bool outliersOnly = false;
    bool sideBySide = false;
    attempt([&] {
        // Once, here, for the walk and for every reader of the days after it (the data sheet).
        PseudoDays()->SyncLinearList();
        TLineReadings line;
        // The short path needs both the caller's wish and a record that GatherLineReadings
        // accepts. Otherwise everything is calculated, and what is wrong with an item shows up
        // just as in a full calculation.
        outliersOnly = FExtent == TCalculationExtent::ItemsAndOutliers && GatherLineReadings(line);
        if (outliersOnly) {
            WalkOutliers(line);
        } else {
            Reset();
            // False means that nothing was fed, or that what was fed has been reset, so the walk
            // in turn can start from clean accumulators.
            sideBySide = WalkSideBySide();
            if (!sideBySide)
                Walk();
        }
        FDataValid = true;
    });
    // Finalising runs after a failed walk too, so that what was gathered stays readable; but a
    // calculation that did not finish is never valid.
    if (sideBySide)
        attempt([this] { FinaliseScores(); });
    else if (!outliersOnly)
        attempt([this] { Finalise(); });
    // Tells what this run covered, not what was asked: a request for outliers that fell back to
    // the full walk ends as Everything, and a later Calculate on the same object then calculates
    // everything too.
    FExtent = outliersOnly ? TCalculationExtent::ItemsAndOutliers : TCalculationExtent::Everything;
    // The gathered items point at readings of the pseudo-days, which the next interpretation
    // replaces, so they are not kept beyond the run.
    FWalkItems = {};
    FDayStarts = {};
    FWalkDays = {};
    if (!failed)
        return;
    // The walk may have set this to true before the finalising failed.
    FDataValid = false;
    if (messages)
        messages->processUserMessage(
            QStringLiteral("Unexpected Calculation Error"),
            QStringLiteral(
                "An unexpected error has occurred while analysing the spirometry data. The message "
                "returned is: ") +
                error,
            QString());
}

// Brings every accumulator of the full walk back to its start. Besides opening a full run, it
// wipes what the side threads fed before one of them failed, so an accumulator added to the walk
// has to be reset here as well.
void TCalculateTelvo2bScore::Reset()
{
    FDataValid = false;
    for (float *score :
         {&FOstikPredicted, &FOstikWR, &FOstikDayPredicted, &FOstikDayWR, &FOstikAfternoonPredicted,
          &FOstikAfternoonWR, &FOstikNightPredicted, &FOstikNightWR, &FUtilities2, &FUtilities2Max3Complex,
          &FUtilities2Max3QualityComplex, &FUtilities2QualityComplexesOnly})
        *score = 0;
    // A record without pseudo-days leaves no line of an earlier run behind.
    FXYAnalysis.Editable()->Initialise();
    FXYAnalysis.Editable()->Finalise();
    FAverageShift->Initialise();
    FExtremeValues->Clear();
    FNumberFrequencies->Ones()->Initialise();
    FNumberFrequencies->Tens()->Initialise();
    FPeriods.Editable()->Initialise(PseudoDays());
    // No days yet: StartWalk initialises it again with the real count, and a record without
    // pseudo-days keeps this empty state.
    FAverageDay->Initialise(0, FNumberOfCustoms);
    FAverageDayOfPeriod->Initialise();
    FComplexes.Editable()->Clear();
    FAverageHour.Editable()->Initialise(FNumberOfCustoms);
    FAverageHourNoWakeReadings.Editable()->Initialise(FNumberOfCustoms);
    FAverageHourFromWake.Editable()->Initialise();
}

// Collects the non-zero readings for the short path and meanwhile checks the items for what could
// make the full walk raise or give other figures. False is not an error but a request for the full
// walk; the partly filled line is then not used.
bool TCalculateTelvo2bScore::GatherLineReadings(TLineReadings &line) const
{
    const TPseudoDayListReadOnly &days = *PseudoDays();
    const auto type = static_cast<int>(days.ReadingType());
    if (type < 0 || type >= ReadingTypeCount)
        return false;
    const TSpirometryItemReferences &items = days.Linearlist();
    line.Points.reserve(items.size());
    line.Readings.reserve(items.size());
    for (const TSpirometryItemReadOnly *item : items) {
        const TDateTime time = item->DateTime();
        // The whole walk decodes every item's time of day, which raises beyond any real date.
        if (!(std::fabs(time) < DateTimeDecodedUncheckedBelow))
            return false;
        switch (item->ItemType()) {
        case oeInterpretedReading: {
            const TSpirometryInterpretedReadingReadOnly *reading = item->AsInterpretedReading();
            const float value = reading->Reading();
            if (!std::isfinite(value))
                return false;
            // A reading of 0 was not measured, so it joins neither the line nor the outlier check,
            // but it does not refuse the record either.
            if (value != 0) {
                line.Points.push_back({time, value});
                line.Readings.push_back(reading);
            }
            break;
        }
        case oeCustom: {
            // Customs add nothing to the line or the outliers. They are checked only because the
            // full walk casts them and files their values by index.
            const auto *custom = dynamic_cast<const TSpirometryCustomReadOnly *>(item);
            if (!custom || custom->CustomIndex() < 0 || custom->CustomIndex() >= FNumberOfCustoms ||
                !std::isfinite(custom->Value()))
                return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// The other accumulators are neither reset nor fed here, so after this path only the line, the
// limits and the extreme readings belong to the run.
void TCalculateTelvo2bScore::WalkOutliers(const TLineReadings &line)
{
    // As Reset leaves them, for a record without pseudo-days.
    FXYAnalysis.Editable()->Initialise();
    FXYAnalysis.Editable()->Finalise();
    FExtremeValues->Clear();
    if (PseudoDays()->Count() == 0)
        return;
    // Sets the limits that CheckReading needs, so it goes before the loop.
    FitRecordLine(line.Points);
    // In the walk's order, as FeedReading checks them; a float's value comes back whole from its double.
    for (size_t i = 0; i < line.Readings.size(); ++i)
        FExtremeValues->CheckReading(static_cast<float>(line.Points[i].Y), *line.Readings[i]);
}

// Copies what the feeds need out of the items once, so that the walks, which may run on several
// threads, read plain values without casting or decoding times again. All is built in local
// vectors and swapped in at the end: an exception halfway leaves the members empty rather than
// half filled.
void TCalculateTelvo2bScore::GatherWalkItems()
{
    FWalkItems.clear();
    FDayStarts.clear();
    FWalkDays.clear();
    const TPseudoDayListReadOnly &days = *PseudoDays();
    const TSpirometryItemReferences &linear = days.Linearlist();
    std::vector<TWalkItem> items;
    items.reserve(linear.size());
    for (const TSpirometryItemReadOnly *each : linear) {
        const TSpirometryItemReadOnly &from = *each;
        TWalkItem &item = items.emplace_back();
        item.Time = from.DateTime();
        item.Type = from.ItemType();
        item.Marker = from.IsEventMarker();
        item.MsOfDay = MillisecondOfDay(item.Time);
        switch (item.Type) {
        case oeInterpretedReading:
            item.Reading = from.AsInterpretedReading();
            item.Value = item.Reading->Reading();
            break;
        case oeCustom: {
            // An item that says it is a custom but is of another class raises here, and Run
            // reports it.
            const auto &custom = CheckedCast<TSpirometryCustomReadOnly>(from);
            item.Value = custom.Value();
            item.Index = custom.CustomIndex();
            break;
        }
        case oeStartWork:
            item.Index = from.AsStartWork()->ExposureIndex();
            break;
        default:
            break;
        }
    }
    // Running totals of the items before each day, with one entry more than there are days. Days
    // of 3, 5 and 4 items give 0, 3, 8, 12, so the second day has items 3 to 7. This holds only
    // while the linear list has the days' records in day order, hence the sync at the start of
    // Run.
    std::vector<size_t> starts(static_cast<size_t>(days.Count()) + 1, 0);
    std::vector<TWalkDay> walkDays(static_cast<size_t>(days.Count()));
    for (int32_t d = 0; d < days.Count(); ++d) {
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(d);
        const auto at = static_cast<size_t>(d);
        starts[at + 1] = starts[at] + static_cast<size_t>(day.Records()->Count());
        walkDays[at] = {day.StartDT(), day.EndDT(), day.Shift(), day.IsShiftWorking()};
    }
    FWalkItems.swap(items);
    FDayStarts.swap(starts);
    FWalkDays.swap(walkDays);
}

// False for a record without pseudo-days, and then the walk must not go on: WalkDays reads the
// first day without checking that there is one.
bool TCalculateTelvo2bScore::StartWalk()
{
    const TPseudoDayListReadOnly &days = *PseudoDays();
    if (days.Count() == 0)
        return false;
    FAverageDay->Initialise(days.Count(), FNumberOfCustoms);
    GatherWalkItems();
    // The next calculation may be of another reading type, so the multiplier is looked up afresh
    // in each walk.
    FDigitsMultiplier.reset();
    return true;
}

void TCalculateTelvo2bScore::Walk()
{
    if (!StartWalk())
        return;
    // Before the days, because the reading checks use its limits and EndDay uses its mean.
    FeedRecordLine();
    WalkDays([this](int32_t i, int32_t l, TelvoShiftType shift, T3S working, const TWalkItem &item) {
        FeedItem(i, l, shift, working, item);
    });
}

bool TCalculateTelvo2bScore::WalkSideBySide()
{
    // Below some thousands of items, the scores take about what waking the side threads does.
    constexpr size_t minimumItems = 2000;
    // With ten items a day, 199 days (1990 items) are walked in turn and 200 days (2000 items)
    // side by side.
    if (!FSideBySide || SideThreads().Count() == 0 || PseudoDays()->Linearlist().size() < minimumItems)
        return false;
    try {
        if (!StartWalk())
            return false;
        // Wraps a piece so that its objects come from an arena of its own. The arena is renewed
        // here, on the calling thread, while the scope opens only when the piece runs, on
        // whichever thread runs it.
        const auto inArena = [this](size_t piece, std::function<void()> steps) {
            FPieceArenas[piece].Renew();
            return [this, piece, steps] {
                const TObjectArenaScope arena(FPieceArenas[piece]);
                steps();
            };
        };
        // The work is split by accumulator, not by day: each piece goes through all the days but
        // writes only to holders that no other piece touches, while the gathered items are shared
        // and only read. A feed moved to another piece must take its holder and its finalising
        // along.
        SideThreads().Run({inArena(0,
                                   [this] {
                                       WalkCurves(&TCalculateTelvo2bScore::FeedFromWakingAndDigits);
                                       FinaliseFromWaking();
                                       FinaliseDigits();
                                   }),
                           inArena(1,
                                   [this] {
                                       WalkCurves(&TCalculateTelvo2bScore::FeedClockCurves);
                                       FinaliseClockCurves();
                                       CompareClockCurves();
                                   }),
                           inArena(2, [this] {
                               // First within this piece, for the same reason as in Walk; the
                               // other two pieces use neither the line nor the limits.
                               FeedRecordLine();
                               WalkDays([this](int32_t i, int32_t l, TelvoShiftType, T3S,
                                               const TWalkItem &item) { FeedDayFigures(i, l, item); });
                               FinaliseDayFigures();
                           })});
        // Each piece has finalised its own holders, so Run goes on with FinaliseScores alone
        // instead of Finalise.
        return true;
    } catch (...) {
        // What any piece fed is forgotten: the walk in turn starts afresh, and raises as it does alone.
        Reset();
        return false;
    }
}

// For the curves, which need nothing done at the end of a day: no runs are counted and EndDay is
// not called. That belongs to WalkDays, which one piece alone may run.
void TCalculateTelvo2bScore::WalkCurves(TFeedCurve feed)
{
    for (int32_t i = 0; i < GatheredDays(); ++i) {
        const TWalkDay &day = FWalkDays[static_cast<size_t>(i)];
        ForEachItemOfDay(
            i, [&](int32_t, const TWalkItem &item) { (this->*feed)(i, day.Shift, day.Working, item); });
    }
}

// Walks the days in order, counting how many in a row had the same shift and the same working
// state. Shifts of day, day, night give runs of 1, 2 and 1: the day run of 2 is filed when the
// night begins, the night run of 1 after the loop.
template <class F> void TCalculateTelvo2bScore::WalkDays(F feed)
{
    const TPseudoDayListReadOnly &days = *PseudoDays();
    // Starting from the first day's own values makes that day lengthen a run of 0 to 1 instead of
    // filing an empty run.
    TelvoShiftType previousShift = FWalkDays[0].Shift;
    T3S previousWorking = FWalkDays[0].Working;
    int32_t shiftRun = 0;
    int32_t workRun = 0;
    TPeriodLengthsByShift &lengths = *FAverageShift->PeriodLengths();
    // A day's readings reach the accumulators that take all of them in one run each.
    std::vector<long double> readings;
    for (int32_t i = 0; i < days.Count(); ++i) {
        const TelvoShiftType shift = FWalkDays[static_cast<size_t>(i)].Shift;
        const T3S working = FWalkDays[static_cast<size_t>(i)].Working;
        readings.clear();
        ForEachItemOfDay(i, [&](int32_t l, const TWalkItem &item) {
            feed(i, l, shift, working, item);
            if (item.Type == oeInterpretedReading && item.Value != 0)
                readings.push_back(item.Value);
        });
        FAverageDay->AddReadings(i, readings);
        FAverageShift->AddReadings(working, shift, readings);
        if (shift == previousShift) {
            ++shiftRun;
        } else {
            lengths.AddShiftRun(previousShift, shiftRun);
            shiftRun = 1;
        }
        if (working == previousWorking) {
            ++workRun;
        } else {
            lengths.AddWorkRun(previousWorking, workRun);
            workRun = 1;
        }
        // After the day's readings and events are in, since it finalises the day; the run lengths
        // it gets include this day.
        EndDay(i, working, workRun, shift, shiftRun);
        previousShift = shift;
        previousWorking = working;
    }
    // The last runs are not ended by a change of shift or work, so they are filed here.
    lengths.AddWorkRun(previousWorking, workRun);
    lengths.AddShiftRun(previousShift, shiftRun);
}

// The record's line through every non-zero reading, and the outlying-reading limits: those entered
// by hand, else the 95% band of the readings.
void TCalculateTelvo2bScore::FeedRecordLine()
{
    std::vector<TXYPoint> points;
    points.reserve(FWalkItems.size());
    for (const TWalkItem &item : FWalkItems)
        if (item.Type == oeInterpretedReading && item.Value != 0)
            points.push_back({item.Time, item.Value});
    FitRecordLine(points);
}

void TCalculateTelvo2bScore::FitRecordLine(std::span<const TXYPoint> points)
{
    const TPseudoDayListReadOnly &days = *PseudoDays();
    TXYAnalysis &line = *FXYAnalysis.Editable();
    line.Initialise();
    line.Update(points);
    line.Finalise();
    // A limit of 0 means none was entered. Each side is decided alone: 300 entered below and 0
    // above gives 300 and the upper edge of the band. The line must be finalised first.
    FExtremeValues->setLowerReadingLimit(days.LowerReadingLimit() != 0
                                             ? days.LowerReadingLimit()
                                             : static_cast<float>(line.Lower95SDNormalY()));
    FExtremeValues->setUpperReadingLimit(days.UpperReadingLimit() != 0
                                             ? days.UpperReadingLimit()
                                             : static_cast<float>(line.Upper95SDNormalY()));
}

// The walk in turn feeds here exactly what FeedFromWakingAndDigits, FeedClockCurves and
// FeedDayFigures feed between them on the side threads. A change to one side has to be made on the
// other, or long and short records would be calculated differently.
void TCalculateTelvo2bScore::FeedItem(int32_t dayIndex, int32_t recordIndex, TelvoShiftType shift,
                                      T3S working, const TWalkItem &item)
{
    FeedFromWaking(dayIndex, shift, working, item);
    if (item.Marker) {
        FeedMarkerTimes(shift, item);
        FAverageDay->AddEvent(dayIndex, recordIndex, item.Type, item.Time, item.Index);
    } else if (item.Type == oeCustom) {
        FAverageDay->AddCustom(dayIndex, item.Index, item.Value);
        FeedCustomBin(shift, working, item);
    } else if (item.Type == oeInterpretedReading && item.Value != 0) {
        // Pseudo-days hold their readings as interpreted readings; a reading of 0 was not measured
        // (the from-waking curves have had it and apply their own rule).
        FeedDigits(item.Value);
        FeedReadingBins(dayIndex, shift, working, item);
        FExtremeValues->CheckReading(item.Value, *item.Reading);
    }
}

// Takes every item, markers and readings of 0 included, so callers must not filter before it.
void TCalculateTelvo2bScore::FeedFromWaking(int32_t dayIndex, TelvoShiftType shift, T3S working,
                                            const TWalkItem &item)
{
    FAverageHourFromWake.Editable()->Update(shift, working, FNumberOfCustoms, dayIndex, item.Type, item.Time,
                                            item.Value, item.Index);
}

void TCalculateTelvo2bScore::FeedFromWakingAndDigits(int32_t dayIndex, TelvoShiftType shift, T3S working,
                                                     const TWalkItem &item)
{
    FeedFromWaking(dayIndex, shift, working, item);
    if (item.Type == oeInterpretedReading && item.Value != 0)
        FeedDigits(item.Value);
}

void TCalculateTelvo2bScore::FeedClockCurves(int32_t dayIndex, TelvoShiftType shift, T3S working,
                                             const TWalkItem &item)
{
    if (item.Marker)
        FeedMarkerTimes(shift, item);
    else if (item.Type == oeCustom)
        FeedCustomBin(shift, working, item);
    else if (item.Type == oeInterpretedReading && item.Value != 0)
        FeedReadingBins(dayIndex, shift, working, item);
}

void TCalculateTelvo2bScore::FeedDayFigures(int32_t dayIndex, int32_t recordIndex, const TWalkItem &item)
{
    if (item.Marker)
        FAverageDay->AddEvent(dayIndex, recordIndex, item.Type, item.Time, item.Index);
    else if (item.Type == oeCustom)
        FAverageDay->AddCustom(dayIndex, item.Index, item.Value);
    else if (item.Type == oeInterpretedReading && item.Value != 0)
        FExtremeValues->CheckReading(item.Value, *item.Reading);
}

void TCalculateTelvo2bScore::FeedMarkerTimes(TelvoShiftType shift, const TWalkItem &marker)
{
    // The holder without the waking readings takes the same marker times when finalised.
    FAverageHour.Editable()->UpdateMarkerTimes(shift, marker.Type, marker.Time, marker.MsOfDay);
}

// A time of 0 stands for no time, which has no hour to be filed under.
void TCalculateTelvo2bScore::FeedCustomBin(TelvoShiftType shift, T3S working, const TWalkItem &custom)
{
    if (custom.Time != 0)
        FAverageHour.Editable()->UpdateCustomBin(custom.Index, working, shift, HourIndexOfMs(custom.MsOfDay),
                                                 custom.Value);
}

void TCalculateTelvo2bScore::FeedDigits(float value)
{
    // Looked up at the first non-zero reading of a walk and kept for the rest, so a record without
    // one never asks for it.
    if (!FDigitsMultiplier)
        FDigitsMultiplier =
            static_cast<float>(ReadingTypeInfo(PseudoDays()->ReadingType()).NumPrefMultiplier);
    FNumberFrequencies->Update(value * *FDigitsMultiplier);
}

void TCalculateTelvo2bScore::FeedReadingBins(int32_t dayIndex, TelvoShiftType shift, T3S working,
                                             const TWalkItem &reading)
{
    if (reading.Time == 0)
        return;
    const int32_t bin = HourIndexOfMs(reading.MsOfDay);
    FAverageHour.Editable()->UpdateBin(dayIndex, shift, working, bin, reading.Value);
    // The span must exceed 90 minutes: after waking at 06:00 a reading at 07:30 is left out and
    // one at 07:31 counts. The last waking comes from the markers fed so far, so items must arrive
    // in time order.
    if (SpanMs(FAverageHour.Locked()->LastWake(), reading.Time) > HoursMinutesMs(1, 30))
        FAverageHourNoWakeReadings.Editable()->UpdateBin(dayIndex, shift, working, bin, reading.Value);
}

// Closes a day and hands its figures on. FinaliseDay comes first, as the sleeps, works, periods
// and diurnal variation are all taken from the finished entry.
void TCalculateTelvo2bScore::EndDay(int32_t dayIndex, T3S working, int32_t workRun, TelvoShiftType shift,
                                    int32_t shiftRun)
{
    const auto at = static_cast<size_t>(dayIndex);
    const TWalkDay &day = FWalkDays[at];
    // The last day has no day after it and passes 0.
    const TDateTime nextStart = at + 1 < FWalkDays.size() ? FWalkDays[at + 1].Start : 0;
    FAverageDay->FinaliseDay(dayIndex, day.Start, day.End, nextStart);
    const TAverageEverythingByDay &entry = *FAverageDay->getByIndex(dayIndex);
    FAverageShift->AddSleeps(entry, shift);
    FAverageShift->AddWorks(entry, shift);
    FPeriods.Editable()->Update(*entry.PEF(), dayIndex, working);
    const TDVTypes dv = GetPefsDV(dayIndex);
    FAverageDayOfPeriod->Update(working, workRun, dv, entry.PEF()->Mean(), shiftRun, shift);
    FAverageShift->AddDiurnalVariation(dv, shift, working);
}

// The day's range as a percentage of the mean of the whole record's readings, not the day's own,
// and of the predicted value. A day from 450 to 550 with a record mean of 500 and 600 predicted
// gives 20 and about 16.7. A mean or predicted value that is not above 0 gives 0 instead of a
// division by zero.
TDVTypes TCalculateTelvo2bScore::GetPefsDV(int32_t dayIndex) const
{
    if (FFiguresOf)
        return FFiguresOf->GetPefsDV(dayIndex);
    const TExtendedMaxMinMeanTotalSDReadOnly &pef = *FAverageDay->getByIndex(dayIndex)->PEF();
    const long double range = pef.Max() - pef.Min();
    const long double mean = FXYAnalysis.Locked()->MeanY();
    const float predicted = PseudoDays()->Predicted();
    TDVTypes dv;
    dv.WR = mean > 0 ? static_cast<float>(range / mean * 100) : 0;
    dv.P = predicted > 0 ? static_cast<float>(range / predicted * 100) : 0;
    return dv;
}
