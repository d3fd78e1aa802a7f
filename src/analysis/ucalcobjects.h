#pragma once
// The score calculation object: the one object that turns a record into every figure the system
// shows about it. It interprets the record into pseudo-days, walks them once feeding every
// accumulator, finalises them in a fixed order and derives the record's scores: the Ostik scores
// (rest-day mean minus work-day mean), the 2b score of the complexes and its variants, the outlying
// readings, the suspect patterns, the quality grades and the work shift to report.
//
// A record is calculated through CalculateRecord, and who owns what is:
// - the calculation owns its interpreter, which owns the pseudo-days and the items they list; every
//   figure and list the calculation hands out lives as long as the calculation;
// - an interpreted reading refers to the record's own reading (SolarReading), which stays valid only
//   until the record's next change. A window therefore recalculates, or drops its calculation, when its
//   record changes (its record bridge says when), and never keeps one across a change.
// The comma-separated dumps of a calculation are in ucalcobjects_dumps.h.

#include "analysis/ucalcobjects_complexes.h"
#include "analysis/ucalcobjects_dayofperiod.h"
#include "analysis/ucalcobjects_fromwakingbyshift.h"
#include "analysis/ucalcobjects_hourlybyshift.h"
#include "analysis/ucalcobjects_outliers.h"
#include "analysis/ucalcobjects_perday.h"
#include "analysis/ucalcobjects_periods.h"
#include "analysis/ucalcobjects_quality.h"
#include "analysis/ucalcobjects_shiftdata.h"
#include "analysis/ucalcobjects_workshift.h"
#include "analysis/uinterpreter.h"
#include "analysis/uutilitiesinterpretation_numberpreference.h"
#include "foundation/jarnlists_lighter.h"
#include "foundation/jarnmath_regression.h"
#include "foundation/objectarena.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class IProcessUserMessage;
class TCustomTimelineListReadOnly;
class TCalculateTelvo2bScore;

// How much of a calculation its reader reads. The data sheet shows the pseudo-days' items and the
// outlying readings and checks the calculation's validity, its messages and its interpreter: it never
// reads a score or an average, which cost most of a calculation.
enum class TCalculationExtent
{
    Everything,
    // The interpreter, the pseudo-days, DataValid, the record's line (XYAnalysis) and the outlying
    // readings; every other figure stays empty. DataValid and the messages are those of the whole
    // calculation: pseudo-days whose walk could fail on what the walk alone reads (a custom value of a
    // timeline the record lacks, a reading type the system does not know, a value that is not a
    // finite number) are calculated whole.
    ItemsAndOutliers,
};

// Interprets the record with the settings (weakened where the record cannot support them) and runs
// every calculation on it, or as much as the extent asks. A calculation that fails tells the sink and
// answers a calculation that is not DataValid, whose figures must not be shown; an interpretation that
// fails raises.
std::unique_ptr<TCalculateTelvo2bScore>
CalculateRecord(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings,
                IProcessUserMessage &sink, TCalculationExtent extent = TCalculationExtent::Everything);
// The calculation of the record with settings that interpret it alike (InterpretAlike) with those of a
// calculation made already: that calculation's figures and pseudo-days, shared (kept alive) and not made
// again, seen through an interpreter of the settings' own (as weakened for the record).
std::unique_ptr<TCalculateTelvo2bScore>
CalculateRecordAlike(std::shared_ptr<const TCalculateTelvo2bScore> alike,
                     const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings);

// A complex follows on from the one before it when its first period is that one's second.
inline bool FollowsOn(const TOneComplex &before, const TOneComplex &complex)
{
    return complex.getPeriodIndex(0) == before.getPeriodIndex(1);
}

// The weighted mean of the scores of complexes first to last, optionally of the quality ones only:
// scores of exactly 1 and 4 count twice. 0 when none counts.
float WeightedComplexScore(const TComplexListReadOnly &complexes, int32_t first, int32_t last,
                           bool qualityOnly);
// The best weighted mean of three consecutive complexes that follow on from each other, optionally
// only of runs of three quality complexes; 0 when there is no such run.
float BestThreeComplexScore(const TComplexListReadOnly &complexes, bool qualityOnly);

class TCalculateTelvo2bScore : public TJarnSimpleContainerListObjectReadOnly
{
public:
    TCalculateTelvo2bScore();
    ~TCalculateTelvo2bScore() override;

    // Calculates on pseudo-days interpreted elsewhere (the 252 step's second calculation), which it
    // refers to and does not copy: they must outlive the results and this object. Only the number of
    // custom timelines is used; none when nullptr. A failure goes to the messages when there are any.
    void Calculate(const TPseudoDayListReadOnly &pseudoDays,
                   const TCustomTimelineListReadOnly *customTimelines, IProcessUserMessage *messages);

    // Whether a long record's scores may be worked out in pieces side by side (the default); the figures
    // are the same either way.
    void setSideBySide(bool allowed) { FSideBySide = allowed; }

    // The interpreter of a calculated record, with the settings as it weakened them.
    const TInterpreter *Interpreter() const { return FInterpreter.get(); }
    // What the calculation holds; a calculation alike another holds what that one holds.
    TCalculationExtent Extent() const { return Figures().FExtent; }
    // The days' linear lists are in step with the days in a calculation that is DataValid.
    const TPseudoDayListReadOnly *PseudoDays() const { return Figures().FPseudoDayList.Locked(); }
    // True after a run in which nothing raised; a failed run never reports its figures as valid.
    bool DataValid() const { return Figures().FDataValid; }
    TXYAnalysisReadOnly *XYAnalysis() const { return Figures().FXYAnalysis.Locked(); }
    const TTelvoQuality *Quality() const { return Figures().FQuality.get(); }
    const TTelvoSuspectPatternAnalysis *SuspectPatterns() const { return Figures().FSuspectPatterns.get(); }
    const TTelvoExtremeReadings *ExtremeValues() const { return Figures().FExtremeValues.get(); }
    const TNumberFrequencies *NumberFrequencies() const { return Figures().FNumberFrequencies.get(); }
    const TAverageDayOfPeriodByShift *AverageDayOfPeriod() const
    {
        return Figures().FAverageDayOfPeriod.get();
    }
    TAveragePefByHourByShiftReadOnly *AverageHour() const { return Figures().FAverageHour.Locked(); }
    TAveragePefByHourByShiftReadOnly *AverageHourNoWakeReadings() const
    {
        return Figures().FAverageHourNoWakeReadings.Locked();
    }
    TAveragePefByHourFromWakingByShiftReadOnly *AverageHourFromWake() const
    {
        return Figures().FAverageHourFromWake.Locked();
    }
    const TAverageEverythingByDayList *AverageDay() const { return Figures().FAverageDay.get(); }
    const TShiftData *AverageShift() const { return Figures().FAverageShift.get(); }
    TPeriodListReadOnly *Periods() const { return Figures().FPeriods.Locked(); }
    TComplexListReadOnly *Complexes() const { return Figures().FComplexes.Locked(); }
    const TCalculateWorkShiftToReport *WorkShiftToReport() const
    {
        return Figures().FWorkShiftToReport.get();
    }

    float OstikPredicted() const { return Figures().FOstikPredicted; }
    float OstikWR() const { return Figures().FOstikWR; }
    float OstikDayPredicted() const { return Figures().FOstikDayPredicted; }
    float OstikDayWR() const { return Figures().FOstikDayWR; }
    float OstikAfternoonPredicted() const { return Figures().FOstikAfternoonPredicted; }
    float OstikAfternoonWR() const { return Figures().FOstikAfternoonWR; }
    float OstikNightPredicted() const { return Figures().FOstikNightPredicted; }
    float OstikNightWR() const { return Figures().FOstikNightWR; }
    // The weighted mean of all complex scores, of the quality complexes only, and the best weighted
    // mean of three consecutive complexes and of three consecutive quality complexes.
    float Utilities2() const { return Figures().FUtilities2; }
    float Utilities2Max3Complex() const { return Figures().FUtilities2Max3Complex; }
    float Utilities2Max3QualityComplex() const { return Figures().FUtilities2Max3QualityComplex; }
    float Utilities2QualityComplexesOnly() const { return Figures().FUtilities2QualityComplexesOnly; }

    int32_t DayCount() const { return Figures().FAverageDay->Count(); }
    // The day's range of readings as a percentage of the record's mean reading and of the predicted
    // value; 0 where that mean or the predicted value is not positive.
    TDVTypes GetPefsDV(int32_t dayIndex) const;
    // The outlying-reading limits and where each came from.
    QString ExtremeValueRangeExplanation() const;

private:
    friend std::unique_ptr<TCalculateTelvo2bScore> CalculateRecord(const TSpirometryRecordReadOnly &,
                                                                   const TInterpretationReadOnly &,
                                                                   IProcessUserMessage &, TCalculationExtent);
    friend std::unique_ptr<TCalculateTelvo2bScore>
    CalculateRecordAlike(std::shared_ptr<const TCalculateTelvo2bScore>, const TSpirometryRecordReadOnly &,
                         const TInterpretationReadOnly &);
    // Every figure is read through here: a calculation alike another's has none of its own.
    const TCalculateTelvo2bScore &Figures() const { return FFiguresOf ? *FFiguresOf : *this; }
    void Calculate(const TInterpreterRecord &record, IProcessUserMessage *messages);
    void CalculateOn(const TPseudoDayListReadOnly &pseudoDays,
                     const TCustomTimelineListReadOnly *customTimelines, IProcessUserMessage *messages);
    void Run(IProcessUserMessage *messages);
    // What the walk reads of one item of the pseudo-days, gathered once per run: the accumulators'
    // loops then read plain fields instead of asking every item through its views, and the time of
    // day is decoded once, not by each accumulator.
    struct TWalkItem
    {
        TDateTime Time = 0;
        TelvoEventType Type = oeNothing;
        bool Marker = false;
        // The time of day in milliseconds.
        int32_t MsOfDay = 0;
        // A reading's or a custom value's value.
        float Value = 0;
        // A custom value's timeline, a start of work's exposure.
        int32_t Index = 0;
        const TSpirometryInterpretedReadingReadOnly *Reading = nullptr;
    };
    // What the walk and the finalising read of each pseudo-day, gathered with the items: reached day
    // by day in the walk, each day's object was a cache miss between two days' work.
    struct TWalkDay
    {
        TDateTime Start = 0;
        TDateTime End = 0;
        TelvoShiftType Shift = osBlank;
        T3S Working = tsNotSure;
    };
    void Reset();
    // Everything the walk does before the record's line and its first day; false without pseudo-days.
    bool StartWalk();
    void Walk();
    // The walk's loop over the days, feeding each item to feed and closing each day.
    template <class F> void WalkDays(F feed);
    // The curves from waking (with the digits), the curves by the clock, and the rest of the walk read
    // nothing that another of them writes, and nothing of theirs is read before the scores: on a long
    // record the three are fed and finalised side by side. False, with nothing finalised, when the
    // record is too short to gain or anything raised: the walk must then be made in turn, which raises
    // as it does alone.
    bool WalkSideBySide();
    using TFeedCurve = void (TCalculateTelvo2bScore::*)(int32_t dayIndex, TelvoShiftType shift, T3S working,
                                                        const TWalkItem &item);
    // Feeds every gathered item to one family of curves.
    void WalkCurves(TFeedCurve feed);
    // The readings other than 0 in the walk's order, each with its time and value as the record's line
    // takes them: all that the line and the outlying readings read.
    struct TLineReadings
    {
        std::vector<TXYPoint> Points;
        std::vector<const TSpirometryInterpretedReadingReadOnly *> Readings;
    };
    // Gathers the line's readings, unless the walk could raise on something they leave out (then false):
    // the outliers' walk then fails exactly when the whole walk would.
    bool GatherLineReadings(TLineReadings &line) const;
    // The record's line and the outlying readings alone, as the whole walk makes them.
    void WalkOutliers(const TLineReadings &line);
    // Gathers the pseudo-days' items in order, as their linear list holds them, and where each day
    // starts: all of them or, should that raise, none.
    void GatherWalkItems();
    // The days whose items were gathered: all of them, or none when gathering raised.
    int32_t GatheredDays() const
    {
        return FDayStarts.empty() ? 0 : static_cast<int32_t>(FDayStarts.size()) - 1;
    }
    // Calls f with the index in its day and the walk item of every item of a gathered day.
    template <class F> void ForEachItemOfDay(int32_t dayIndex, F f) const
    {
        const size_t first = FDayStarts[static_cast<size_t>(dayIndex)];
        const size_t end = FDayStarts[static_cast<size_t>(dayIndex) + 1];
        for (size_t k = first; k < end; ++k)
            f(static_cast<int32_t>(k - first), FWalkItems[k]);
    }
    void FeedRecordLine();
    // The line through the points and the outlying-reading limits it gives.
    void FitRecordLine(std::span<const TXYPoint> points);
    // Inline: the walk's one call per item.
    [[gnu::always_inline]] inline void FeedItem(int32_t dayIndex, int32_t recordIndex, TelvoShiftType shift,
                                                T3S working, const TWalkItem &item);
    // FeedItem's shares, each feeding one family of accumulators.
    void FeedFromWaking(int32_t dayIndex, TelvoShiftType shift, T3S working, const TWalkItem &item);
    void FeedFromWakingAndDigits(int32_t dayIndex, TelvoShiftType shift, T3S working, const TWalkItem &item);
    void FeedClockCurves(int32_t dayIndex, TelvoShiftType shift, T3S working, const TWalkItem &item);
    void FeedDayFigures(int32_t dayIndex, int32_t recordIndex, const TWalkItem &item);
    void FeedMarkerTimes(TelvoShiftType shift, const TWalkItem &marker);
    void FeedCustomBin(TelvoShiftType shift, T3S working, const TWalkItem &custom);
    void FeedDigits(float value);
    void FeedReadingBins(int32_t dayIndex, TelvoShiftType shift, T3S working, const TWalkItem &reading);
    void EndDay(int32_t dayIndex, T3S working, int32_t workRun, TelvoShiftType shift, int32_t shiftRun);
    // In this order, the steps of Finalise.
    void Finalise();
    void FinaliseDigits();
    void FinaliseClockCurves();
    void FinaliseDayFigures();
    void CompareClockCurves();
    void FinaliseFromWaking();
    void FinaliseScores();
    void FinaliseHourly(TAveragePefByHourByShift &hours);
    void CalculateOstikScores();
    void RestAnovaByClockTime(TAveragePefByHourByShift &hours, bool wholeDay);
    void RestAnovasFromWaking();
    void Calculate2bScores();

    // The objects a run makes come from this arena: declared first, it goes last.
    TObjectArenaOwner FArena;
    // Each piece of a run side by side makes its objects in an arena of its own, as an arena takes
    // objects from one thread at a time.
    std::array<TObjectArenaOwner, 3> FPieceArenas;
    // The calculation whose figures these are; nullptr: this one's own.
    std::shared_ptr<const TCalculateTelvo2bScore> FFiguresOf;
    std::unique_ptr<TInterpreter> FInterpreter;
    // What the walk and the finalising read of the pseudo-days' items, only while a run lasts.
    std::vector<TWalkItem> FWalkItems;
    // Where each day's items start in FWalkItems, and one more entry: where the last day ends.
    std::vector<size_t> FDayStarts;
    std::vector<TWalkDay> FWalkDays;
    // What a reading is multiplied by for its digits, by the pseudo-days' reading type: looked up at
    // a walk's first reading.
    std::optional<float> FDigitsMultiplier;
    TCalculationExtent FExtent = TCalculationExtent::Everything;
    bool FSideBySide = true;
    TPseudoDayReadOnlyObjectListContainer FPseudoDayList;
    int32_t FNumberOfCustoms = 0;
    bool FDataValid = false;
    TXYAnalysisContainer FXYAnalysis;
    std::unique_ptr<TTelvoQuality> FQuality;
    std::unique_ptr<TTelvoSuspectPatternAnalysis> FSuspectPatterns;
    std::unique_ptr<TTelvoExtremeReadings> FExtremeValues;
    std::unique_ptr<TNumberFrequencies> FNumberFrequencies;
    std::unique_ptr<TAverageDayOfPeriodByShift> FAverageDayOfPeriod;
    TAveragePefByHourByShiftContainer FAverageHour;
    TAveragePefByHourByShiftContainer FAverageHourNoWakeReadings;
    TAveragePefByHourFromWakingByShiftContainer FAverageHourFromWake;
    std::unique_ptr<TAverageEverythingByDayList> FAverageDay;
    std::unique_ptr<TShiftData> FAverageShift;
    TPeriodListContainer FPeriods;
    TComplexListContainer FComplexes;
    float FOstikPredicted = 0;
    float FOstikWR = 0;
    float FOstikDayPredicted = 0;
    float FOstikDayWR = 0;
    float FOstikAfternoonPredicted = 0;
    float FOstikAfternoonWR = 0;
    float FOstikNightPredicted = 0;
    float FOstikNightWR = 0;
    float FUtilities2 = 0;
    float FUtilities2Max3Complex = 0;
    float FUtilities2Max3QualityComplex = 0;
    float FUtilities2QualityComplexesOnly = 0;
    std::unique_ptr<TCalculateWorkShiftToReport> FWorkShiftToReport;
};

// Score objects held side by side; whether the list frees them follows its ownership switch.
class TCalculateTelvo2bScoreListReadOnly : public TJarnSimpleListReadOnly
{
public:
    using TJarnSimpleListReadOnly::TJarnSimpleListReadOnly;
    TCalculateTelvo2bScore *getByIndex(int index) const
    {
        return static_cast<TCalculateTelvo2bScore *>(ItemAt(index));
    }
};

class TCalculateTelvo2bScoreList : public TJarnSimpleList
{
public:
    using TJarnSimpleList::TJarnSimpleList;
    TCalculateTelvo2bScore *getByIndex(int index) const
    {
        return static_cast<TCalculateTelvo2bScore *>(ItemAt(index));
    }
    // An owning list takes the object; one that does not own its objects takes the pointer.
    int Add(std::unique_ptr<TCalculateTelvo2bScore> score) { return AddItem(std::move(score)); }
    int Add(TCalculateTelvo2bScore *score) { return AddItem(score); }
    void Insert(int index, std::unique_ptr<TCalculateTelvo2bScore> score)
    {
        InsertItem(index, std::move(score));
    }
    void Insert(int index, TCalculateTelvo2bScore *score) { InsertItem(index, score); }
};

class TCalculateTelvo2bScoreListContainer
    : public TJarnSimpleListContainerOf<TCalculateTelvo2bScoreListReadOnly, TCalculateTelvo2bScoreList,
                                        TCalculateTelvo2bScore>
{
};
