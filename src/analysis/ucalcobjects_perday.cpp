/*
 * Collects readings, custom values and work and sleep markers into one entry per day, then
 * condenses the days into list-wide statistics. Initialise makes the entries, the Add methods fill
 * them, FinaliseDay closes a day, and Finalise ends the run once the days are done. Each day
 * remembers the position of its open exposure and open sleep, with -1 for none. FinaliseDay hands
 * whatever is still open to the next day, so days must be finalised in ascending order, and a
 * day's markers added only after the day before it is finalised.
 */
#include "analysis/ucalcobjects_perday.h"

#include "record/uobjects_timelineitems.h"

// An exposure begun by a marker has an EndDT of 0 until it is closed, which would make its share
// negative, so the total holds only once the day is finalised. The sum is in days: 0.25 stands for
// 6 hours.
TDateTime TWorkExposureLengthList::TotalTimeWorked() const
{
    TDateTime total = 0;
    for (int i = 0; i < Count(); ++i)
        total += getByIndex(i)->TimeWorked();
    return total;
}

// As with the work total, a sleep that is still open distorts the sum until CloseOpenSleep or a
// wake-up has set its end.
TDateTime TSleepingLengthList::TotalTimeSlept() const
{
    TDateTime total = 0;
    for (int i = 0; i < Count(); ++i)
        total += getByIndex(i)->TimeSlept();
    return total;
}

// ---- Day entry ----

TAverageEverythingByDay::TAverageEverythingByDay(int32_t customCount)
{
    FPef.Editable()->Initialise();
    // The container starts empty, so the accumulator just added sits at index c and can be fetched
    // back there after its ownership has passed to the list.
    for (int32_t c = 0; c < customCount; ++c) {
        FCustoms.Editable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
        FCustoms.Editable()->getByIndex(c)->Initialise();
    }
}

// Marker types other than start and end of work fall through without effect, so the caller may
// pass every marker of the day.
void TAverageEverythingByDay::AddWorkEvent(TelvoEventType type, TDateTime time, int32_t exposureIndex,
                                           int32_t recordIndex)
{
    if (type == oeStartWork) {
        // A start of work while one is open (markers out of order) ends the open one here, so that
        // no exposure is left without an end and with a negative time.
        CloseOpenExposure(time);
        auto exposure = std::make_unique<TWorkExposureLength>();
        exposure->ExposureIndex = exposureIndex;
        exposure->StartDT = time;
        exposure->StartIndex = recordIndex;
        FWorkExposures.Add(std::move(exposure));
        // The open exposure is remembered by its position in the list. The new entry is the last
        // one, so with two entries the index is 1.
        WorkExposuresIndex = FWorkExposures.Count() - 1;
    } else if (type == oeEndWork && WorkExposuresIndex >= 0 && WorkExposuresIndex < FWorkExposures.Count()) {
        TWorkExposureLength &exposure = *FWorkExposures.getByIndex(WorkExposuresIndex);
        exposure.EndDT = time;
        exposure.EndIndex = recordIndex;
        // With nothing open any more, a second end of work in a row is ignored and does not move
        // the end already set.
        WorkExposuresIndex = -1;
    }
}

void TAverageEverythingByDay::AddSleepEvent(TelvoEventType type, TDateTime time, int32_t recordIndex,
                                            bool firstDay)
{
    if (type == oeGoToBed) {
        // Likewise a going to bed while a sleep is open ends that sleep here.
        CloseOpenSleep(time);
        auto sleep = std::make_unique<TSleepingLength>();
        sleep->StartDT = time;
        sleep->StartIndex = recordIndex;
        FSleeps.Add(std::move(sleep));
        SleepsIndex = FSleeps.Count() - 1;
    } else if (type == oeWakeUp) {
        // This also closes a sleep carried over from the day before, which keeps its StartIndex of
        // -1 but gains the wake-up's EndIndex.
        if (SleepsIndex >= 0 && SleepsIndex < FSleeps.Count()) {
            TSleepingLength &sleep = *FSleeps.getByIndex(SleepsIndex);
            sleep.EndDT = time;
            sleep.EndIndex = recordIndex;
            SleepsIndex = -1;
        } else if (firstDay && SleepsIndex == -1) {
            // Nothing says when the night before the record began: count it from midnight.
            auto sleep = std::make_unique<TSleepingLength>();
            // A first wake-up at 07:00 gives a sleep of 7 hours. StartIndex stays -1 because no
            // marker opened it, and the entry is added already closed, so SleepsIndex is left
            // alone.
            sleep->StartDT = DateOf(time);
            sleep->EndDT = time;
            sleep->EndIndex = recordIndex;
            FSleeps.Add(std::move(sleep));
        }
    }
}

// Ends the exposure without an end-of-work marker, so EndIndex keeps its -1. The exposure index is
// returned so that FinaliseDay can reopen the same exposure on the next day.
int32_t TAverageEverythingByDay::CloseOpenExposure(TDateTime t)
{
    if (WorkExposuresIndex < 0 || WorkExposuresIndex >= FWorkExposures.Count())
        return -1;
    TWorkExposureLength &exposure = *FWorkExposures.getByIndex(WorkExposuresIndex);
    exposure.EndDT = t;
    WorkExposuresIndex = -1;
    return exposure.ExposureIndex;
}

void TAverageEverythingByDay::OpenCarriedExposure(int32_t x, TDateTime t)
{
    // CloseOpenExposure answers -1 when nothing was open, so its result can be passed straight in.
    if (x == -1)
        return;
    auto exposure = std::make_unique<TWorkExposureLength>();
    exposure->ExposureIndex = x;
    exposure->StartDT = t;
    // Starting with the end equal to the start makes the exposure count as zero time until it is
    // closed.
    exposure->EndDT = t;
    FWorkExposures.Add(std::move(exposure));
    WorkExposuresIndex = FWorkExposures.Count() - 1;
}

// A sleep has no exposure index to hand on, so a plain yes or no is enough to tell FinaliseDay
// whether to reopen it.
bool TAverageEverythingByDay::CloseOpenSleep(TDateTime t)
{
    if (SleepsIndex < 0 || SleepsIndex >= FSleeps.Count())
        return false;
    FSleeps.getByIndex(SleepsIndex)->EndDT = t;
    SleepsIndex = -1;
    return true;
}

void TAverageEverythingByDay::OpenCarriedSleep(TDateTime t)
{
    auto sleep = std::make_unique<TSleepingLength>();
    sleep->StartDT = t;
    sleep->EndDT = t;
    FSleeps.Add(std::move(sleep));
    SleepsIndex = FSleeps.Count() - 1;
}

// ---- List ----

TAverageEverythingByDayList::TAverageEverythingByDayList() : TOwnedAnalysisList("TAverageEverythingByDayList")
{
    // Puts the accumulators into their initialised state even for a list that never gets any days.
    Initialise(0, 0);
}

int32_t TAverageEverythingByDayList::DateToIndex(TDateTime date) const
{
    // The time of day is cut off before subtracting: with a start date of 45000, the date 45002.75
    // gives 2. A date before the first day gives a negative index, and the result means nothing
    // until day 0 has been finalised, because FStartDate is 0 until then.
    return CheckedInt32(Trunc(Trunc(date) - FStartDate));
}

void TAverageEverythingByDayList::Initialise(int32_t dayCount, int32_t customCount)
{
    Clear();
    for (int32_t day = 0; day < dayCount; ++day)
        Add(std::make_unique<TAverageEverythingByDay>(customCount));
    for (TExtendedMaxMinMeanTotalSDContainer *accumulator : {&FMaxs, &FMeans, &FMins, &FReadings})
        accumulator->Editable()->Initialise();
    FModeReadings.Editable()->Initialise();
    FSampleSD = 0;
    FStartDate = 0;
}

void TAverageEverythingByDayList::AddReading(int32_t dayIndex, long double value)
{
    getByIndex(dayIndex)->EditablePEF()->Update(value);
}

void TAverageEverythingByDayList::AddReadings(int32_t dayIndex, std::span<const long double> values)
{
    getByIndex(dayIndex)->EditablePEF()->Update(values);
}

// customIndex runs from 0 to one less than the customCount given to Initialise.
void TAverageEverythingByDayList::AddCustom(int32_t dayIndex, int32_t customIndex, long double value)
{
    getByIndex(dayIndex)->EditableCustoms()->getByIndex(customIndex)->Update(value);
}

void TAverageEverythingByDayList::AddEvent(int32_t dayIndex, int32_t recordIndex,
                                           const TSpirometryItemReadOnly &item)
{
    const TelvoEventType type = item.ItemType();
    // Only a start of work carries an exposure index. The 0 given for other markers is never read,
    // as AddWorkEvent uses the index in its start branch alone.
    const int32_t exposureIndex = type == oeStartWork ? item.AsStartWork()->ExposureIndex() : 0;
    AddEvent(dayIndex, recordIndex, type, item.DateTime(), exposureIndex);
}

void TAverageEverythingByDayList::AddEvent(int32_t dayIndex, int32_t recordIndex, TelvoEventType type,
                                           TDateTime time, int32_t exposureIndex)
{
    TAverageEverythingByDay &day = *getByIndex(dayIndex);
    day.AddWorkEvent(type, time, exposureIndex, recordIndex);
    day.AddSleepEvent(type, time, recordIndex, dayIndex == 0);
}

void TAverageEverythingByDayList::FinaliseDay(int32_t dayIndex, TDateTime dayStart, TDateTime dayEnd,
                                              TDateTime nextDayStart)
{
    TAverageEverythingByDay &day = *getByIndex(dayIndex);
    // Dates are counted from the first day, not from the zero date.
    if (dayIndex == 0)
        FStartDate = DateOf(dayStart);
    // The day's accumulator is finalised first because its figures feed the list-wide ones just
    // below.
    day.EditablePEF()->Finalise();
    const TExtendedMaxMinMeanTotalSDReadOnly &pef = *day.PEF();
    if (pef.Count() > 0) {
        // Days without readings are left out here, so the mean of Readings is the average over
        // days that had at least one.
        FMaxs.Editable()->Update(pef.Max());
        FMeans.Editable()->Update(pef.Mean());
        FMins.Editable()->Update(pef.Min());
        FReadings.Editable()->Update(pef.Count());
        FModeReadings.Editable()->Update(pef.Count());
    }
    const bool hasNext = dayIndex + 1 < Count();
    // Work from 22:00 to 06:00 with days split at midnight leaves 2 hours here and 6 hours on the
    // next day. If the next day's end of work had been added before this step, it would have found
    // nothing open and been dropped.
    const int32_t exposure = day.CloseOpenExposure(dayEnd);
    if (hasNext)
        getByIndex(dayIndex + 1)->OpenCarriedExposure(exposure, nextDayStart);
    // The close stands first in the condition so that it also runs on the last day, where there is
    // no next day to carry the sleep to.
    if (day.CloseOpenSleep(dayEnd) && hasNext)
        getByIndex(dayIndex + 1)->OpenCarriedSleep(nextDayStart);
    TExtendedMaxMinMeanTotalSDList &customs = *day.EditableCustoms();
    for (int32_t c = 0; c < customs.Count(); ++c)
        customs.getByIndex(c)->Finalise();
}

void TAverageEverythingByDayList::Finalise()
{
    // Must come before the loop below, which measures each day against the mean of the daily
    // means.
    for (TExtendedMaxMinMeanTotalSDContainer *accumulator : {&FMaxs, &FMeans, &FMins, &FReadings})
        accumulator->Editable()->Finalise();
    FModeReadings.Editable()->Finalise();
    long double sum = 0;
    for (int32_t day = 0; day < Count(); ++day) {
        const long double difference = getByIndex(day)->PEF()->Mean() - Means()->Mean();
        sum += difference * difference;
    }
    // Daily means of 400, 420 and 440 give squares of 400, 0 and 400, and 800 / 2 = 400. With
    // fewer than two days the sum is kept undivided, which avoids a division by zero.
    FSampleSD = static_cast<float>(Count() >= 2 ? sum / (Count() - 1) : sum);
}
