// The checks of the timepoint analyses, by clock hour and from waking, versions 1 and 2.
#include "analysis/ucalcobjects.h"
#include "foundation/fileio.h"
#include "selfcheck/utestscript_checks.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Tab delimiters for the token lines of a timepoint check. Blank, CR and LF come back on every path,
// an error included: a check that ended with an error must not leave the Yes/No words of later lines
// of the run to be read with tabs.
class TTabDelimiters
{
public:
    TTabDelimiters() { ReadDelimiters = QStringLiteral("\t\r\n"); }
    ~TTabDelimiters() { SetDefaultReadDelimiters(); }
    TTabDelimiters(const TTabDelimiters &) = delete;
    TTabDelimiters &operator=(const TTabDelimiters &) = delete;
};

// The first line of every timepoint check: the pooled standard deviation and the degrees of freedom
// within the groups of the rest analysis of variance.
bool CheckAnovaLine(TCalculationCheck &check, const TOneWayAnovaReadOnly &anova)
{
    // A mean square made slightly negative by rounding is 0.
    bool result = CompareReal(
        check, QStringLiteral("Error: incorrect estimated pooled standard deviation for One Way Anova. "),
        std::sqrt(std::max<long double>(0, anova.withinms())));
    result =
        CompareInteger(check, QStringLiteral("Error: incorrect dof for one way anova. "), anova.withindf()) &&
        result;
    check.Expected.NextLine();
    return result;
}

// The probability and the statistic of the drop test on one line (and the required drop, for version 1).
bool CheckDropTestLine(TCalculationCheck &check, long double probability, long double statistic,
                       const QString &calculations, const long double *drop)
{
    bool result = CompareReal(check,
                              QStringLiteral("Error: incorrect T Distribution Probability in ") +
                                  calculations + QStringLiteral(" calculations. "),
                              probability);
    result = CompareReal(check,
                         QStringLiteral("Error: incorrect T Distribution Statistic in ") + calculations +
                             QStringLiteral(" calculations. "),
                         statistic) &&
             result;
    if (drop)
        result = CompareReal(check,
                             QStringLiteral("Error: incorrect required drop in ") + calculations +
                                 QStringLiteral(" calculations. "),
                             *drop) &&
                 result;
    check.Expected.NextLine();
    return result;
}

QString SignificantDropPrefix(int point, const QString &calculations)
{
    return QStringLiteral("Error: incorrect significant drop  at point %1 in ").arg(point) + calculations +
           QStringLiteral(" calculations. ");
}

// Twelve tri-state tokens on one line, one per clock slot.
bool CheckTwelveDrops(TCalculationCheck &check, const std::function<T3S(int)> &found)
{
    bool result = true;
    for (int point = 0; point < 12; ++point)
        result = check.Compare.CheckT3S(SignificantDropPrefix(point, QStringLiteral("timepoint")),
                                        found(point), check.Expected.TriState()) &&
                 result;
    check.Expected.NextLine();
    return result;
}

// Tokens to the end of the line, one per calculated item: compareNext reads token i and compares it.
// More tokens than items, or fewer, fail with the count.
bool CheckTokensToLineEnd(TCalculationCheck &check, int count, const QString &values,
                          const QString &calculations, const std::function<bool(int)> &compareNext)
{
    const TItemsRead read = CompareToLineEnd(check, count, compareNext);
    bool result = read.Agreed;
    if (read.More || read.Read < count) {
        check.Compare.Send(
            (read.More ? QStringLiteral("There are less ") : QStringLiteral("There are more ")) + values +
            QStringLiteral(" calculated than the correct number in the ") + calculations +
            QStringLiteral(" calculations. Number calculated: %1").arg(count));
        result = false;
    }
    check.Expected.NextLine();
    return result;
}

// The significant drops from waking, one tri-state token each, to the end of the line.
bool CheckDropTokensToLineEnd(TCalculationCheck &check, const QList<T3S> &drops, const QString &calculations)
{
    return CheckTokensToLineEnd(check, static_cast<int>(drops.size()), QStringLiteral("drop comparisons"),
                                calculations, [&](int i) {
                                    return check.Compare.CheckT3S(SignificantDropPrefix(i, calculations),
                                                                  drops.at(i), check.Expected.TriState());
                                });
}

} // namespace

bool CheckTimepoint(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourByShiftReadOnly &hours = *check.Score().AverageHour();
    const TAverageWorkPefByHourReadOnly &work = *hours.Work();
    bool result = CheckAnovaLine(check, *hours.RestOneWayAnova());
    const long double drop = work.Drop();
    result =
        CheckDropTestLine(check, work.TProb(), work.TStat(), QStringLiteral("timepoint"), &drop) && result;
    const TTabDelimiters tabs;
    return CheckTwelveDrops(check, [&work](int point) { return work.getSignificantDrop(point); }) && result;
}

bool CheckTimepointFromWaking(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourFromWakingByShiftReadOnly &fromWaking = *check.Score().AverageHourFromWake();
    const TAverageWorkPefByHourFromWakingReadOnly &work = *fromWaking.Work();
    const QString calculations = QStringLiteral("timepoint from waking");
    bool result = CheckAnovaLine(check, *fromWaking.RestOneWayAnova());
    const long double drop = work.Drop();
    result = CheckDropTestLine(check, work.TProb(), work.TStat(), calculations, &drop) && result;
    const TTabDelimiters tabs;
    return CheckDropTokensToLineEnd(check, work.SignificantDrops(), calculations) && result;
}

bool CheckTimepointV2(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourByShiftReadOnly &hours = *check.Score().AverageHourNoWakeReadings();
    const TAverageWorkPefByHourReadOnly &work = *hours.Work();
    bool result = CheckAnovaLine(check, *hours.RestOneWayAnova());
    result = CheckDropTestLine(check, work.TProbTimepointv2(), work.TStatTimepointv2(),
                               QStringLiteral("timepoint"), nullptr) &&
             result;
    const TTabDelimiters tabs;
    for (int point = 0; point < 12; ++point)
        result =
            check.Compare.CheckExtended(
                QStringLiteral("Error: incorrect required drop to be significant at point %1 in timepoint "
                               "version 2 calculations. ")
                    .arg(point),
                work.getRequiredDropsTimepointv2(point), check.Expected.RealToken(), RealTolerance) &&
            result;
    check.Expected.NextLine();
    return CheckTwelveDrops(check,
                            [&work](int point) { return work.getSignificantDropTimepointv2(point); }) &&
           result;
}

bool CheckTimepointV2FromWaking(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TAveragePefByHourFromWakingByShiftReadOnly &fromWaking = *check.Score().AverageHourFromWake();
    const TAverageWorkPefByHourFromWakingReadOnly &work = *fromWaking.Work();
    const QString calculations = QStringLiteral("timepoint version 2 from waking");
    bool result = CheckAnovaLine(check, *fromWaking.RestOneWayAnovaExcludingWakingReading());
    result = CheckDropTestLine(check, work.TProbTimepointv2(), work.TStatTimepointv2(),
                               QStringLiteral("timepoint from waking"), nullptr) &&
             result;
    const TTabDelimiters tabs;
    const QList<long double> &required = work.RequiredDropsTimepointv2();
    result =
        CheckTokensToLineEnd(check, static_cast<int>(required.size()), QStringLiteral("required drop values"),
                             calculations,
                             [&](int i) {
                                 return check.Compare.CheckExtended(
                                     QStringLiteral("Error: incorrect required drop to be significant at "
                                                    "point %1 in ")
                                             .arg(i) +
                                         calculations + QStringLiteral(" calculations. "),
                                     required.at(i), check.Expected.RealToken(), RealTolerance);
                             }) &&
        result;
    return CheckDropTokensToLineEnd(check, work.SignificantDropsTimepointv2(), calculations) && result;
}
