#pragma once
// The calculation checks, one function each, and what several of them share: the tolerances and the
// shifts in their fixed order. Each check calculates (through its TCalculationCheck), then reads the
// items of its expected-value layout in order and compares each with the matching figure; its answer
// is the AND of all comparisons, every one of them made.

#include "analysis/ucalcobjects_areas.h"
#include "foundation/dates.h"
#include "selfcheck/utestscript_calculation.h"

#include <QString>

#include <array>
#include <functional>

// Reals agree within this, except where a check says otherwise.
constexpr long double RealTolerance = 0.001L;
// Date-times agree within ThreeMinutes, OneMinute or ThreeSeconds (in days), as each check says.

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
constexpr std::array<TCheckShift, 4> WorkShifts = {csWork, csDay, csAfternoon, csNight};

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

// The work shift's area differences from rest of a holder with the properties WorkRestAreas,
// DayRestAreas, AfternoonRestAreas and NightRestAreas.
template <class Holder> const TAreaDifferences &ShiftRestAreas(const Holder &holder, TCheckShift shift)
{
    switch (shift) {
    case csDay:
        return *holder.DayRestAreas();
    case csAfternoon:
        return *holder.AfternoonRestAreas();
    case csNight:
        return *holder.NightRestAreas();
    case csRest:
    case csWork:
        break;
    }
    return *holder.WorkRestAreas();
}

// Each reads the next item of the file and compares the figure with it; true when they agree.
bool CompareReal(TCalculationCheck &check, const QString &prefix, long double found,
                 long double tolerance = RealTolerance);
bool CompareInteger(TCalculationCheck &check, const QString &prefix, int32_t found);
// What a line read to its end held: whether its items agreed, how many were read, and whether it held
// one beyond the count (the rest of the line is then left unread).
struct TItemsRead
{
    bool Agreed = true;
    int Read = 0;
    bool More = false;
};
// Reads and compares the items of the current line up to its end, at most count of them: compareNext(i)
// reads item i and compares it. No blank or tab may follow the last number of such a line.
TItemsRead CompareToLineEnd(TCalculationCheck &check, int count, const std::function<bool(int)> &compareNext);
// Reads every further line to the end of the file, an empty one too: while i < count, compareNext(i)
// reads and compares item i; a line beyond the count sends missing. Then extra is sent once for every
// item no line matched. Answers whether everything agreed and the counts matched.
bool CompareToFileEnd(TCalculationCheck &check, int count, const QString &missing, const QString &extra,
                      const std::function<bool(int)> &compareNext);
// A date and time of day as five integers of the file (day, month, year, hour, minute); an impossible
// one raises.
TDateTime ReadFiveIntegerDateTime(TExpectedValueFile &expected);

// Averages by clock hour and by hours from waking, their areas and error bars, and the whole-record
// means.

// "AVERAGEHOUR": per shift, the minimum, mode and maximum start-of-work and end-of-work hours and the
// mean PEF of the twelve two-hour slots.
bool CheckAverageHour(TCalculationCheck &check);
// "AVERAGEHOURAREAS": per shift the twelve two-hour areas; per work shift the total and the twelve
// area differences from rest.
bool CheckAverageHourAreas(TCalculationCheck &check);
// "AVERAGEHOURFROMWAKING": per shift and slot from waking the mean, or the count where 0 is expected.
bool CheckAverageHourFromWaking(TCalculationCheck &check);
// "AVERAGEHOURFROMWAKINGAREAS": per shift the areas from waking; per work shift the total and the
// area differences from rest; each line read to its end.
bool CheckAverageHourFromWakingAreas(TCalculationCheck &check);
// "HOURLYERRORBARS" and "HOURLYFROMWAKINGERRORBARS": mean, standard error and limits per slot, rest
// and work.
bool CheckHourlyErrorBars(TCalculationCheck &check);
bool CheckHourlyFromWakingErrorBars(TCalculationCheck &check);
// "AVWORKREST": the whole-record means of work and of rest days.
bool CheckAvWorkRest(TCalculationCheck &check);

// Readings and days.

// "MILLERCORRECT": each interpreted reading of the linearised record.
bool CheckMillerCorrect(TCalculationCheck &check);
// "NUMBERPREFERENCE": the shares of the ones and tens digits.
bool CheckNumberPreference(TCalculationCheck &check);
// "AVERAGEBYDAYOFPERIOD": per shift and day of a period: periods, mean PEF, mean diurnal variations.
bool CheckAverageByDayOfPeriod(TCalculationCheck &check);
// "DIURNALVARIATION": per calendar day and per shift.
bool CheckDiurnalVariation(TCalculationCheck &check);
// "252": per calendar day of the 2-5-2 interpretation, the shift code and the day's PEF.
bool CheckTwoFiveTwo(TCalculationCheck &check);
// "DAYEXCLUDE": the readings per calendar day with the marked ranges and readings left out.
bool CheckDayExclude(TCalculationCheck &check);
// "EXTREMEREADINGS": the whole-record mean and limits, then each outlying reading to the file's end.
bool CheckExtremeReadings(TCalculationCheck &check);
// "SLEEPINGLENGTHS" and "WORKINGLENGTHS": the time slept or worked per calendar day, to the file's end.
bool CheckSleepingLengths(TCalculationCheck &check);
bool CheckWorkingLengths(TCalculationCheck &check);

// Scores and timepoint analyses.

// "QUALITY": the 2b-score quality flag, the days of the three-reading rule and the invalid complexes.
bool CheckQuality(TCalculationCheck &check);
// "TELVO2SCORE": every complex's block, then the four overall scores.
bool CheckTelvo2Score(TCalculationCheck &check);
// "TIMEPOINT", "TIMEPOINTFROMWAKING", "TIMEPOINTV2", "TIMEPOINTV2FROMWAKING".
bool CheckTimepoint(TCalculationCheck &check);
bool CheckTimepointFromWaking(TCalculationCheck &check);
bool CheckTimepointV2(TCalculationCheck &check);
bool CheckTimepointV2FromWaking(TCalculationCheck &check);

// The day interpretation and the work periods.

// "WAKINGREADING": per wake-up of the day interpretation: the waking reading exists, was created, its
// value.
bool CheckWakingReading(TCalculationCheck &check);
// "INTERPRETATIONMESSAGE": every explanation of the day interpretation.
bool CheckInterpretationMessage(TCalculationCheck &check);
// "INTERPRETATION": the pseudo-days and explanations of one sequence number.
bool CheckInterpretation(TCalculationCheck &check);
// "WORKEXPOSURE": the work periods of each work exposure alone.
bool CheckWorkExposure(TCalculationCheck &check);
