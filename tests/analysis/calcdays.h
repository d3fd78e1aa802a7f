#pragma once
// Pseudo-days for the tests of the score calculation, one line a day: "a rest day waking at 06:00
// with readings 500, 510 and 490 from 07:00, two hours apart".

#include "analysis/ucalcobjects.h"
#include "pseudodaybuilder.h"

#include <memory>
#include <vector>

class TCalcDays
{
public:
    // A day of the shift waking at wakeHour (none when negative), with the readings two hours apart
    // from 07:00.
    TCalcDays &Day(TelvoShiftType shift, const std::vector<float> &readings, int wakeHour = 6)
    {
        const int day = days.Locked()->Count();
        auto container = std::make_unique<TPseudoDayContainer>();
        TPseudoDay *pseudoDay = container->Editable();
        if (wakeHour >= 0)
            AddItem(pseudoDay, oeWakeUp, At(day, wakeHour, 0));
        for (size_t r = 0; r < readings.size(); ++r)
            AddItem(pseudoDay, oeInterpretedReading, At(day, 7 + 2 * static_cast<int>(r), 0), readings[r]);
        pseudoDay->setShift(shift);
        pseudoDay->setStartDT(At(day, 0, 0));
        pseudoDay->setEndDT(At(day, 23, 59, 59));
        days.Editable()->Add(container);
        return *this;
    }
    TCalcDays &Days(int count, TelvoShiftType shift, const std::vector<float> &readings, int wakeHour = 6)
    {
        for (int i = 0; i < count; ++i)
            Day(shift, readings, wakeHour);
        return *this;
    }
    TPseudoDay *LastDay() const
    {
        return days.Editable()->getPseudoDay(days.Locked()->Count() - 1)->Editable();
    }
    std::unique_ptr<TCalculateTelvo2bScore> Calculated(IProcessUserMessage *messages = nullptr) const
    {
        auto calc = std::make_unique<TCalculateTelvo2bScore>();
        calc->Calculate(*days.Locked(), nullptr, messages);
        return calc;
    }

    TPseudoDayListContainer days;
};
