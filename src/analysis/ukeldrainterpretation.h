#pragma once
// The day interpretation: re-cuts a record's interpreted days into alternating rest and work periods,
// each running from a waking (or a start of work) to the next waking reading, and explains every period
// it kept, left out or doubted.
//
// It works on a flat, time-ordered working list of light items rather than on copies of the timeline:
// the list is re-sorted once and its deletions are made in one pass, so a record of thousands of days
// interprets in linear time. The periods it finds are turned into pseudo-days by the caller.

#include "analysis/uinterpobjects_explanations.h"
#include "analysis/ukeldrainterpretation_events.h"
#include "record/uobjects_timelineitems.h"

#include <memory>
#include <vector>

class TPseudoDayListReadOnly;
class TPseudoDayList;
class TPseudoDay;

// One item of the working list. Source is the item's index in the input's linear list; -1 for a waking
// reading the interpretation created and for the closing markers it added.
struct TWorkingItem
{
    TelvoEventType Type = oeNothing;
    TDateTime DT = 0;
    float Reading = 0;
    int Source = -1;
    bool Created = false;
    // The wake-up and bed placed after the last marker to close the last period; they take part in
    // the rules but are never copied into a day.
    bool Closing = false;
    // DT in whole milliseconds: the interpretation sets it on every item it takes or makes, as the
    // rules compare times many times over.
    int64_t Ms = 0;
    bool IsReading() const { return Type == oeReading || Type == oeInterpretedReading; }
    bool IsEventMarker() const
    {
        return Type == oeWakeUp || Type == oeStartWork || Type == oeEndWork || Type == oeGoToBed ||
               Type == oeMedication || Type == oeDiscontinuity;
    }
};

// One period a rule built. Records is the range of the working list it covers (Last < First when it
// covers nothing); an empty period takes no readings from it.
struct TDayPeriod
{
    TelvoShiftType Shift = osBlank;
    int Sequence = 0;
    TDateTime StartDT = 0;
    TDateTime EndDT = 0;
    int First = 0;
    int Last = -1;
    bool Empty = false;
    // The wake-up entry whose waking reading closes the period; -1 for none. An empty period with a
    // closing wake-up (a period broken by a discontinuity) has a waking without a reading.
    int ClosingWake = -1;
    // A created waking reading put first in the period (rest before work), when HasCreatedValue.
    bool HasCreatedValue = false;
    float CreatedValue = 0;
};

// In a working list in time order: the first index from `from` on of an item not earlier than ms (the
// list's size when none), and the last index below `before` of an item earlier than ms (-1 when none).
// The rules ask for places near the entries they start from: both search outwards from there in
// growing steps.
int FirstItemAtOrAfter(const std::vector<TWorkingItem> &items, int64_t ms, int from);
int LastItemBefore(const std::vector<TWorkingItem> &items, int64_t ms, int before);

class TKeldraInterpretation
{
public:
    // The input's items, in the order of its linear list.
    using TSourceItems = std::vector<TSpirometryContainer *>;
    // The items of one day.
    using TDayItems = std::vector<TSpirometryContainer *>;
    TKeldraInterpretation();

    // The whole day interpretation: the output is empty on entry and receives one pseudo-day per period
    // found, filled with its markers. The output's days refer to the input's items and to the readings this
    // interpretation created, without owning them: they must go before either.
    void Interpret(const TPseudoDayListReadOnly &DaysIn, TPseudoDayList &DaysOut);

    // Steps up to the pattern rules on the items of the input's linear list, in list order. Leaves the
    // working list, the event data, the periods (sorted by start) and the explanations (sorted).
    void InterpretItems(std::vector<TWorkingItem> items);

    QString AllExplanations() const { return FExplanation.AllExplanations(); }
    const TExplanationList &Explanations() const { return FExplanation; }
    const TEventDataList &EventData() const { return FEventData; }
    const std::vector<TWorkingItem> &WorkingList() const { return FRecordList; }
    const std::vector<TDayPeriod> &Periods() const { return FPeriods; }
    bool WakingReadingProblem() const { return FWakingReadingProblem; }
    bool NoWorkWakingReadings() const { return FNoWorkWakingReadings; }
    bool NoRestWakingReadings() const { return FNoRestWakingReadings; }
    int MaxEventsBetweenWB() const { return FMaxEventsBetweenWB; }

private:
    using TExposures = std::vector<const TSpirometryItemReadOnly *>;
    // The day's data and wakings; its readings and custom values go to readings.
    void BuildDay(const TDayPeriod &period, const TSourceItems &sources, TPseudoDay *day,
                  TDayItems &readings);
    TSpirometryContainer *CreatedReading(TDateTime dt, float value);
    // Where the next pseudo-day's markers begin: in the working list and in the input's exposures.
    struct TMarkerCursor
    {
        int Next = 0;
        int NextExposure = 0;
    };
    // The day's markers go to markers, and its exposures to the day.
    void FillMarkers(const TExposures &exposures, const TSourceItems &sources, bool last,
                     TMarkerCursor &cursor, TPseudoDay *day, TDayItems &markers) const;
    void AddClosingMarkers();
    void BuildEventData();
    void DeleteDoubtfulWakingReadings();
    void CreateWakingReadings();
    void IndexEvents();
    void SetRestWakingReadings();
    void MatchPatterns();

    // Shared notions of the rules.
    TEventData &Entry(int index) const { return *FEventData.getByIndex(index); }
    bool HasWakingReading(int entry) const;
    TDateTime WakingReadingDT(int entry) const;
    TDateTime StartAfterWakeUp(int entry, int &first) const;
    TDateTime WorkCutOff(int startWork, int endWork) const;
    int FirstRecordAtOrAfter(TDateTime dt, int from) const;
    int LastRecordBefore(TDateTime dt, int before) const;
    int InterpretedReadingsIn(int first, int last) const;
    TDateTime WorkStart(int wake, int startWork, int &first) const;
    TDateTime EveningRestStart(int wake, int endWork, int startWork, int &first) const;
    TDateTime StartWorkAfter(int entry) const;

    void AddRestPeriod(int sequence, TDateTime start, TDateTime end, int first, int last, int closingWake);
    void AddEmptyPeriod(TelvoShiftType shift, int sequence, TDateTime start, TDateTime end);
    void AddCreatedRestPeriod(int sequence, TDateTime start, TDateTime end, int first, int last, float value);
    void AddWorkPeriod(int sequence, TDateTime start, TDateTime end, int first, int last, int closingWake,
                       TelvoShiftType shift);

    void RestBeforeWorkAfterRestDay(int entry);
    void RestDay(int opening, int closing, int sequence);
    void WorkFollowedByWorkDay(int entry, int pairs);
    void RestBeforeWorkAfterWorkDay(int entry, int pairs);
    void RestBeforeWorkAtStart(int wake);
    void WorkFollowedByRest(int entry, int pairs);
    void EveningRest(int entry, int pairs);
    void LostRestDay(int entry, int pairs);
    void DiscontinuityPeriod(int entry);
    // Rules 5 and 6 differ only in their limits and wording.
    struct TRestBeforeWorkLimits
    {
        int Sequence;
        int64_t ShortFromMs, MinimumMs, LongUpToMs;
        bool AfterWorkDay;
    };
    void RestBeforeWork(const TRestBeforeWorkLimits &limits, int wake, TDateTime start, int first,
                        TDateTime startWork, int beforeStartWork);

    bool FWakingReadingProblem = false;
    bool FNoWorkWakingReadings = false;
    bool FNoRestWakingReadings = false;
    std::vector<TWorkingItem> FRecordList;
    TEventDataList FEventData;
    int FMaxEventsBetweenWB = 0;
    TExplanationList FExplanation;
    std::vector<TDayPeriod> FPeriods;
    // The waking readings created for the output's days, which refer to them.
    std::vector<std::unique_ptr<TSpirometryContainer>> FCreatedReadings;
};
