// The checks of the averages counted from waking: the two-hourly means and their areas.
#include "analysis/ucalcobjects.h"
#include "selfcheck/utestscript_checks.h"

namespace {

// "between 2 and 4 hours for day shift. ": the hours without leading zeros.
QString FromWakingSlotText(int slot, TCheckShift shift)
{
    return QStringLiteral("between %1 and %2 hours for ").arg(2 * slot).arg(2 * slot + 2) +
           CheckShiftName(shift) + QStringLiteral(" shift. ");
}

// " under the Pef by time from waking graph for day shift.", the end of the count messages.
QString GraphText(TCheckShift shift)
{
    return QStringLiteral(" under the Pef by time from waking graph for ") + CheckShiftName(shift) +
           QStringLiteral(" shift.");
}

// One line of a shift's areas from waking, read to its end.
bool CheckFromWakingAreasLine(TCalculationCheck &check, const QList<long double> &areas, TCheckShift shift)
{
    const int count = static_cast<int>(areas.size());
    const TItemsRead read = CompareToLineEnd(check, count, [&](int i) {
        return CompareReal(
            check, QStringLiteral("Error: Incorrect Area from waking ") + FromWakingSlotText(i, shift),
            areas.at(i));
    });
    bool result = read.Agreed;
    if (read.More || read.Read < count) {
        check.Compare.Send(
            (read.More ? QStringLiteral("Error: Too few areas") : QStringLiteral("Error: Too many areas")) +
            GraphText(shift));
        result = false;
    }
    check.Expected.NextLine();
    return result;
}

// One line of a work shift's total area difference from rest, then its differences to the line's end.
bool CheckFromWakingDifferencesLine(TCalculationCheck &check, const TAreaDifferences &areas,
                                    TCheckShift shift)
{
    const QString name = CheckShiftName(shift) + QStringLiteral(" shift. ");
    bool result =
        CompareReal(check, QStringLiteral("Error: Incorrect Total Area Difference from waking for ") + name,
                    areas.TotalArea());
    const TItemsRead read = CompareToLineEnd(check, areas.Count(), [&](int i) {
        return CompareReal(check, QStringLiteral("Error: Incorrect Area difference from waking for ") + name,
                           areas.getArea(i));
    });
    result = read.Agreed && result;
    // Differences that hold no area need no value.
    bool missing = false;
    for (int i = read.Read; i < areas.Count() && !missing; ++i)
        missing = areas.getAnyArea(i);
    if (read.More || missing) {
        check.Compare.Send((read.More ? QStringLiteral("Error: Too few area differences")
                                      : QStringLiteral("Error: Too many area differences")) +
                           GraphText(shift));
        result = false;
    }
    check.Expected.NextLine();
    return result;
}

} // namespace

bool CheckAverageHourFromWaking(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourFromWakingByShiftReadOnly &averages = *check.Score().AverageHourFromWake();
    bool result = true;
    for (const TCheckShift shift : CheckShifts) {
        const TExtendedMaxMinMeanTotalSDListReadOnly &bins =
            *ShiftResult<TAveragePefByHourFromWakingReadOnly>(averages, shift).Averages();
        for (int32_t slot = 0; slot < bins.Count(); ++slot) {
            const TExtendedMaxMinMeanTotalSDReadOnly &pef = *bins.getByIndex(slot);
            const long double expected = check.Expected.Real();
            check.Expected.NextLine();
            // A 0 says that the slot holds no readings: its mean is not compared.
            if (expected == 0)
                result =
                    check.Compare.CheckInteger(QStringLiteral("Error: Incorrect PEF count from waking ") +
                                                   FromWakingSlotText(slot, shift),
                                               pef.Count(), 0) &&
                    result;
            else
                result =
                    check.Compare.CheckExtended(QStringLiteral("Error: Incorrect Average PEF from waking ") +
                                                    FromWakingSlotText(slot, shift),
                                                pef.Mean(), expected, RealTolerance) &&
                    result;
        }
    }
    return result;
}

bool CheckAverageHourFromWakingAreas(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourFromWakingByShiftReadOnly &averages = *check.Score().AverageHourFromWake();
    bool result = true;
    for (const TCheckShift shift : CheckShifts)
        result =
            CheckFromWakingAreasLine(
                check, ShiftResult<TAveragePefByHourFromWakingReadOnly>(averages, shift).Areas(), shift) &&
            result;
    for (const TCheckShift shift : WorkShifts)
        result = CheckFromWakingDifferencesLine(check, ShiftRestAreas(averages, shift), shift) && result;
    return result;
}
