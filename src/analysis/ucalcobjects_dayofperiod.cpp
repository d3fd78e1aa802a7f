/*
 * Collects figures by a day's position within its run, so that all first days are averaged
 * together, all second days, and so on. TAverageDayOfPeriodByShift::Update sends one day to the
 * list for its work state and to the list for its shift, and each list grows as longer runs turn
 * up. Initialise comes before the updates of a calculation, and Finalise after them.
 */
#include "analysis/ucalcobjects_dayofperiod.h"

TAverageDayOfPeriodContainer::TAverageDayOfPeriodContainer()
    : FBase(std::make_unique<TAverageDayOfPeriodBase>()),
      FReadOnly(std::make_unique<TAverageDayOfPeriodReadOnly>(FBase.get())),
      FEditable(std::make_unique<TAverageDayOfPeriod>(FBase.get()))
{
    // A list creates containers in the middle of its updates, after its own Initialise has run, so
    // each new one has to start its accumulators itself.
    FEditable->Pef()->Initialise();
    FEditable->MeanDVP()->Initialise();
    FEditable->MeanDVWR()->Initialise();
}

TAverageDayOfPeriodContainer *TAverageDayOfPeriodListReadOnly::ContainerAt(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw ERangeError(QStringLiteral("TAverageDayOfPeriodList item %1 is not available").arg(index));
    return (*FItems)[static_cast<size_t>(index)].get();
}

void TAverageDayOfPeriodList::Add(std::unique_ptr<TAverageDayOfPeriodContainer> item)
{
    FItems->push_back(std::move(item));
}

void TAverageDayOfPeriodList::Insert(int32_t index, std::unique_ptr<TAverageDayOfPeriodContainer> item)
{
    if (index < 0 || index > Count())
        throw ERangeError(QStringLiteral("TAverageDayOfPeriodList item %1 is not available").arg(index));
    FItems->insert(FItems->begin() + index, std::move(item));
}

void TAverageDayOfPeriodList::Update(int32_t Index, const TDVTypes &DV, long double MeanPEF)
{
    // Tested before the index, so a day with a mean of 0 neither lengthens the list nor raises an
    // error, whatever its index.
    if (MeanPEF == 0)
        return;
    if (Index < 0)
        throw ERangeError(QStringLiteral("TAverageDayOfPeriodList item %1 is not available").arg(Index));
    // Positions can be reached out of order: with two items and Index 4, items 2, 3 and 4 are
    // added, and 2 and 3 stay at zero days until a day falls on them.
    while (Count() <= Index)
        Add(std::make_unique<TAverageDayOfPeriodContainer>());
    TAverageDayOfPeriod &day = *getByIndex(Index);
    day.setNumDays(CheckedAdd(day.NumDays(), 1));
    day.MeanDVP()->Update(DV.P);
    day.MeanDVWR()->Update(DV.WR);
    day.Pef()->Update(MeanPEF);
}

void TAverageDayOfPeriodList::Initialise()
{
    for (int32_t i = 0; i < Count(); ++i) {
        TAverageDayOfPeriod &day = *getByIndex(i);
        day.Pef()->Initialise();
        day.MeanDVP()->Initialise();
        day.MeanDVWR()->Initialise();
        // Reset with the accumulators, as PeriodPefToFile takes a count of zero as the end of the
        // list.
        day.setNumDays(0);
    }
}

void TAverageDayOfPeriodList::Finalise()
{
    for (int32_t i = 0; i < Count(); ++i) {
        TAverageDayOfPeriod &day = *getByIndex(i);
        day.Pef()->Finalise();
        day.MeanDVP()->Finalise();
        day.MeanDVWR()->Finalise();
    }
}

TAverageDayOfPeriodListContainer::TAverageDayOfPeriodListContainer()
    : FItems(std::make_unique<TAverageDayOfPeriodItems>()),
      FReadOnly(std::make_unique<TAverageDayOfPeriodListReadOnly>(FItems.get())),
      FEditable(std::make_unique<TAverageDayOfPeriodList>(FItems.get()))
{
}

void TAverageDayOfPeriodByShift::Initialise()
{
    for (TAverageDayOfPeriodListContainer *list : {&FWork, &FRest, &FDay, &FAfternoon, &FNight})
        list->Editable()->Initialise();
}

void TAverageDayOfPeriodByShift::Update(T3S working, int32_t periodDay, const TDVTypes &DV,
                                        long double MeanPEF, int32_t shiftDay, TelvoShiftType shift)
{
    // Positions count from 1 and items from 0, so the first day of a run goes to item 0. A state
    // of tsNotSure goes to neither list.
    if (working == tsYes)
        FWork.Editable()->Update(periodDay - 1, DV, MeanPEF);
    else if (working == tsNo)
        FRest.Editable()->Update(periodDay - 1, DV, MeanPEF);
    // Independent of the choice above: the third day of a work run that is the first of a night
    // run counts in FWork item 2 and in FNight item 0.
    if (shift == osDay)
        FDay.Editable()->Update(shiftDay - 1, DV, MeanPEF);
    else if (shift == osAfternoon)
        FAfternoon.Editable()->Update(shiftDay - 1, DV, MeanPEF);
    else if (shift == osNight)
        FNight.Editable()->Update(shiftDay - 1, DV, MeanPEF);
}

void TAverageDayOfPeriodByShift::Finalise()
{
    for (TAverageDayOfPeriodListContainer *list : {&FWork, &FRest, &FDay, &FAfternoon, &FNight})
        list->Editable()->Finalise();
}
