/*
 * Judges whether a calculated record is good enough for each kind of analysis and words the
 * reasons. CheckQuality runs the rules in a fixed order over the score's days, periods and
 * complexes, collecting failures in lists and reasons in a string. It then grades each shift for
 * the ABC score and the timepoint analysis. The period and complex rules also write their verdicts
 * back onto the calculation's own objects. The getters raise until a check has run to its end.
 */
#include "analysis/ucalcobjects_quality.h"

#include "analysis/ucalcobjects.h"
#include "foundation/dates.h"
#include "foundation/sysutils.h"

#include <cstdlib>
#include <initializer_list>

namespace {

QString DateRange(TDateTime start, TDateTime end)
{
    return DateToDMY(start) + QStringLiteral(" - ") + DateToDMY(end);
}

// Appends a reason to the 2b quality statement, joined to the one before by " and".
void AddReason(QString &reasons, const QString &reason)
{
    // Each reason brings its own leading space, so " and" can be added without one after it.
    if (!reasons.isEmpty())
        reasons += QStringLiteral(" and");
    reasons += reason;
}

// Whether the digits make up more than 95% of the readings counted. The shares are single-precision
// fractions whose sum can round to either side of 0.95 when exactly 95% of the readings have the
// digits, so the counts are taken back from them and compared whole.
bool MoreThan95Percent(const TNumberFrequency &frequencies, std::initializer_list<int32_t> digits)
{
    int64_t count = 0;
    // Every share is turned back into a whole count before adding, so the rounding error of one
    // digit cannot build up with that of another.
    for (int32_t digit : digits)
        count += Round(static_cast<long double>(frequencies.getFrequency(digit)) * frequencies.Count());
    // Compares count / total with 19 / 20 without dividing. Of 60 readings, 57 give 1140 against
    // 1140 and fail, while 58 give 1160 and pass. With no readings it is 0 against 0, so the
    // answer is false.
    return count * 20 > static_cast<int64_t>(frequencies.Count()) * 19;
}

} // namespace

// ---- Timepoint grade ----

void TTimepointQuality::Grade(const TAverageWorkPefByHourReadOnly &hours,
                              const TIntegerMaxMinModeTotalReadOnly &restWaking,
                              const TIntegerMaxMinModeTotalReadOnly &shiftWaking)
{
    // Both conditions are tested before deciding, so the statement can name both. With 3
    // comparisons and waking modes of 6 and 9 it ends "due to number of readings and waking time
    // differences."
    QStringList reasons;
    if (hours.NumDropComparisons() < 4)
        reasons << QStringLiteral("number of readings");
    if (std::abs(restWaking.Mode() - shiftWaking.Mode()) > 2)
        reasons << QStringLiteral("waking time differences");
    FQuality = reasons.isEmpty();
    if (!FQuality) {
        const QString joined = reasons.join(QStringLiteral(" and "));
        FStatement = QStringLiteral("Timepoint analysis not available due to ") + joined + QLatin1Char('.');
        FQualityStatement =
            QStringLiteral("The data is of suboptimal quality for timepoint analysis due to ") + joined +
            QLatin1Char('.');
        // The timepoint result is not consulted for data that failed, so no positive or negative
        // verdict is worded for it.
        return;
    }
    // The number of drops is shown with a positive or unsure result only; a negative one stands
    // alone.
    const QString drops = QStringLiteral(" (%1)").arg(hours.NumDrops());
    switch (hours.TimepointPositive()) {
    case tsYes:
        FStatement = QStringLiteral("Positive") + drops;
        break;
    case tsNo:
        FStatement = QStringLiteral("Negative");
        break;
    case tsNotSure:
        FStatement = QStringLiteral("Not Sure") + drops;
        break;
    }
    FQualityStatement = QStringLiteral("The data is of optimal quality for timepoint analysis");
}

// ---- ABC grade ----

void TABCQuality::Grade(int32_t shiftDays, int32_t restDays, long double readingsPerDay)
{
    // The rows go from the most days to the fewest, and the fewer the days, the more readings each
    // must have. The limits lie half a reading below the number in the text, so an average of 4.5
    // passes as 5.
    static const struct
    {
        int32_t shiftDays, restDays;
        long double readingsPerDay;
        const char *reason;
    } rows[] = {{15, 8, 4.5L, "there are less than 5 readings per day"},
                {15, 5, 6.5L, "there are less than 7 readings per day"},
                {8, 3, 7.5L, "there are less than 8 readings per day"}};
    // Stays in place only when no row fits, that is, when the record is too short for even the
    // last one.
    QString reason = QStringLiteral("there are less than 3 rest days or less than 8 day shift days.");
    FQuality = false;
    for (const auto &row : rows)
        if (shiftDays >= row.shiftDays && restDays >= row.restDays) {
            // The first row whose day counts are met decides. With 20 shift days, 6 rest days and
            // 6 readings per day, the second row applies, 6 is below 6.5, and the grade fails for
            // less than 7 readings. Later rows ask for more readings, so trying them after a
            // failure could not turn it into a pass.
            FQuality = readingsPerDay >= row.readingsPerDay;
            reason = QString::fromLatin1(row.reason);
            break;
        }
    FQualityStatement =
        FQuality ? QStringLiteral("The data is of optimal quality for the ABC score")
                 : QStringLiteral("The record is of suboptimal quality for the ABC score because ") + reason;
}

// ---- Quality of a calculation ----

void TTelvoQuality::RequireCalculated() const
{
    // Called first by each public getter, so a result from an unfinished check cannot be read.
    if (!FQualityCalculated)
        throw EQualityNotCalculated(
            QStringLiteral("Requesting quality information before calling CheckQuality"));
}

void TTelvoQuality::CheckQuality(const TCalculateTelvo2bScore &score)
{
    // A check that fails part way leaves nothing that looks like a result.
    FQualityCalculated = false;
    FData = &score;
    // The rules append to these lists and only ever set the rounding flags to true, so without
    // this reset a second check would mix in the results of the first.
    FThreeReadingIndices.clear();
    FThreeReadingStrings.clear();
    FInvalidPeriodStrings.clear();
    FInvalidComplexStrings.clear();
    FTelvo2QualityStatement.clear();
    FNumPrefStatement.clear();
    FRounding50 = false;
    FRounding25 = false;

    CheckSlope();
    QString reasons;
    FTelvo2Quality = ReadingsPerDayRule(reasons);
    // Must run before ComplexRule, which reads the quality set on each period here.
    PeriodRule();
    // ComplexRule stands on the left so that it runs even when the readings rule has failed. The
    // other way round, && would skip it, and the complexes would get no quality and the statement
    // would lack its reason.
    FTelvo2Quality = ComplexRule(reasons) && FTelvo2Quality;
    CheckDigitPreference();
    FTelvo2QualityStatement =
        FTelvo2Quality
            ? QStringLiteral("The data is of optimal quality for Telvo2 analysis.")
            : QStringLiteral("The data is of suboptimal quality for Telvo 2 analysis because") + reasons +
                  QStringLiteral(
                      ". This reduces the sensitivity and specificty to 64% and 83% respectively.");
    const TDFReadingType type = score.PseudoDays()->ReadingType();
    const QString slope = FormatReadingValue(type, FSlope);
    // The slope is tested as formatted, so a tiny one that would be shown as zero gives an empty
    // statement instead of a slope of 0 per day.
    FSlopeStatement = slope.toDouble() != 0
                          ? QStringLiteral("The record is sloping at ") + slope + QLatin1Char(' ') +
                                ReadingTypeInfo(type).Units + QStringLiteral(" per day.")
                          : QString();
    if (FRounding50)
        FNumPrefStatement =
            QStringLiteral("Telvo thinks that this record has been rounded to the nearest 50.");
    else if (FRounding25)
        FNumPrefStatement =
            QStringLiteral("Telvo thinks that this record has been rounded to the nearest 25.");
    GradeShifts();
    FQualityCalculated = true;
}

void TTelvoQuality::CheckSlope()
{
    FSlope = 0;
    const TXYAnalysisReadOnly &line = *FData->XYAnalysis();
    // A line needs at least two points; with fewer the slope stays 0 and no slope statement
    // appears.
    if (line.Count() > 1) {
        long double intercept;
        line.getLinearRegression(FSlope, intercept);
    }
}

bool TTelvoQuality::ReadingsPerDayRule(QString &reasons)
{
    const TAverageEverythingByDayList &days = *FData->AverageDay();
    const TPseudoDayListReadOnly &pseudoDays = *FData->PseudoDays();
    // The same index is used for the day entries and the pseudo-days, so the two lists must run in
    // step.
    for (int32_t d = 0; d < days.Count(); ++d)
        if (days.getByIndex(d)->PEF()->Count() < 4) {
            FThreeReadingIndices.append(d);
            const TPseudoDayReadOnly &day = *pseudoDays.getPseudoDayReadOnly(d);
            FThreeReadingStrings.append(DateRange(day.StartDT(), day.EndDT()));
        }
    // An empty record fails here without adding a reason of its own.
    if (days.Count() == 0)
        return false;
    // At most a quarter of the days may have fewer than 4 readings.
    if (static_cast<int64_t>(FThreeReadingIndices.size()) * 4 <= days.Count())
        return true;
    // Of 20 days, 5 short ones give 5 * 4 = 20 and still pass, while 6 give 24 and reach this
    // point.
    AddReason(
        reasons,
        QStringLiteral(" there are not at least 4 readings per (interpreted) day on at least 75% of days"));
    return false;
}

void TTelvoQuality::PeriodRule()
{
    const TPeriodListReadOnly &periods = *FData->Periods();
    const TPseudoDayListReadOnly &days = *FData->PseudoDays();
    for (int32_t i = 0; i < periods.Count(); ++i) {
        TOnePeriod &period = *periods.getByIndex(i);
        // Only work periods have a minimum length, 3 days. Rest periods and those of unknown state
        // are adequate at any length.
        const bool adequate = period.Working() != tsYes || period.Length() > 2;
        period.setQuality(adequate);
        if (!adequate)
            FInvalidPeriodStrings.append(DateRange(days.getPseudoDayReadOnly(period.FirstDay())->StartDT(),
                                                   days.getPseudoDayReadOnly(period.LastDay())->EndDT()));
    }
}

bool TTelvoQuality::ComplexRule(QString &reasons)
{
    const TComplexListReadOnly &complexes = *FData->Complexes();
    const TPseudoDayListReadOnly &days = *FData->PseudoDays();
    // run counts the adequate complexes in the current unbroken chain, and best keeps the longest
    // chain seen, so a later gap does not undo an earlier success.
    int32_t run = 0;
    int32_t best = 0;
    for (int32_t i = 0; i < complexes.Count(); ++i) {
        TOneComplex &complex = *complexes.getByIndex(i);
        // A complex is only as good as its three periods, so one short work period fails each
        // complex that contains it.
        const bool adequate = complex.getPeriod(0)->Quality() && complex.getPeriod(1)->Quality() &&
                              complex.getPeriod(2)->Quality();
        complex.setQuality(adequate);
        if (adequate) {
            const bool followsOn = i > 0 && FollowsOn(*complexes.getByIndex(i - 1), complex);
            // An adequate complex that does not follow on from the one before starts a new chain
            // at 1. If all follow on and only the third of six is inadequate, run goes 1, 2, 0, 1,
            // 2, 3 and the rule passes.
            run = followsOn ? run + 1 : 1;
            best = std::max(best, run);
        } else {
            run = 0;
            FInvalidComplexStrings.append(
                DateRange(days.getPseudoDayReadOnly(complex.getPeriod(0)->FirstDay())->StartDT(),
                          days.getPseudoDayReadOnly(complex.getPeriod(2)->LastDay())->EndDT()));
        }
    }
    if (best >= 3)
        return true;
    AddReason(
        reasons,
        QStringLiteral(" there are less than 3 consecutive complexes with work periods 3 days long or more"));
    return false;
}

// Multiples of 50 end in 00 or 50, and multiples of 25 also in 25 or 75. The ones digit must
// therefore be 0 or 5 for either, and the tens digit tells them apart.
void TTelvoQuality::CheckDigitPreference()
{
    const TNumberFrequency &ones = *FData->NumberFrequencies()->Ones();
    const TNumberFrequency &tens = *FData->NumberFrequencies()->Tens();
    if (!MoreThan95Percent(ones, {0, 5}))
        return;
    // The 50 test comes first because its tens digits are among those of the 25 test, which would
    // otherwise claim such records too. At most one of the flags is set.
    if (MoreThan95Percent(tens, {0, 5}))
        FRounding50 = true;
    else if (MoreThan95Percent(tens, {0, 2, 5, 7}))
        FRounding25 = true;
}

void TTelvoQuality::GradeShifts()
{
    const TPeriodLengthsByShift &lengths = *FData->AverageShift()->PeriodLengths();
    // Rest days and readings per day are common to all four grades; only the number of shift days
    // differs.
    const int32_t restDays = lengths.Rest()->Total();
    const long double readingsPerDay = FData->AverageDay()->Readings()->Mean();
    FABCDay.Grade(lengths.Day()->Total(), restDays, readingsPerDay);
    FABCAfternoon.Grade(lengths.Afternoon()->Total(), restDays, readingsPerDay);
    FABCNight.Grade(lengths.Night()->Total(), restDays, readingsPerDay);
    FABCWork.Grade(lengths.Work()->Total(), restDays, readingsPerDay);

    const TAveragePefByHourByShiftReadOnly &hours = *FData->AverageHour();
    const TModeWakingTimesByShift &waking = *hours.ModeWakingTimes();
    // Each shift's usual waking time is compared with this same one for rest days.
    const TIntegerMaxMinModeTotalReadOnly &restWaking = *waking.getRest(0);
    FTimepointDay.Grade(*hours.Day(), restWaking, *waking.getDay(0));
    FTimepointAfternoon.Grade(*hours.Afternoon(), restWaking, *waking.getAfternoon(0));
    FTimepointNight.Grade(*hours.Night(), restWaking, *waking.getNight(0));
    FTimepointWork.Grade(*hours.Work(), restWaking, *waking.getWork(0));
}

bool TTelvoQuality::Telvo2Quality() const
{
    RequireCalculated();
    return FTelvo2Quality;
}

// The grade is a member of this object, so the pointer lasts as long as the object does, and a
// later CheckQuality changes what it points to.
const TABCQuality *TTelvoQuality::ABCDay() const
{
    RequireCalculated();
    return &FABCDay;
}

const TABCQuality *TTelvoQuality::ABCAfternoon() const
{
    RequireCalculated();
    return &FABCAfternoon;
}

const TABCQuality *TTelvoQuality::ABCNight() const
{
    RequireCalculated();
    return &FABCNight;
}

const TABCQuality *TTelvoQuality::ABCWork() const
{
    RequireCalculated();
    return &FABCWork;
}

const TTimepointQuality *TTelvoQuality::TimepointDay() const
{
    RequireCalculated();
    return &FTimepointDay;
}

const TTimepointQuality *TTelvoQuality::TimepointAfternoon() const
{
    RequireCalculated();
    return &FTimepointAfternoon;
}

const TTimepointQuality *TTelvoQuality::TimepointNight() const
{
    RequireCalculated();
    return &FTimepointNight;
}

const TTimepointQuality *TTelvoQuality::TimepointWork() const
{
    RequireCalculated();
    return &FTimepointWork;
}

bool TTelvoQuality::Rounding50() const
{
    RequireCalculated();
    return FRounding50;
}

bool TTelvoQuality::Rounding25() const
{
    RequireCalculated();
    return FRounding25;
}

// The list is returned by reference and is emptied at the start of the next check, so copy it to
// keep it longer.
const QList<int32_t> &TTelvoQuality::ThreeReadingIndices() const
{
    RequireCalculated();
    return FThreeReadingIndices;
}

// Runs parallel to ThreeReadingIndices: entry i gives the date range of the day at index i there.
const QStringList &TTelvoQuality::ThreeReadingDates() const
{
    RequireCalculated();
    return FThreeReadingStrings;
}

const QStringList &TTelvoQuality::InvalidPeriod() const
{
    RequireCalculated();
    return FInvalidPeriodStrings;
}

// Each range runs from the start of the complex's first period to the end of its third.
const QStringList &TTelvoQuality::InvalidComplex() const
{
    RequireCalculated();
    return FInvalidComplexStrings;
}

const QString &TTelvoQuality::Telvo2QualityStatement() const
{
    RequireCalculated();
    return FTelvo2QualityStatement;
}

// Empty when the slope is shown as zero, including when there were too few points for a line.
const QString &TTelvoQuality::SlopeStatement() const
{
    RequireCalculated();
    return FSlopeStatement;
}

// Empty when neither kind of rounding was found.
const QString &TTelvoQuality::NumPrefStatement() const
{
    RequireCalculated();
    return FNumPrefStatement;
}
