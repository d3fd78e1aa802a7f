/*
 * Groups consecutive days into periods of one work state and finds periods by day or date. After
 * Initialise, Update takes the days one by one, and Finalise then closes the statistics. A period
 * stores only its first day and length, and looks up dates in the shared pseudo-day list.
 */
#include "analysis/ucalcobjects_periods.h"

#include <algorithm>

TOnePeriod::TOnePeriod(int32_t firstDay, T3S working, const TPseudoDayListReadOnly *pseudoDays)
    : FPseudoDays(pseudoDays), FFirstDay(firstDay), FWorking(working)
{
    FMins.Editable()->Initialise();
    FMeans.Editable()->Initialise();
    FMaxs.Editable()->Initialise();
}

const TPseudoDayReadOnly *TOnePeriod::getPseudoDay(int32_t n) const
{
    // Also reached through StartDT and EndDT, so a search by date raises for periods made without
    // pseudo-days.
    if (!FPseudoDays)
        throw Exception(QStringLiteral("TOnePeriod.getPseudoDay: the period has no pseudo-days"));
    if (n < 0 || n >= FLength)
        throw ERangeError(QStringLiteral("TOnePeriod day %1 is not available").arg(n));
    return FPseudoDays->getByIndex(FFirstDay + n);
}

TOnePeriod *TPeriodListReadOnly::getByIndex(int32_t i) const
{
    if (i < 0 || i >= Count())
        throw ERangeError(QStringLiteral("TPeriodList item %1 is not available").arg(i));
    return (*FItems)[static_cast<size_t>(i)].get();
}

TOnePeriod *TPeriodListReadOnly::FindFrom(int32_t &startIndex,
                                          const std::function<bool(const TOnePeriod &)> &holds) const
{
    // A negative start is treated as 0. Callers that search ascending days can pass the same
    // startIndex again and skip the periods already behind them.
    for (int32_t i = std::max(startIndex, 0); i < Count(); ++i) {
        TOnePeriod *period = getByIndex(i);
        if (holds(*period)) {
            startIndex = i;
            return period;
        }
    }
    return nullptr;
}

TOnePeriod *TPeriodListReadOnly::getByDayIndex(int32_t dayIndex, int32_t &startIndex) const
{
    return FindFrom(startIndex, [dayIndex](const TOnePeriod &period) {
        return period.FirstDay() <= dayIndex && dayIndex <= period.LastDay();
    });
}

TOnePeriod *TPeriodListReadOnly::getByDate(int32_t &startIndex, TDateTime dateTime) const
{
    return FindFrom(startIndex, [dateTime](const TOnePeriod &period) {
        return period.StartDT() <= dateTime && dateTime <= period.EndDT();
    });
}

void TPeriodList::Add(std::unique_ptr<TOnePeriod> period)
{
    FItems->push_back(std::move(period));
}

void TPeriodList::Insert(int32_t index, std::unique_ptr<TOnePeriod> period)
{
    if (index < 0 || index > Count())
        throw ERangeError(QStringLiteral("TPeriodList item %1 is not available").arg(index));
    FItems->insert(FItems->begin() + index, std::move(period));
}

void TPeriodList::Initialise(const TPseudoDayListReadOnly *pseudoDays)
{
    FItems->clear();
    FPseudoDays = pseudoDays;
    PWorking = tsNotSure;
}

void TPeriodList::Update(const TExtendedMaxMinMeanTotalSDReadOnly &dayPef, int32_t dayIndex, T3S working)
{
    // Work, work, rest from day 0 gives a period at day 0 of length 2 and one at day 2 of length
    // 1. The first day opens a period whatever its state.
    if (Count() == 0 || working != PWorking)
        Add(std::make_unique<TOnePeriod>(dayIndex, working, FPseudoDays));
    PWorking = working;
    TOnePeriod &period = *FItems->back();
    if (dayPef.Count() > 0) {
        period.FMins.Editable()->Update(dayPef.Min());
        period.FMeans.Editable()->Update(dayPef.Mean());
        period.FMaxs.Editable()->Update(dayPef.Max());
    }
    // Days without readings still count. The last day is derived from this length, so a skipped
    // day would shift it.
    period.FLength = CheckedAdd(period.FLength, 1);
}

void TPeriodList::FinaliseOne(int32_t index)
{
    // A negative index is ignored, while one past the end raises in getByIndex.
    if (index < 0)
        return;
    TOnePeriod &period = *getByIndex(index);
    period.FMins.Editable()->Finalise();
    period.FMeans.Editable()->Finalise();
    period.FMaxs.Editable()->Finalise();
}

void TPeriodList::Finalise()
{
    for (int32_t i = 0; i < Count(); ++i)
        FinaliseOne(i);
}

// Both views share one vector, so periods added through the editable one show at once in the
// read-only one.
TPeriodListContainer::TPeriodListContainer()
    : FItems(std::make_unique<TPeriodItems>()),
      FReadOnly(std::make_unique<TPeriodListReadOnly>(FItems.get())),
      FEditable(std::make_unique<TPeriodList>(FItems.get()))
{
}
