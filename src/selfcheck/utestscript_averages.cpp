#include "selfcheck/utestscript_checks.h"

#include "analysis/ucalcobjects.h"

QString CheckShiftName(TCheckShift shift)
{
    static const char *const names[] = {"rest", "work", "day", "afternoon", "night"};
    return QLatin1String(names[shift]);
}

namespace {

// Slot 0 holds the start-of-work hours, slot 1 the end-of-work hours.
const TIntegerMaxMinModeTotalReadOnly &ModeTimes(const TModeWorkTimesByShift &times, TCheckShift shift,
                                                 int slot)
{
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
    const auto prefix = [&](const char *statistic) {
        return QStringLiteral("Error: Incorrect ") + QLatin1String(statistic) + QLatin1Char(' ') + which +
               tail;
    };
    bool result = check.Compare.CheckInteger(prefix("min"), times.Min(), check.Expected.Integer());
    result = check.Compare.CheckInteger(prefix("mode"), times.Mode(), check.Expected.Integer()) && result;
    result = check.Compare.CheckInteger(prefix("max"), times.Max(), check.Expected.Integer()) && result;
    check.Expected.NextLine();
    return result;
}

// "00:30 and 02:30" for slot 0 up to "22:30 and 00:30" for slot 11.
QString SlotText(int slot)
{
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
        result = check.Compare.CheckExtended(prefix, hours.getPEF(slot)->Mean(), check.Expected.Real(),
                                             RealTolerance) &&
                 result;
    }
    check.Expected.NextLine();
    return result;
}

} // namespace

bool CheckAverageHour(TCalculationCheck &check)
{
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
