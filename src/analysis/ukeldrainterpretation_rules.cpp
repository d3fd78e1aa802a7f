// The pattern rules of the day interpretation, one function per rule; the number passed on is the rule's
// sequence, which its periods and explanations carry.
#include "analysis/uinterpobjects_shift.h"
#include "analysis/uinterpobjects_times.h"
#include "analysis/ukeldrainterpretation.h"
#include "foundation/dates.h"

namespace {

TDateTime Duration(int hours, int minutes)
{
    return MsToDays(HoursMinutesMs(hours, minutes));
}

} // namespace

// W B W2 S: the rest from waking after a rest day to a start of work.
void TKeldraInterpretation::RestBeforeWorkAfterRestDay(int entry)
{
    const int wake = entry + 2;
    const TEventData &startWork = Entry(entry + 3);
    const TDateTime start = Entry(wake).DT;
    const TDateTime end = startWork.DT - OneMillisecond;
    const int64_t gap = startWork.Ms - Entry(wake).Ms;
    if (gap >= HoursMinutesMs(6, 30) && gap <= HoursMinutesMs(7, 30))
        FExplanation.ExplainMarginallyShort(1, start, end, Duration(7, 30));
    if (gap <= HoursMinutesMs(7, 30))
        return;
    if (!HasWakingReading(wake)) {
        FExplanation.ExplainNoWakingReading(1, start, end, start, 0);
        return;
    }
    if (gap <= HoursMinutesMs(8, 30))
        FExplanation.ExplainMarginallyLong(1, start, end, Duration(7, 30));
    FExplanation.ExplainUnusualLength(1, start, end);
    if (Entry(wake).WakingReadingCreated && startWork.ReadingsSinceLastEvent == 1)
        AddEmptyPeriod(osRest, 1, start, end);
    else
        AddRestPeriod(1, start, end, Entry(wake).RecordsIndex, startWork.RecordsIndex - 1, wake);
}

// A rest day from the opening wake-up to the closing wake-up's waking reading.
void TKeldraInterpretation::RestDay(int opening, int closing, int sequence)
{
    int first = 0;
    const TDateTime start = StartAfterWakeUp(opening, first);
    if (!HasWakingReading(closing)) {
        FExplanation.ExplainNoWakingReading(sequence, Entry(opening).DT, Entry(closing).DT, Entry(closing).DT,
                                            StartWorkAfter(closing));
        return;
    }
    const TDateTime end = WakingReadingDT(closing);
    const int last = Entry(closing).WakingReadingIndex;
    if (Entry(closing).WakingReadingCreated && InterpretedReadingsIn(first, last) <= 1)
        AddEmptyPeriod(osRest, sequence, start, end);
    else
        AddRestPeriod(sequence, start, end, first, last, closing);
    FExplanation.ExplainUnusualLength(sequence, start, end);
}

// W1 S1 ... E B W2 S2: the work period up to the next day's start of work or waking reading.
void TKeldraInterpretation::WorkFollowedByWorkDay(int entry, int pairs)
{
    const int startWork = entry + 1;
    const int endWork = entry + 2 * pairs;
    const int wake = endWork + 2;
    const TEventData &nextStart = Entry(endWork + 3);
    int first = 0;
    const TDateTime start = WorkStart(entry, startWork, first);
    const TDateTime cut = Earlier(WorkCutOff(startWork, endWork), nextStart.DT);
    const int beforeCut = LastRecordBefore(cut, nextStart.RecordsIndex + 1);
    TDateTime end = cut - OneSecond;
    int last = beforeCut;
    if (HasWakingReading(wake) && Entry(wake).WakingReadingIndex > beforeCut) {
        end = WakingReadingDT(wake);
        last = Entry(wake).WakingReadingIndex;
    }
    if (last >= 0 && FRecordList[last].Type == oeStartWork)
        --last;
    if (!HasWakingReading(wake)) {
        FExplanation.ExplainNoWakingReading(4, start, end, Entry(wake).DT, 0);
        return;
    }
    AddWorkPeriod(4, start, end, first, last, wake, ShiftTypeOfSpan(Entry(endWork).DT, Entry(startWork).DT));
    FExplanation.ExplainUnusualLength(4, start, end);
}

// W1 S1 ... E B W2 S2: the rest between the work cut-off (or waking) and the next start of work.
void TKeldraInterpretation::RestBeforeWorkAfterWorkDay(int entry, int pairs)
{
    const int startWork = entry + 1;
    const int endWork = entry + 2 * pairs;
    const int wake = endWork + 2;
    const TEventData &nextStart = Entry(endWork + 3);
    int firstAfterWake = 0;
    const TDateTime afterWake = StartAfterWakeUp(wake, firstAfterWake);
    const TDateTime cut = Earlier(nextStart.DT, WorkCutOff(startWork, endWork));
    TDateTime start = afterWake;
    int first = firstAfterWake;
    if (DateTimeToMs(cut) > DateTimeToMs(afterWake)) {
        start = cut;
        first = FirstRecordAtOrAfter(cut, Entry(wake).RecordsIndex);
    }
    RestBeforeWork({5, HoursMinutesMs(4, 30), HoursMinutesMs(9, 30), HoursMinutesMs(10, 30), true}, wake,
                   start, first, nextStart.DT, nextStart.RecordsIndex);
}

// R W S or D B W S: the rest from waking to work when the day before is not known.
void TKeldraInterpretation::RestBeforeWorkAtStart(int wake)
{
    int first = 0;
    const TDateTime start = StartAfterWakeUp(wake, first);
    const TEventData &startWork = Entry(wake + 1);
    RestBeforeWork({6, HoursMinutesMs(6, 30), HoursMinutesMs(7, 30), HoursMinutesMs(8, 30), false}, wake,
                   start, first, startWork.DT, startWork.RecordsIndex);
}

void TKeldraInterpretation::RestBeforeWork(const TRestBeforeWorkLimits &limits, int wake, TDateTime start,
                                           int first, TDateTime startWork, int beforeStartWork)
{
    const int sequence = limits.Sequence;
    const TDateTime end = startWork - OneMillisecond;
    const int last = beforeStartWork - 1;
    const int64_t gap = SpanMs(start, startWork);
    const TDateTime minimum = MsToDays(limits.MinimumMs);
    const float restWakingReading = Entry(wake).RestWakingReading;
    const bool hasRestWakingReading = restWakingReading != -1.0f;
    if (gap >= limits.ShortFromMs && gap <= limits.MinimumMs && hasRestWakingReading) {
        FExplanation.ExplainMarginallyShort(sequence, start, end, minimum);
        FExplanation.ExplainShortRestRemoved(sequence, start, end);
    }
    if (gap <= limits.MinimumMs)
        return;
    if (!hasRestWakingReading) {
        FExplanation.ExplainNoRestWakingReading(sequence, start, end, limits.AfterWorkDay);
        return;
    }
    if (gap <= limits.LongUpToMs)
        FExplanation.ExplainMarginallyLong(sequence, start, end, minimum);
    FExplanation.ExplainUnusualLength(sequence, start, end);
    FExplanation.ExplainShortRestIncluded(sequence, start, end);
    if (InterpretedReadingsIn(first, last) > 0)
        AddCreatedRestPeriod(sequence, start, end, first, last, restWakingReading);
    else
        AddEmptyPeriod(osRest, sequence, start, end);
}

// W1 S1 ... E B W2 followed by B or D: the work period up to the cut-off or the next waking reading.
void TKeldraInterpretation::WorkFollowedByRest(int entry, int pairs)
{
    const int startWork = entry + 1;
    const int endWork = entry + 2 * pairs;
    const int wake = endWork + 2;
    if (!HasWakingReading(wake)) {
        FExplanation.ExplainNoWakingReading(7, Entry(startWork).DT, Entry(wake).DT, Entry(wake).DT, 0);
        return;
    }
    int first = 0;
    const TDateTime start = WorkStart(entry, startWork, first);
    const TDateTime cutOff = WorkCutOff(startWork, endWork);
    TDateTime end = WakingReadingDT(wake);
    int last = Entry(wake).WakingReadingIndex;
    if (DateTimeToMs(cutOff) > DateTimeToMs(end)) {
        end = cutOff - OneSecond;
        last = LastRecordBefore(cutOff, static_cast<int>(FRecordList.size()));
    }
    AddWorkPeriod(7, start, end, first, last, wake, ShiftTypeOfSpan(Entry(endWork).DT, Entry(startWork).DT));
    FExplanation.ExplainUnusualLength(7, start, end);
}

// W1 S1 ... E B W2 B2 W3: the rest from the work cut-off to the next waking reading.
void TKeldraInterpretation::EveningRest(int entry, int pairs)
{
    const int startWork = entry + 1;
    const int endWork = entry + 2 * pairs;
    const int wake = endWork + 2;
    const TDateTime bed = Entry(endWork + 3).DT;
    const int closing = endWork + 4;
    int first = 0;
    const TDateTime start = EveningRestStart(wake, endWork, startWork, first);
    const int64_t bedGap = SpanMs(start, bed);
    const int64_t tooShortUpTo = HoursMinutesMs(3, 30) - 1;
    const TDateTime minimum = Duration(3, 30);
    if (bedGap >= HoursMinutesMs(2, 30) && bedGap <= tooShortUpTo && HasWakingReading(closing))
        FExplanation.ExplainBedMarginallyShort(8, start, WakingReadingDT(closing), minimum, bed);
    if (bedGap <= tooShortUpTo)
        return;
    if (!HasWakingReading(closing)) {
        FExplanation.ExplainNoWakingReading(8, start, Entry(closing).DT, Entry(closing).DT,
                                            StartWorkAfter(closing));
        return;
    }
    const TDateTime end = WakingReadingDT(closing);
    const int last = Entry(closing).WakingReadingIndex;
    if (bedGap <= HoursMinutesMs(4, 30) - 1)
        FExplanation.ExplainBedMarginallyLong(8, start, end, minimum, bed);
    FExplanation.ExplainUnusualLength(8, start, end);
    if (Entry(closing).WakingReadingCreated && InterpretedReadingsIn(first, last) <= 1)
        AddEmptyPeriod(osRest, 8, start, end);
    else
        AddRestPeriod(8, start, end, first, last, closing);
}

// W1 S1 ... E B W2 B2 W3 S: a rest day too short both as an evening rest and as a rest before work.
void TKeldraInterpretation::LostRestDay(int entry, int pairs)
{
    const int startWork = entry + 1;
    const int endWork = entry + 2 * pairs;
    const int wake = endWork + 2;
    const TDateTime bed = Entry(endWork + 3).DT;
    const int closing = endWork + 4;
    const TEventData &nextStart = Entry(endWork + 5);
    if (!HasWakingReading(closing))
        return;
    int first = 0;
    const TDateTime start = EveningRestStart(wake, endWork, startWork, first);
    if (SpanMs(start, bed) > HoursMinutesMs(3, 30) - 1)
        return;
    if (nextStart.Ms - Entry(closing).Ms > HoursMinutesMs(7, 30))
        return;
    FExplanation.ExplainLostRestDay(start, nextStart.DT, bed, Entry(closing).DT);
}

// W D B W2: a blank period that a discontinuity broke.
void TKeldraInterpretation::DiscontinuityPeriod(int entry)
{
    const int closing = entry + 3;
    TDayPeriod period;
    period.Shift = osBlank;
    period.Sequence = 9;
    period.StartDT = Entry(entry).DT;
    period.EndDT = Entry(closing).DT;
    period.Empty = true;
    period.ClosingWake = closing;
    FPeriods.push_back(period);
}
