/*
 * Compares the clock-hour averages, their areas and error bars, the error bars by hours from
 * waking, and the whole-record work and rest means with an expected-value file. Each check
 * calculates the record first, then walks through the score's result objects while it takes values
 * from check.Expected. That reader moves on with every value, so the order of the comparisons is
 * the layout of the file. A comparison stands to the left of "&& result" so that it is made, and
 * takes its value, even after an earlier one has failed.
 */
#include "selfcheck/utestscript_checks.h"

#include "analysis/ucalcobjects.h"

#include <array>
#include <functional>
#include <vector>

namespace {

// Slot 0 holds the start-of-work hours, slot 1 the end-of-work hours.
const TIntegerMaxMinModeTotalReadOnly &ModeTimes(const TModeWorkTimesByShift &times, TCheckShift shift,
                                                 int slot)
{
    // Night leaves the switch and is answered by the return below it, so that every path ends in a
    // return.
    switch (shift) {
    case csRest:
        return *times.getRest(slot);
    case csWork:
        return *times.getWork(slot);
    case csDay:
        return *times.getDay(slot);
    case csAfternoon:
        return *times.getAfternoon(slot);
    case csNight:
        break;
    }
    return *times.getNight(slot);
}

// One line of three integers: the minimum, the mode and the maximum hour.
bool CheckModeTimesLine(TCalculationCheck &check, const TIntegerMaxMinModeTotalReadOnly &times,
                        const QString &which, TCheckShift shift)
{
    const QString tail =
        QStringLiteral(" work time for ") + CheckShiftName(shift) + QStringLiteral(" shift. ");
    // For "start" and the rest shift the first message reads "Error: Incorrect min start work time
    // for rest shift. ".
    const auto prefix = [&](const char *statistic) {
        return QStringLiteral("Error: Incorrect ") + QLatin1String(statistic) + QLatin1Char(' ') + which +
               tail;
    };
    bool result = check.Compare.CheckInteger(prefix("min"), times.Min(), check.Expected.Integer());
    // Were result tested first, a wrong minimum would keep the mode and the maximum from being
    // compared and reported.
    result = check.Compare.CheckInteger(prefix("mode"), times.Mode(), check.Expected.Integer()) && result;
    result = check.Compare.CheckInteger(prefix("max"), times.Max(), check.Expected.Integer()) && result;
    check.Expected.NextLine();
    return result;
}

// "00:30 and 02:30" for slot 0 up to "22:30 and 00:30" for slot 11.
QString SlotText(int slot)
{
    // Hours are padded to two digits and wrap at 24: slot 4 gives "08:30 and 10:30", and the end
    // hour of slot 11, 24, becomes 00.
    const auto hour = [](int h) { return QStringLiteral("%1:30").arg(h % 24, 2, 10, QLatin1Char('0')); };
    return hour(2 * slot) + QStringLiteral(" and ") + hour(2 * slot + 2);
}

// One line of twelve reals: the mean PEF of each two-hour slot.
bool CheckHourlyMeansLine(TCalculationCheck &check, const TAveragePefByHourReadOnly &hours, TCheckShift shift)
{
    bool result = true;
    for (int slot = 0; slot < 12; ++slot) {
        const QString prefix = QStringLiteral("Error: Incorrect Average PEF between ") + SlotText(slot) +
                               QStringLiteral(" for ") + CheckShiftName(shift) + QStringLiteral(" shift. ");
        // The file holds the twelve means in slot order, so each pass takes exactly one real, also
        // when the mean before it was wrong.
        result = check.Compare.CheckExtended(prefix, hours.getPEF(slot)->Mean(), check.Expected.Real(),
                                             RealTolerance) &&
                 result;
    }
    check.Expected.NextLine();
    return result;
}

} // namespace

// Takes three lines per shift, fifteen in all: the start hours, the end hours and the twelve
// means. The helpers each end their own line, so their order here must stay that of the file.
bool CheckAverageHour(TCalculationCheck &check)
{
    // A failed Calculate has already sent its message and given the check up, so the check leaves
    // without reading a value.
    if (!check.Calculate())
        return false;
    const TAveragePefByHourByShiftReadOnly &averages = *check.Score().AverageHour();
    bool result = true;
    for (const TCheckShift shift : CheckShifts) {
        const TModeWorkTimesByShift &times = *averages.ModeWorkTimes();
        result =
            CheckModeTimesLine(check, ModeTimes(times, shift, 0), QStringLiteral("start"), shift) && result;
        result =
            CheckModeTimesLine(check, ModeTimes(times, shift, 1), QStringLiteral("end"), shift) && result;
        result =
            CheckHourlyMeansLine(check, ShiftResult<TAveragePefByHourReadOnly>(averages, shift), shift) &&
            result;
    }
    return result;
}

namespace {

// "00:30 and 02:30" up to "22:30 and 24:30": the hours with two digits, the last slot ending at 24.
QString AreaSlotText(int slot)
{
    // The hour is not taken modulo 24 as in SlotText, so the two texts differ in slot 11 only.
    const auto hour = [](int h) { return QStringLiteral("%1:30").arg(h, 2, 10, QLatin1Char('0')); };
    return hour(2 * slot) + QStringLiteral(" and ") + hour(2 * slot + 2);
}

// One line of the twelve areas of a shift's curve.
bool CheckAreasLine(TCalculationCheck &check, const TAveragePefByHourReadOnly &hours, TCheckShift shift)
{
    bool result = true;
    for (int slot = 0; slot < 12; ++slot) {
        const QString prefix = QStringLiteral("Error: Incorrect Area for ") + AreaSlotText(slot) +
                               QStringLiteral(" for ") + CheckShiftName(shift) + QStringLiteral(" shift. ");
        result = CompareReal(check, prefix, hours.getArea(slot)) && result;
    }
    check.Expected.NextLine();
    return result;
}

// One line of a work shift's total area difference from rest and the twelve differences.
bool CheckAreaDifferencesLine(TCalculationCheck &check, const TAreaDifferences &areas, TCheckShift shift)
{
    const QString name = CheckShiftName(shift);
    // The total stands before the twelve differences, so a line holds thirteen reals.
    bool result = CompareReal(
        check, QStringLiteral("Error: Incorrect total area between ") + name + QStringLiteral(" and rest."),
        areas.TotalArea());
    for (int slot = 0; slot < 12; ++slot) {
        const QString prefix = QStringLiteral("Error: Incorrect Area between ") + name +
                               QStringLiteral(" and rest  for ") + AreaSlotText(slot) + QLatin1Char('.');
        result = CompareReal(check, prefix, areas.getArea(slot)) && result;
    }
    check.Expected.NextLine();
    return result;
}

// Reads the eight lines first (rest mean, standard error, lower and upper limit, then the same for
// work), then compares slot by slot.
bool CheckErrorBars(TCalculationCheck &check, int slotCount,
                    const std::function<const TExtendedMaxMinMeanTotalSDReadOnly &(bool work, int slot)> &at)
{
    // Both tables are indexed by slot, then figure, while the file runs by figure, then slot. All
    // values are therefore read before the first comparison: with 12 slots that is 8 lines of 12,
    // or 96 reals.
    std::vector<std::array<long double, 4>> rest(slotCount), work(slotCount);
    for (std::vector<std::array<long double, 4>> *lines : {&rest, &work})
        for (int figure = 0; figure < 4; ++figure) {
            // One line gives the same figure for every slot, so the slot index runs fastest here.
            for (int slot = 0; slot < slotCount; ++slot)
                (*lines)[slot][figure] = check.Expected.Real();
            check.Expected.NextLine();
        }
    static const char *const names[] = {" mean. ", " Standard error of the mean. ", " lower limit. ",
                                        " upper limit. "};
    bool result = true;
    for (int slot = 0; slot < slotCount; ++slot)
        for (const bool isWork : {false, true}) {
            const TExtendedMaxMinMeanTotalSDReadOnly &bar = at(isWork, slot);
            // The order of these four figures must match both the names above and the lines of the
            // file; a swap would compare a limit with a standard error.
            const long double found[] = {bar.Mean(), bar.SEM(), bar.LowerSEM(), bar.UpperSEM()};
            const std::array<long double, 4> &expected = isWork ? work[slot] : rest[slot];
            for (int figure = 0; figure < 4; ++figure) {
                // Slots count from 0 in the code but from 1 in the messages, so slot 0 is reported
                // as the first.
                const QString prefix = QStringLiteral("Error: Incorrect ") + IntToOrdinal(slot + 1) +
                                       (isWork ? QStringLiteral(" work") : QStringLiteral(" rest")) +
                                       QLatin1String(names[figure]);
                result =
                    check.Compare.CheckExtended(prefix, found[figure], expected[figure], RealTolerance) &&
                    result;
            }
        }
    return result;
}

} // namespace

// Takes nine lines: five of twelve areas, one for each shift, then four of thirteen values, one
// for each work shift.
bool CheckAverageHourAreas(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourByShiftReadOnly &averages = *check.Score().AverageHour();
    bool result = true;
    for (const TCheckShift shift : CheckShifts)
        result =
            CheckAreasLine(check, ShiftResult<TAveragePefByHourReadOnly>(averages, shift), shift) && result;
    // Rest is left out because these differences are measured against it. This loop starts only
    // when all the area lines have been read.
    for (const TCheckShift shift : WorkShifts)
        result = CheckAreaDifferencesLine(check, ShiftRestAreas(averages, shift), shift) && result;
    return result;
}

bool CheckHourlyErrorBars(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourByShiftReadOnly &averages = *check.Score().AverageHour();
    // The stated return type matters: without it the lambda would answer a copy, and the reference
    // passed on to CheckErrorBars would point to a temporary.
    return CheckErrorBars(check, 12, [&](bool work, int slot) -> const TExtendedMaxMinMeanTotalSDReadOnly & {
        return work ? *averages.Work()->getPEF(slot) : *averages.Rest()->getPEF(slot);
    });
}

bool CheckHourlyFromWakingErrorBars(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourFromWakingByShiftReadOnly &averages = *check.Score().AverageHourFromWake();
    // There are ten slots from waking instead of twelve, so the file holds 8 lines of 10 values.
    // The slots are taken by their index in the list of averages.
    return CheckErrorBars(check, 10, [&](bool work, int slot) -> const TExtendedMaxMinMeanTotalSDReadOnly & {
        return work ? *averages.Work()->Averages()->getByIndex(slot)
                    : *averages.Rest()->Averages()->getByIndex(slot);
    });
}

bool CheckAvWorkRest(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TShiftData &shifts = *check.Score().AverageShift();
    // Work comes before rest here, the reverse of the shift order in CheckShifts, and each mean
    // has a line of its own.
    bool result = CompareReal(check, QStringLiteral("Error: Incorrect value of whole record mean work PEF. "),
                              shifts.WorkPef()->Mean());
    check.Expected.NextLine();
    result = CompareReal(check, QStringLiteral("Error: Incorrect value of whole record mean rest PEF. "),
                         shifts.RestPef()->Mean()) &&
             result;
    check.Expected.NextLine();
    return result;
}
