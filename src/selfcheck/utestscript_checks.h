#pragma once
// The calculation checks, one function each, and what several of them share: the tolerances and the
// shifts in their fixed order. Each check calculates (through its TCalculationCheck), then reads the
// items of its expected-value layout in order and compares each with the matching figure; its answer
// is the AND of all comparisons, every one of them made.

#include "selfcheck/utestscript_calculation.h"

#include <QString>

#include <array>

// Reals agree within this, except where a check says otherwise.
constexpr long double RealTolerance = 0.001L;

// The shifts in the order the layouts repeat them.
enum TCheckShift
{
    csRest,
    csWork,
    csDay,
    csAfternoon,
    csNight
};
constexpr std::array<TCheckShift, 5> CheckShifts = {csRest, csWork, csDay, csAfternoon, csNight};

// "rest", "work", "day", "afternoon" or "night", as the messages name them.
QString CheckShiftName(TCheckShift shift);

// The shift's result of a holder with the properties Rest, Work, Day, Afternoon and Night.
template <class Result, class Holder> const Result &ShiftResult(const Holder &holder, TCheckShift shift)
{
    switch (shift) {
    case csRest:
        return *holder.Rest();
    case csWork:
        return *holder.Work();
    case csDay:
        return *holder.Day();
    case csAfternoon:
        return *holder.Afternoon();
    case csNight:
        break;
    }
    return *holder.Night();
}

// "AVERAGEHOUR": per shift, the minimum, mode and maximum start-of-work and end-of-work hours and the
// mean PEF of the twelve two-hour slots.
bool CheckAverageHour(TCalculationCheck &check);
