// The checks of figures per day: days of periods, diurnal variations, the 2-5-2 days, the readings,
// sleep and work of each calendar day.
#include "analysis/ucalcobjects.h"
#include "selfcheck/utestscript_checks.h"

#include <functional>

namespace {

// Three lines of one accumulator's minimum, mean and maximum each.
bool CheckMinMeanMax(TCalculationCheck &check, const TExtendedMaxMinMeanTotalSDReadOnly &values,
                     const QString &name)
{
    // The blanks and the full stop join the pieces into one sentence, such as "Error: min rest DV
    // by predicted PEF incorrect. Value found ...".
    const QString tail = QLatin1Char(' ') + name + QStringLiteral(" incorrect. ");
    bool result = CompareReal(check, QStringLiteral("Error: min") + tail, values.Min());
    // The comparison stands to the left of && so that it runs even after an earlier failure. With
    // result first, a failure would skip the call, its expected value would stay unread and the
    // later comparisons would take the wrong numbers.
    result = CompareReal(check, QStringLiteral("Error: mean") + tail, values.Mean()) && result;
    result = CompareReal(check, QStringLiteral("Error: max") + tail, values.Max()) && result;
    // Leaves the line once its three values are read, so anything written after them is passed
    // over.
    check.Expected.NextLine();
    return result;
}

// The six diurnal-variation accumulators of one kind, named with the kind's ending.
bool CheckDiurnalVariations(TCalculationCheck &check, const TMeanExtendedByShiftReadOnly &dvs,
                            const QString &by)
{
    // The order of these six calls is the order of the lines in the expected-value file: whole
    // record, rest, work, day, afternoon, night. Moving a call means moving its line in the file.
    bool result = CheckMinMeanMax(check, *dvs.WholeRecord(), QStringLiteral("whole record DV by ") + by);
    result = CheckMinMeanMax(check, *dvs.Rest(), QStringLiteral("rest DV by ") + by) && result;
    result = CheckMinMeanMax(check, *dvs.Work(), QStringLiteral("work DV by ") + by) && result;
    result = CheckMinMeanMax(check, *dvs.Day(), QStringLiteral("day shift DV by ") + by) && result;
    result =
        CheckMinMeanMax(check, *dvs.Afternoon(), QStringLiteral("afternoon shift DV by ") + by) && result;
    result = CheckMinMeanMax(check, *dvs.Night(), QStringLiteral("night shift DV by ") + by) && result;
    return result;
}

// One time per line to the end of the file, day after day: the length of each calendar day.
bool CheckDayLengths(TCalculationCheck &check, const QString &what,
                     const std::function<TDateTime(const TAverageEverythingByDay &)> &length)
{
    // The score is asked for only after a successful calculation. A failed one ends the check
    // before anything is read from the expected values.
    if (!check.Calculate())
        return false;
    const TAverageEverythingByDayList &days = *check.Score().AverageDay();
    return CompareToFileEnd(
        check, days.Count(), QStringLiteral(" Missing day"), QStringLiteral(" Extra day"), [&](int day) {
            // The index counts from 0 while the message counts days from 1, so index 0 is named
            // with the ordinal of 1.
            const QString prefix = QStringLiteral("Error: Incorrect time ") + what + QStringLiteral(" on ") +
                                   IntToOrdinal(day + 1) + QStringLiteral(" day. ");
            // The expected time is read inside the argument list, one per call, so the callback
            // has to run once for a day and in day order to stay in step with the file. Lengths up
            // to a minute apart agree.
            return check.Compare.CheckDateTime(prefix, length(*days.getByIndex(day)), check.Expected.Time(),
                                               OneMinute);
        });
}

} // namespace

// Walks the shifts in the order of CheckShifts and, within a shift, the days of the period, taking
// four expected values for a day: the number of days averaged, the mean PEF, then the mean diurnal
// variation by predicted PEF and by whole record mean. NextLine is not called, because reading a
// number skips blanks and line ends; only the order of the numbers counts, not their layout in
// lines.
bool CheckAverageByDayOfPeriod(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAverageDayOfPeriodByShift &periods = *check.Score().AverageDayOfPeriod();
    bool result = true;
    for (const TCheckShift shift : CheckShifts) {
        const TAverageDayOfPeriodListReadOnly &days =
            ShiftResult<TAverageDayOfPeriodListReadOnly>(periods, shift);
        // The calculated list sets how many groups of four are read, so the file must hold as many
        // groups for this shift. With 3 calculated days, 12 numbers are taken before the next
        // shift begins.
        for (int32_t d = 0; d < days.Count(); ++d) {
            const TAverageDayOfPeriodReadOnly &day = *days.getByIndex(d);
            // The day is written as the index itself, so the first day of a period appears as "day
            // 0".
            const QString tail =
                QStringLiteral(" for day %1 in ").arg(d) + CheckShiftName(shift) + QStringLiteral(" shift. ");
            result = CompareInteger(
                         check, QStringLiteral("Error: Incorrect number of days used to make average") + tail,
                         day.NumDays()) &&
                     result;
            result = CompareReal(check, QStringLiteral("Error: Incorrect average PEF") + tail,
                                 day.Pef()->Mean()) &&
                     result;
            result = CompareReal(
                         check,
                         QStringLiteral("Error: Incorrect average Diurnal Variation by predicted PEF") + tail,
                         day.MeanDVP()->Mean()) &&
                     result;
            result =
                CompareReal(
                    check,
                    QStringLiteral("Error: Incorrect average Diurnal Variation by whole record mean") + tail,
                    day.MeanDVWR()->Mean()) &&
                result;
        }
    }
    return result;
}

// Expects one line per calendar day with two variations, by predicted PEF and then by whole record
// mean, followed by twelve lines of minimum, mean and maximum: six accumulators by predicted PEF
// and six by whole record mean. A record of 10 days therefore takes 22 lines. A disagreement does
// not stop the check; it goes on to the last line and the verdicts are joined.
bool CheckDiurnalVariation(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TCalculateTelvo2bScore &score = check.Score();
    bool result = true;
    for (int32_t day = 0; day < score.DayCount(); ++day) {
        const TDVTypes dv = score.GetPefsDV(day);
        result =
            CompareReal(
                check,
                QStringLiteral("Error: Diurnal variation by predicted PEF incorrect for day %1. ").arg(day),
                dv.P) &&
            result;
        result =
            CompareReal(check,
                        QStringLiteral("Error: Diurnal variation by whole record mean incorrect for day %1. ")
                            .arg(day),
                        dv.WR) &&
            result;
        check.Expected.NextLine();
    }
    // The call comes before && result here too: these six lines must be consumed even when a day
    // above has disagreed, or the whole record lines would be compared with them.
    result = CheckDiurnalVariations(check, *score.AverageShift()->DVsPredicted(),
                                    QStringLiteral("predicted PEF")) &&
             result;
    result = CheckDiurnalVariations(check, *score.AverageShift()->DVsWholeRecord(),
                                    QStringLiteral("whole record mean")) &&
             result;
    return result;
}

bool CheckTwoFiveTwo(TCalculationCheck &check)
{
    // The setting has to be in place before the calculation starts. The function passed with it
    // reads the same setting from the interpretation it is given, and a false answer ends the
    // check with no expected value read.
    check.Settings.setTFT(true);
    if (!check.CalculateWith(QStringLiteral("TFT"), [](const TInterpretationReadOnly &s) { return s.TFT(); }))
        return false;
    const TCalculateTelvo2bScore &score = check.Score();
    bool result = true;
    // One line per calendar day with four numbers: the shift code, then the minimum, mean and
    // maximum PEF. The same index is used for the pseudo-day that gives the shift and for the
    // calendar day that gives the PEF figures, so both lists have to run in step.
    for (int32_t day = 0; day < score.DayCount(); ++day) {
        // A calendar day past the last pseudo-day raises: the line ends with the error.
        const TelvoShiftType shift = score.PseudoDays()->getByIndex(day)->Shift();
        // The shift goes through ShiftTypeToTestScriptCode because the file holds the test
        // scripts' own codes; a change to the enumeration must leave that mapping intact.
        result = CompareInteger(check, QStringLiteral("Error: Incorrect type of shift for %1. ").arg(day),
                                ShiftTypeToTestScriptCode(shift)) &&
                 result;
        const TExtendedMaxMinMeanTotalSDReadOnly &pef = *score.AverageDay()->getByIndex(day)->PEF();
        result =
            CompareReal(check, QStringLiteral("Error: Incorrect min for %1. ").arg(day), pef.Min()) && result;
        result = CompareReal(check, QStringLiteral("Error: Incorrect mean for %1. ").arg(day), pef.Mean()) &&
                 result;
        result =
            CompareReal(check, QStringLiteral("Error: Incorrect max for %1. ").arg(day), pef.Max()) && result;
        check.Expected.NextLine();
    }
    return result;
}

// Counts the readings left in each calendar day with both kinds of exclusion switched on. The
// condition given to CalculateWith needs both settings, so one of them alone is not enough. The
// file holds one integer per day, on a line of its own.
bool CheckDayExclude(TCalculationCheck &check)
{
    check.Settings.setExcludeRanges(true);
    check.Settings.setExcludeReadings(true);
    if (!check.CalculateWith(
            QStringLiteral("ExcludeRanges and ExcludeReadings"),
            [](const TInterpretationReadOnly &s) { return s.ExcludeRanges() && s.ExcludeReadings(); }))
        return false;
    const TAverageEverythingByDayList &days = *check.Score().AverageDay();
    bool result = true;
    for (int32_t day = 0; day < days.Count(); ++day) {
        result =
            CompareInteger(check, QStringLiteral("Error: Incorrect number of readings for day %1. ").arg(day),
                           days.getByIndex(day)->PEF()->Count()) &&
            result;
        // Keeps to one line per day even if the line holds more than its count.
        check.Expected.NextLine();
    }
    return result;
}

bool CheckSleepingLengths(TCalculationCheck &check)
{
    // The word completes the message "Error: Incorrect time sleeping on ..."; reading, tolerance
    // and treatment of missing or extra days come from CheckDayLengths, shared with the working
    // times.
    return CheckDayLengths(check, QStringLiteral("sleeping"),
                           [](const TAverageEverythingByDay &day) { return day.Sleeps().TotalTimeSlept(); });
}

bool CheckWorkingLengths(TCalculationCheck &check)
{
    return CheckDayLengths(check, QStringLiteral("working"), [](const TAverageEverythingByDay &day) {
        return day.WorkExposures().TotalTimeWorked();
    });
}
