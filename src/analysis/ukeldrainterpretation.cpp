/*
 * Turns a flat list of timed items into rest and work periods. InterpretItems runs the steps in a
 * fixed order over two shared structures: the working list FRecordList and the event data
 * FEventData, which has one entry per pattern marker. Waking readings are first found, then
 * dropped when doubtful, then borrowed from another waking where one is lacking; after that the
 * list no longer changes, and positions in it can be stored. MatchPatterns then looks for marker
 * sequences and hands the entries it finds to the rules, which use the time and index helpers at
 * the end and collect their results in FPeriods.
 */
#include "analysis/ukeldrainterpretation.h"

#include "analysis/uinterpobjects_shift.h"
#include "analysis/uinterpobjects_times.h"
#include "foundation/dates.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int64_t MsPerDay = 24 * MsPerHour;

// The order of a timeline at one time: wake up, start work, readings, medication, end work, go to
// bed, discontinuity, custom values.
int OrderRank(TelvoEventType type)
{
    // Both kinds of reading share rank 2, so at one time they keep the order they already had. A
    // kind not named here ranks 8 and sorts last.
    switch (type) {
    case oeWakeUp:
        return 0;
    case oeStartWork:
        return 1;
    case oeReading:
    case oeInterpretedReading:
        return 2;
    case oeMedication:
        return 3;
    case oeEndWork:
        return 4;
    case oeGoToBed:
        return 5;
    case oeDiscontinuity:
        return 6;
    case oeCustom:
        return 7;
    default:
        return 8;
    }
}

// The order of a timeline: by time, then by kind.
bool TimelineBefore(const TWorkingItem &a, const TWorkingItem &b)
{
    // Compares Ms, not DT, so Ms must be set on both items beforehand. Items of equal time and
    // rank count as equal, and the stable sort or the merge decides their order.
    return a.Ms != b.Ms ? a.Ms < b.Ms : OrderRank(a.Type) < OrderRank(b.Type);
}

void SortByTime(std::vector<TWorkingItem> &items)
{
    // The working list is mostly in order already.
    if (!std::is_sorted(items.begin(), items.end(), TimelineBefore))
        std::stable_sort(items.begin(), items.end(), TimelineBefore);
}

// Puts added items among a working list in order, as appending them and sorting by time would: on a
// tie the list's own item stays first.
void MergeByTime(std::vector<TWorkingItem> &items, std::vector<TWorkingItem> added)
{
    // std::merge needs both ranges in order: the added items are sorted here, while the caller
    // must pass items already sorted.
    SortByTime(added);
    std::vector<TWorkingItem> merged;
    merged.reserve(items.size() + added.size());
    std::merge(items.begin(), items.end(), added.begin(), added.end(), std::back_inserter(merged),
               TimelineBefore);
    items = std::move(merged);
}

// A working item the interpretation makes.
TWorkingItem MadeItem(TelvoEventType type, TDateTime dt, float reading, bool created, bool closing)
{
    // The source index is -1 because the item has no counterpart in the input, and Ms is derived
    // at once so that the item can be sorted.
    return {type, dt, reading, -1, created, closing, DateTimeToMs(dt)};
}

// The wake-up entries with a recorded waking reading that wake from work, or from rest: the donors of
// a waking reading that a wake-up lacks. Few wake-ups lack one, so each finds its donors by a search.
class TRecordedWakings
{
public:
    // The candidates are gathered once, here: a wake-up given a reading later does not become a
    // donor. Walking the events by index leaves FEntries ascending, which the binary searches in
    // NearestTo depend on.
    TRecordedWakings(const TEventDataList &events, T3S fromWork) : FEvents(events)
    {
        for (int i = 0; i < events.Count(); ++i) {
            const TEventData &e = *events.getByIndex(i);
            if (e.EventType == oeWakeUp && e.WakingFromWork == fromWork && e.WakingReadingExists &&
                !e.WakingReadingCreated)
                FEntries.push_back(i);
        }
    }
    // The nearest such entry before or after the entry, itself left out: the nearer in time, the later
    // on a tie; -1 when none.
    int NearestTo(int entry) const
    {
        // The two bounds differ by one position when the entry is itself a donor, and that is how
        // it is left out. With donors 2, 7 and 12, entry 7 gives previous 2 and next 12; entry 8,
        // no donor, gives previous 7 and next 12.
        const auto after = std::upper_bound(FEntries.begin(), FEntries.end(), entry);
        const auto atOrAfter = std::lower_bound(FEntries.begin(), after, entry);
        const int previous = atOrAfter == FEntries.begin() ? -1 : *(atOrAfter - 1);
        const int next = after == FEntries.end() ? -1 : *after;
        if (previous < 0 || next < 0)
            return previous < 0 ? next : previous;
        const int64_t ms = Ms(entry);
        // The strict comparison gives a tie to the later donor: with one 24 hours before and one
        // 24 hours after, next is returned.
        return ms - Ms(previous) < Ms(next) - ms ? previous : next;
    }

private:
    int64_t Ms(int entry) const { return FEvents.getByIndex(entry)->Ms; }

    const TEventDataList &FEvents;
    std::vector<int> FEntries;
};

// The markers that have an entry in the event data.
bool IsPatternMarker(TelvoEventType type)
{
    return type == oeWakeUp || type == oeStartWork || type == oeEndWork || type == oeGoToBed ||
           type == oeDiscontinuity;
}

// Unlike the pattern markers, this includes medication and leaves out a discontinuity: it decides
// which item the closing markers are placed after.
bool IsDayMarker(TelvoEventType type)
{
    return type == oeWakeUp || type == oeStartWork || type == oeEndWork || type == oeGoToBed ||
           type == oeMedication;
}

int CompareStarts(TDateTime a, TDateTime b)
{
    // The subtraction comes before the narrowing to float, so starts on nearby times still differ
    // by their sign.
    const float difference = static_cast<float>(a - b);
    return (difference > 0) - (difference < 0);
}

// Sorts the periods stably by their starts: the sort moves small keys, then each period once.
void SortByStart(std::vector<TDayPeriod> &periods)
{
    struct TKey
    {
        TDateTime StartDT;
        size_t Index;
    };
    std::vector<TKey> keys;
    keys.reserve(periods.size());
    for (size_t i = 0; i < periods.size(); ++i)
        keys.push_back({periods[i].StartDT, i});
    // Stability matters: periods with equal starts stay in the order in which the rules added
    // them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const TKey &a, const TKey &b) { return CompareStarts(a.StartDT, b.StartDT) < 0; });
    std::vector<TDayPeriod> sorted;
    sorted.reserve(periods.size());
    for (const TKey &key : keys)
        sorted.push_back(periods[key.Index]);
    periods = std::move(sorted);
}

} // namespace

TKeldraInterpretation::TKeldraInterpretation() = default;

// The order of the steps is binding. Deleting comes before creating, so a waking from rest that
// loses its doubtful reading can receive a borrowed one. Both change positions in the list, so
// IndexEvents follows them, and it may still withdraw a waking reading, so the donors for the rest
// waking readings are collected after it.
void TKeldraInterpretation::InterpretItems(std::vector<TWorkingItem> items)
{
    FRecordList = std::move(items);
    for (TWorkingItem &item : FRecordList)
        item.Ms = DateTimeToMs(item.DT);
    FEventData.Clear();
    FExplanation.Clear();
    FExplanation.setSorted(false);
    FPeriods.clear();
    AddClosingMarkers();
    BuildEventData();
    DeleteDoubtfulWakingReadings();
    CreateWakingReadings();
    IndexEvents();
    SetRestWakingReadings();
    MatchPatterns();
    SortByStart(FPeriods);
    FExplanation.setSorted(true);
}

void TKeldraInterpretation::AddClosingMarkers()
{
    // The list need not be sorted yet, so the latest marker is searched for over all items; on a
    // tie the one further on in the list wins. Without any day marker nothing is added.
    const TWorkingItem *last = nullptr;
    for (const TWorkingItem &item : FRecordList)
        if (IsDayMarker(item.Type) && (!last || item.Ms >= last->Ms))
            last = &item;
    if (last) {
        // Copied out first, because push_back may move the list's storage and leave last dangling.
        // With a last marker at 18:00, the closing wake-up falls at 02:00 and the closing bed at
        // 10:00 the next day.
        const TDateTime lastDT = last->DT;
        FRecordList.push_back(MadeItem(oeWakeUp, lastDT + 8 * OneHour, 0, false, true));
        FRecordList.push_back(MadeItem(oeGoToBed, lastDT + 16 * OneHour, 0, false, true));
    }
    // Needed even without closing markers: the later steps take the list to be in time order.
    SortByTime(FRecordList);
}

void TKeldraInterpretation::BuildEventData()
{
    // The latest wake-up, whose entry is filled in as later items show what the waking was for.
    // Markers before the first wake-up get an entry but classify nothing.
    TEventData *wake = nullptr;
    bool discontinuity = false;
    T3S lastWakingForWork = tsNotSure;
    for (int i = 0; i < static_cast<int>(FRecordList.size()); ++i) {
        const TWorkingItem &item = FRecordList[i];
        if (IsPatternMarker(item.Type)) {
            auto entry = std::make_unique<TEventData>();
            entry->EventType = item.Type;
            entry->DT = item.DT;
            entry->Ms = item.Ms;
            if (item.Type == oeWakeUp) {
                if (wake)
                    lastWakingForWork = wake->WakingForWork;
                // A waking comes from whatever the waking before it was for. The first wake-up has
                // none before it, so it stays tsNotSure.
                entry->WakingFromWork = wake ? lastWakingForWork : tsNotSure;
                wake = FEventData.Add(std::move(entry));
                discontinuity = false;
                continue;
            }
            FEventData.Add(std::move(entry));
            if (!wake)
                continue;
            // Starting work settles the waking as one for work, even after a discontinuity. Going
            // to bed settles it as one for rest only if no work was started and no discontinuity
            // came in between; otherwise the next wake-up inherits tsNotSure.
            if (item.Type == oeStartWork)
                wake->WakingForWork = tsYes;
            else if (item.Type == oeDiscontinuity)
                discontinuity = true;
            else if (item.Type == oeGoToBed && wake->WakingForWork == tsNotSure && !discontinuity)
                wake->WakingForWork = tsNo;
        } else if (item.Type == oeInterpretedReading && wake && !wake->WakingReadingExists &&
                   item.Ms - wake->Ms <= WakingReadingWindowMs) {
            // The first interpreted reading within the window is taken and later ones are passed
            // over. It counts as taken at work when a start of work has already been met since the
            // wake-up. The index holds only until items are deleted or added.
            wake->WakingReadingExists = true;
            wake->WakingReading = item.Reading;
            wake->WakingReadingIndex = i;
            wake->WakingReadingAtWork = wake->WakingForWork == tsYes;
        }
    }
}

void TKeldraInterpretation::DeleteDoubtfulWakingReadings()
{
    std::vector<unsigned char> doomed(FRecordList.size(), 0);
    size_t firstDoomed = FRecordList.size();
    for (int i = FEventData.Count() - 1; i >= 0; --i) {
        TEventData &entry = Entry(i);
        if (entry.EventType != oeWakeUp || !entry.WakingReadingExists)
            continue;
        // A reading is doubtful when it is unknown what the person woke from, which always holds
        // for the first wake-up, or when a waking from rest was first measured at work. After
        // work, a reading taken at work is kept.
        if (entry.WakingFromWork == tsNotSure ||
            (entry.WakingFromWork == tsNo && entry.WakingReadingAtWork)) {
            doomed[entry.WakingReadingIndex] = 1;
            firstDoomed = std::min(firstDoomed, static_cast<size_t>(entry.WakingReadingIndex));
            entry.WakingReadingExists = false;
            entry.WakingReading = -1;
            entry.WakingReadingIndex = -1;
        }
    }
    if (firstDoomed == FRecordList.size())
        return;
    // One pass from the first deletion, so a long record does not shift its tail once per deletion.
    size_t kept = firstDoomed;
    // Kept items move down over the deleted ones, and kept never passes i, so nothing is
    // overwritten before it is read. With items 3 and 5 of eight deleted, items 4, 6 and 7 land at
    // 3, 4 and 5 and the size becomes 6.
    for (size_t i = firstDoomed; i < FRecordList.size(); ++i)
        if (!doomed[i])
            FRecordList[kept++] = FRecordList[i];
    FRecordList.resize(kept);
}

void TKeldraInterpretation::CreateWakingReadings()
{
    FWakingReadingProblem = false;
    FNoWorkWakingReadings = false;
    FNoRestWakingReadings = false;
    // Both donor sets are built before the loop, so a borrowed value is never lent on to another
    // waking.
    const TRecordedWakings workDonors(FEventData, tsYes);
    const TRecordedWakings restDonors(FEventData, tsNo);
    std::vector<TWorkingItem> created;
    for (int i = 0; i < FEventData.Count(); ++i) {
        TEventData &entry = Entry(i);
        if (entry.EventType != oeWakeUp || entry.WakingReadingExists || entry.WakingFromWork == tsNotSure)
            continue;
        const int donor = (entry.WakingFromWork == tsYes ? workDonors : restDonors).NearestTo(i);
        // Without a donor of the same kind the waking stays without a reading, and the flags
        // record which kind was lacking.
        if (donor < 0) {
            FWakingReadingProblem = true;
            (entry.WakingFromWork == tsYes ? FNoWorkWakingReadings : FNoRestWakingReadings) = true;
            continue;
        }
        // Only the value is known here; IndexEvents finds the reading's position after the merge.
        entry.WakingReadingCreated = true;
        entry.WakingReadingExists = true;
        entry.WakingReading = Entry(donor).WakingReading;
        // One second after the wake-up, so the reading sorts behind it: a waking at 06:00:00 gets
        // its reading at 06:00:01.
        created.push_back(
            MadeItem(oeInterpretedReading, entry.DT + OneSecond, entry.WakingReading, true, false));
    }
    // The working list is in order: sorted with its closing markers, and deletions keep the order.
    if (!created.empty())
        MergeByTime(FRecordList, std::move(created));
}

// Walks the list and the event data side by side: the n-th pattern marker belongs to the n-th
// entry. This holds because the entries were made in list order and only readings have been
// deleted or added since.
void TKeldraInterpretation::IndexEvents()
{
    const int size = static_cast<int>(FRecordList.size());
    int entry = 0;
    int readings = 0;
    for (int i = 0; i < size && entry < FEventData.Count(); ++i) {
        const TWorkingItem &item = FRecordList[i];
        if (item.IsReading()) {
            ++readings;
            continue;
        }
        if (!IsPatternMarker(item.Type))
            continue;
        TEventData &e = Entry(entry++);
        e.RecordsIndex = i;
        e.ReadingsSinceLastEvent = readings;
        readings = 0;
        if (e.EventType != oeWakeUp || !e.WakingReadingExists)
            continue;
        // The old index may be stale, so the reading is looked up again. Only the first reading
        // after the wake-up, of either kind, is considered; if it lies outside the window, the
        // waking counts as having none.
        e.WakingReadingIndex = -1;
        for (int j = i + 1; j < size; ++j)
            if (FRecordList[j].IsReading()) {
                if (FRecordList[j].Ms - e.Ms <= WakingReadingWindowMs)
                    e.WakingReadingIndex = j;
                break;
            }
        if (e.WakingReadingIndex < 0)
            e.WakingReadingExists = false;
    }
    // The largest number of entries between a wake-up and the next bed, found by walking backwards
    // with the nearest bed remembered. A wake-up at entry 0 and its bed at entry 5 give 4.
    // MatchPatterns passes it to FindWork as a limit.
    FMaxEventsBetweenWB = 0;
    for (int i = FEventData.Count() - 1, nextBed = -1; i >= 0; --i) {
        if (Entry(i).EventType == oeGoToBed)
            nextBed = i;
        else if (Entry(i).EventType == oeWakeUp && nextBed >= 0)
            FMaxEventsBetweenWB = std::max(FMaxEventsBetweenWB, nextBed - i - 1);
    }
}

void TKeldraInterpretation::SetRestWakingReadings()
{
    // Created readings are not accepted as donors, so a rest waking reading is always a recorded
    // one. Wakings from work or from an unknown state get the nearest, or -1 when the record has
    // none.
    const TRecordedWakings restDonors(FEventData, tsNo);
    for (int i = 0; i < FEventData.Count(); ++i) {
        TEventData &entry = Entry(i);
        if (entry.EventType != oeWakeUp || entry.WakingFromWork == tsNo)
            continue;
        const int donor = restDonors.NearestTo(i);
        entry.RestWakingReading = donor >= 0 ? Entry(donor).WakingReading : -1;
    }
}

void TKeldraInterpretation::MatchPatterns()
{
    // A match position is an entry index, and the offsets pick the entries a rule needs: WBWBW
    // found at 4 gives a rest day opening at entry 6 and closing at entry 8.
    const TEventPatterns events(EventString(FEventData));
    for (int p : events.Find(u"WBWS"))
        RestBeforeWorkAfterRestDay(p);
    for (int p : events.Find(u"WBWBW"))
        RestDay(p + 2, p + 4, 2);
    for (int p : events.Find(u"RWBW"))
        RestDay(p + 1, p + 3, 3);
    for (int p : events.Find(u"DBWBW"))
        RestDay(p + 2, p + 4, 3);
    const auto workThenWork = events.FindWork(u"BWS", FMaxEventsBetweenWB);
    for (const TWorkPatternMatch &m : workThenWork)
        WorkFollowedByWorkDay(m.Entry, m.Pairs);
    // A second pass over the same matches, not one joint loop: the order of adding decides between
    // periods with equal starts.
    for (const TWorkPatternMatch &m : workThenWork)
        RestBeforeWorkAfterWorkDay(m.Entry, m.Pairs);
    for (int p : events.Find(u"RWS"))
        RestBeforeWorkAtStart(p + 1);
    for (int p : events.Find(u"DBWS"))
        RestBeforeWorkAtStart(p + 2);
    for (QStringView tail : {QStringView(u"BWB"), QStringView(u"BWD")})
        for (const TWorkPatternMatch &m : events.FindWork(tail, FMaxEventsBetweenWB))
            WorkFollowedByRest(m.Entry, m.Pairs);
    for (const TWorkPatternMatch &m : events.FindWork(u"BWBW", FMaxEventsBetweenWB))
        EveningRest(m.Entry, m.Pairs);
    for (const TWorkPatternMatch &m : events.FindWork(u"BWBWS", FMaxEventsBetweenWB))
        LostRestDay(m.Entry, m.Pairs);
    for (int p : events.Find(u"WDBW"))
        DiscontinuityPeriod(p);
}

// Shared notions.

bool TKeldraInterpretation::HasWakingReading(int entry) const
{
    // Both conditions count, since WakingReadingDT uses the index without checking it; call this
    // before asking for that time.
    return Entry(entry).WakingReadingExists && Entry(entry).WakingReadingIndex >= 0;
}

TDateTime TKeldraInterpretation::WakingReadingDT(int entry) const
{
    return FRecordList[Entry(entry).WakingReadingIndex].DT;
}

TDateTime TKeldraInterpretation::StartAfterWakeUp(int entry, int &first) const
{
    // The waking reading closes the period before, so this one starts behind it. A wake-up at
    // 06:00:00 with its reading at 06:10:00 gives 06:10:01; without a reading, 06:00:01. first
    // receives the matching list index.
    const TEventData &wake = Entry(entry);
    if (!HasWakingReading(entry)) {
        first = wake.RecordsIndex + 1;
        return wake.DT + OneSecond;
    }
    first = std::max(wake.RecordsIndex, wake.WakingReadingIndex) + 1;
    return Later(wake.DT, WakingReadingDT(entry)) + OneSecond;
}

TDateTime TKeldraInterpretation::WorkCutOff(int startWork, int endWork) const
{
    const TDateTime start = Entry(startWork).DT;
    // The cut-off lies a number of whole days after the start of work, always past the end: work
    // from 07:00 to 15:00 gives 07:00 the next day, 30 hours give two days, and exactly 24 hours
    // also give two. An end before the start gives the start itself.
    const int64_t worked = Entry(endWork).Ms - Entry(startWork).Ms;
    const int64_t days = worked < 0 ? 0 : worked / MsPerDay + 1;
    return start + static_cast<TDateTime>(days);
}

int FirstItemAtOrAfter(const std::vector<TWorkingItem> &items, int64_t ms, int from)
{
    const int size = static_cast<int>(items.size());
    // Every item before low is earlier than ms; the answer is at most bound.
    int low = std::clamp(from, 0, size);
    // Searching from 10 for an answer at 15, low and bound go from 10 and 10 to 11 and 12, then to
    // 13 and 15; the item at 15 stops the loop and the binary search covers only 13 and 14.
    int bound = low;
    for (int step = 1; bound < size && items[bound].Ms < ms; step *= 2) {
        low = bound + 1;
        bound = std::min(size, low + step);
    }
    const auto at = std::partition_point(items.begin() + low, items.begin() + bound,
                                         [ms](const TWorkingItem &item) { return item.Ms < ms; });
    return static_cast<int>(at - items.begin());
}

int LastItemBefore(const std::vector<TWorkingItem> &items, int64_t ms, int before)
{
    // The first item not earlier than ms is at least bound and at most high.
    int high = std::clamp(before, 0, static_cast<int>(items.size()));
    // The mirror image: from 20 down to an answer of 14, high and bound become 19 and 18, then 17
    // and 15. The binary search yields the first item not earlier than ms, here 15, and one less
    // is the answer.
    int bound = high;
    for (int step = 1; bound > 0 && items[bound - 1].Ms >= ms; step *= 2) {
        high = bound - 1;
        bound = std::max(0, high - step);
    }
    const auto at = std::partition_point(items.begin() + bound, items.begin() + high,
                                         [ms](const TWorkingItem &item) { return item.Ms < ms; });
    return static_cast<int>(at - items.begin()) - 1;
}

int TKeldraInterpretation::FirstRecordAtOrAfter(TDateTime dt, int from) const
{
    return FirstItemAtOrAfter(FRecordList, DateTimeToMs(dt), from);
}

int TKeldraInterpretation::LastRecordBefore(TDateTime dt, int before) const
{
    return LastItemBefore(FRecordList, DateTimeToMs(dt), before);
}

int TKeldraInterpretation::InterpretedReadingsIn(int first, int last) const
{
    int count = 0;
    // The range is clipped to the list, and one whose last index lies below its first counts as 0.
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(FRecordList.size()); ++i)
        if (FRecordList[i].Type == oeInterpretedReading)
            ++count;
    return count;
}

// The waking reading lies after the start of work when it follows it in the working list: at one time
// the start of work sorts first, so a waking reading taken as work starts closes the period before and
// is not taken into this one again.
TDateTime TKeldraInterpretation::WorkStart(int wake, int startWork, int &first) const
{
    if (HasWakingReading(wake) && Entry(wake).WakingReadingIndex > Entry(startWork).RecordsIndex) {
        first = Entry(wake).WakingReadingIndex + 1;
        return WakingReadingDT(wake) + OneSecond;
    }
    // Here the period begins with the start-of-work marker itself, which is part of its range.
    first = Entry(startWork).RecordsIndex;
    return Entry(startWork).DT;
}

TDateTime TKeldraInterpretation::EveningRestStart(int wake, int endWork, int startWork, int &first) const
{
    const TDateTime cutOff = WorkCutOff(startWork, endWork);
    // The later of the cut-off and the waking reading wins. With a cut-off at 07:00, a reading at
    // 06:30 gives 07:00, and one at 07:20 gives a millisecond past 07:20. The search starts at the
    // wake-up, so no item before it is taken.
    if (!HasWakingReading(wake) || DateTimeToMs(cutOff) > DateTimeToMs(WakingReadingDT(wake))) {
        first = FirstRecordAtOrAfter(cutOff, Entry(wake).RecordsIndex);
        return cutOff;
    }
    first = Entry(wake).WakingReadingIndex + 1;
    return WakingReadingDT(wake) + OneMillisecond;
}

TDateTime TKeldraInterpretation::StartWorkAfter(int entry) const
{
    // Looks only at the entry directly after; 0 means that it is not a start of work, and callers
    // must not take it for a time.
    if (entry + 1 < FEventData.Count() && Entry(entry + 1).EventType == oeStartWork)
        return Entry(entry + 1).DT;
    return 0;
}

// Periods.

void TKeldraInterpretation::AddRestPeriod(int sequence, TDateTime start, TDateTime end, int first, int last,
                                          int closingWake)
{
    // The values follow the field order of TDayPeriod, here and in the other Add methods: a field
    // added or moved there must be matched in each of them.
    FPeriods.push_back({osRest, sequence, start, end, first, last, false, closingWake, false, 0});
}

void TKeldraInterpretation::AddEmptyPeriod(TelvoShiftType shift, int sequence, TDateTime start, TDateTime end)
{
    // The range 0 to -1 covers nothing, and no waking closes the period.
    FPeriods.push_back({shift, sequence, start, end, 0, -1, true, -1, false, 0});
}

void TKeldraInterpretation::AddCreatedRestPeriod(int sequence, TDateTime start, TDateTime end, int first,
                                                 int last, float value)
{
    FPeriods.push_back({osRest, sequence, start, end, first, last, false, -1, true, value});
}

void TKeldraInterpretation::AddWorkPeriod(int sequence, TDateTime start, TDateTime end, int first, int last,
                                          int closingWake, TelvoShiftType shift)
{
    // A period whose single interpreted reading comes with a borrowed closing value has no
    // measurement of its own to show, so it is added as empty and loses its closing wake-up. With
    // two such readings it is kept whole. closingWake must be a valid entry.
    if (InterpretedReadingsIn(first, last) == 1 && Entry(closingWake).WakingReadingCreated)
        AddEmptyPeriod(shift, sequence, start, end);
    else
        FPeriods.push_back({shift, sequence, start, end, first, last, false, closingWake, false, 0});
}
