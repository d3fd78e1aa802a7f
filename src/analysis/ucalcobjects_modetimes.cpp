/*
 * Sorts clock hours into pairs of tallies by shift group. Update picks the group and Slot checks
 * the index, while Initialise and Finalise reach every pair through ForEach, so a new group must
 * be added there and in Copy.
 */
#include "analysis/ucalcobjects_modetimes.h"

const TIntegerMaxMinModeTotalContainer &TModeWorkTimesByShift::Slot(const TPair &pair, int i)
{
    // The check comes before the cast, which would turn -1 into a huge index.
    if (i < 0 || i > 1)
        throw ERangeError(QStringLiteral("Mode time slot %1 is out of range").arg(i));
    return pair[static_cast<size_t>(i)];
}

template <class F> void TModeWorkTimesByShift::ForEach(F f)
{
    for (TPair *pair : {&FRest, &FWork, &FDay, &FAfternoon, &FNight})
        for (TIntegerMaxMinModeTotalContainer &slot : *pair)
            f(slot);
}

void TModeWorkTimesByShift::Update(TelvoShiftType shift, int slot, int32_t hour)
{
    switch (shift) {
    case osRest:
        Slot(FRest, slot).Editable()->Update(hour);
        break;
    case osDay:
    case osAfternoon:
    // An afternoon shift with slot 0 and hour 14 feeds FAfternoon[0] and FWork[0], so the work
    // pair covers the three shifts together.
    case osNight: {
        const TPair &pair = shift == osDay ? FDay : shift == osAfternoon ? FAfternoon : FNight;
        Slot(pair, slot).Editable()->Update(hour);
        Slot(FWork, slot).Editable()->Update(hour);
        break;
    }
    default:
        break;
    }
}

void TModeWorkTimesByShift::Initialise()
{
    ForEach([](TIntegerMaxMinModeTotalContainer &slot) { slot.Editable()->Initialise(); });
}

void TModeWorkTimesByShift::Finalise()
{
    ForEach([](TIntegerMaxMinModeTotalContainer &slot) { slot.Editable()->Finalise(); });
}

void TModeWorkTimesByShift::Copy(const TModeWorkTimesByShift &source)
{
    for (int i = 0; i <= 1; ++i) {
        Slot(FRest, i).Editable()->Copy(*source.getRest(i));
        Slot(FWork, i).Editable()->Copy(*source.getWork(i));
        Slot(FDay, i).Editable()->Copy(*source.getDay(i));
        Slot(FAfternoon, i).Editable()->Copy(*source.getAfternoon(i));
        Slot(FNight, i).Editable()->Copy(*source.getNight(i));
    }
}
