/*
 * Turns a calculation of a record into the lines of text a check's expected-value file holds.
 * ExpectedLayout copies the record's interpretation settings, lets the table entry for the word
 * change them, calculates, and passes the score to the entry's writer function. The settings must
 * be changed before the calculation, as the writers only read finished results. Each writer
 * appends lines to a TLayout, and the order of lines and items is itself the format. WORKEXPOSURE
 * stands outside the table because it calculates once for each exposure.
 */
#include "expectedwriter.h"

#include "analysis/ucalcobjects.h"
#include "support/recordingsink.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

// A line with no items still gives its CR LF, so a short or empty list does not shift the lines
// after it. A layout with no lines gives empty content.
QByteArray TLayout::Bytes() const
{
    QByteArray bytes;
    for (const TLayoutLine &line : Lines)
        bytes += line.Items.join(line.Separator).toLatin1() + "\r\n";
    return bytes;
}

// Fixed notation with six decimals and a point whatever the locale: 480 becomes "480.000000". The
// value is narrowed to double because QString::number has no overload for long double.
QString RealText(long double value)
{
    return QString::number(static_cast<double>(value), 'f', 6);
}

// Minutes are nn because mm is the month. The text holds a space of its own between date and time,
// though it is added to a line as one item.
QString SixIntegerDateTime(double value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value);
}

QString ThreeIntegerTime(double value)
{
    return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
}

namespace {

using TScore = TCalculateTelvo2bScore;

QString IntegerText(int value)
{
    return QString::number(value);
}

QString YesNoText(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Whatever is neither yes nor no comes out as "Not Sure". That text contains a space, so a line of
// these items has to be joined with Tab to keep them apart.
QString TriStateText(T3S value)
{
    return value == tsYes  ? QStringLiteral("Yes")
           : value == tsNo ? QStringLiteral("No")
                           : QStringLiteral("Not Sure");
}

// Day, month, year, hour and minute as five items.
QStringList FiveIntegers(double value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    // Day first, without leading zeros, and with the seconds dropped: 4 March 2024 06:00 becomes
    // 4, 3, 2024, 6, 0.
    return {IntegerText(day), IntegerText(month), IntegerText(year), IntegerText(hour), IntegerText(minute)};
}

// Calls f for 0 to count - 1 and collects the results in that order. A count of 0 gives an empty
// list, which the callers then add as an empty line.
template <class T, class F> QStringList Each(int count, F f)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << f(i);
    return items;
}

// The caller owns the score. An incomplete calculation throws here, so that no layout is made from
// half-filled results; the messages in the local sink are dropped.
std::unique_ptr<TScore> Calculate(const TSpirometryRecordReadOnly &record,
                                  const TInterpretationReadOnly &settings)
{
    TRecordingSink sink;
    auto score = CalculateRecord(record, settings, sink);
    if (!score->DataValid())
        throw std::runtime_error("the calculation of a test record did not complete");
    return score;
}

// The shifts in the layouts' order, through the holder's properties.
template <class Holder> auto Shifts(const Holder &holder)
{
    using TCurve = std::remove_pointer_t<decltype(holder.Rest())>;
    // The element type is taken from Rest(), so one template serves the hour, from-waking and
    // day-of-period holders, and a Work() of a derived type converts to it. The pointers are not
    // owned and must not outlive the score.
    return std::vector<const TCurve *>{holder.Rest(), holder.Work(), holder.Day(), holder.Afternoon(),
                                       holder.Night()};
}

// The comparisons with rest, in the order of Shifts without its first entry. The vector's type is
// deduced from the elements, so all four properties must return the same type.
template <class Holder> auto WorkRestAreas(const Holder &holder)
{
    return std::vector{holder.WorkRestAreas(), holder.DayRestAreas(), holder.AfternoonRestAreas(),
                       holder.NightRestAreas()};
}

void MillerCorrect(TLayout &layout, const TScore &score)
{
    // The linear list is brought up to date before it is walked, here as in WorkPeriods.
    score.PseudoDays()->SyncLinearList();
    for (const TSpirometryItemReadOnly *item : score.PseudoDays()->Linearlist())
        if (item->ItemType() == oeInterpretedReading)
            layout.Add({RealText(item->AsInterpretedReading()->Reading())});
}

// Twenty lines of one frequency: the digits 0 to 9 in the ones place, then 0 to 9 in the tens
// place.
void NumberPreference(TLayout &layout, const TScore &score)
{
    for (const TNumberFrequency *digits :
         {score.NumberFrequencies()->Ones(), score.NumberFrequencies()->Tens()})
        for (int digit = 0; digit <= 9; ++digit)
            layout.Add({RealText(digits->getFrequency(digit))});
}

// Writes three lines for each of the five curves, fifteen in all: minimum, mode and maximum of the
// two work times, then the twelve means. TwoWeeksAverageHour shows the same shape, with "8 8 8"
// for the start and "16 16 16" for the end of work.
void AverageHour(TLayout &layout, const TScore &score)
{
    const TAveragePefByHourByShiftReadOnly &hours = *score.AverageHour();
    const TModeWorkTimesByShift &times = *hours.ModeWorkTimes();
    // Indexed by the same s as the curves below, so the entries must stay in the order of Shifts:
    // rest, work, day, afternoon, night.
    const std::vector<std::function<const TIntegerMaxMinModeTotalReadOnly *(int)>> modes = {
        [&](int i) { return times.getRest(i); }, [&](int i) { return times.getWork(i); },
        [&](int i) { return times.getDay(i); }, [&](int i) { return times.getAfternoon(i); },
        [&](int i) { return times.getNight(i); }};
    const auto curves = Shifts(hours);
    for (size_t s = 0; s < curves.size(); ++s) {
        for (int which = 0; which < 2; ++which) {
            const TIntegerMaxMinModeTotalReadOnly &t = *modes[s](which);
            layout.Add({IntegerText(t.Min()), IntegerText(t.Mode()), IntegerText(t.Max())});
        }
        layout.Add(Each<QString>(12, [&](int k) { return RealText(curves[s]->getPEF(k)->Mean()); }));
    }
}

void AverageHourAreas(TLayout &layout, const TScore &score)
{
    const TAveragePefByHourByShiftReadOnly &hours = *score.AverageHour();
    for (const TAveragePefByHourReadOnly *curve : Shifts(hours))
        layout.Add(Each<QString>(12, [&](int k) { return RealText(curve->getArea(k)); }));
    // These four lines have thirteen items, the total before the twelve areas, where the five
    // lines above have twelve.
    for (const TAreaDifferences *areas : WorkRestAreas(hours))
        layout.Add(QStringList{RealText(areas->TotalArea())} +
                   Each<QString>(12, [&](int k) { return RealText(areas->getArea(k)); }));
}

void AverageHourFromWaking(TLayout &layout, const TScore &score)
{
    for (const TAveragePefByHourFromWakingReadOnly *curve : Shifts(*score.AverageHourFromWake()))
        for (int k = 0; k < curve->Averages()->Count(); ++k) {
            const TExtendedMaxMinMeanTotalSDReadOnly &bin = *curve->Averages()->getByIndex(k);
            // The mean of a bin without readings is not asked for; a plain 0 is written and the
            // line is kept, so that later bins stay in step.
            layout.Add({bin.Count() == 0 ? QStringLiteral("0") : RealText(bin.Mean())});
        }
}

// The same nine lines as AverageHourAreas, but with as many items as the lists hold. A curve
// without areas leaves an empty line, and a comparison without areas still has its total.
void AverageHourFromWakingAreas(TLayout &layout, const TScore &score)
{
    const TAveragePefByHourFromWakingByShiftReadOnly &fromWaking = *score.AverageHourFromWake();
    for (const TAveragePefByHourFromWakingReadOnly *curve : Shifts(fromWaking))
        layout.Add(Each<QString>(static_cast<int>(curve->Areas().size()),
                                 [&](int i) { return RealText(curve->Areas().at(i)); }));
    for (const TAreaDifferences *areas : WorkRestAreas(fromWaking))
        layout.Add(QStringList{RealText(areas->TotalArea())} +
                   Each<QString>(areas->Count(), [&](int i) { return RealText(areas->getArea(i)); }));
}

// One line for each day of a period, shift after shift. Nothing marks where one shift ends, and a
// shift without days adds no line.
void AverageByDayOfPeriod(TLayout &layout, const TScore &score)
{
    for (const TAverageDayOfPeriodListReadOnly *days : Shifts(*score.AverageDayOfPeriod()))
        for (int d = 0; d < days->Count(); ++d) {
            const TAverageDayOfPeriodReadOnly &day = *days->getByIndex(d);
            layout.Add({IntegerText(day.NumDays()), RealText(day.Pef()->Mean()),
                        RealText(day.MeanDVP()->Mean()), RealText(day.MeanDVWR()->Mean())});
        }
}

// One line for each day, then twelve of minimum, mean and maximum: six groups as percent predicted
// come before the same six for the whole record.
void DiurnalVariation(TLayout &layout, const TScore &score)
{
    for (int d = 0; d < score.DayCount(); ++d)
        layout.Add({RealText(score.GetPefsDV(d).P), RealText(score.GetPefsDV(d).WR)});
    for (const TMeanExtendedByShiftReadOnly *dvs :
         {score.AverageShift()->DVsPredicted(), score.AverageShift()->DVsWholeRecord()})
        for (const TExtendedMaxMinMeanTotalSDReadOnly *values :
             {dvs->WholeRecord(), dvs->Rest(), dvs->Work(), dvs->Day(), dvs->Afternoon(), dvs->Night()})
            layout.Add({RealText(values->Min()), RealText(values->Mean()), RealText(values->Max())});
}

void Quality(TLayout &layout, const TScore &score)
{
    layout.Add({YesNoText(score.Quality()->Telvo2Quality())});
    // Both lists run on without a mark between them. Each text has a line to itself, so spaces
    // within it do no harm.
    for (const QString &text : score.Quality()->ThreeReadingDates() + score.Quality()->InvalidComplex())
        layout.Add({text});
}

// Writes one block for each complex, then four overall scores. A block has two dates, the
// variables, the differences with their coefficients, the totals and the score: 2 + 8 + 5 + 1 + 1
// = 17 lines for type 0, and 2 + 10 + 7 + 1 + 1 = 21 for the other type.
void Telvo2Score(TLayout &layout, const TScore &score)
{
    const TComplexListReadOnly &complexes = *score.Complexes();
    for (int c = 0; c < complexes.Count(); ++c) {
        const TOneComplex &complex = *complexes.getByIndex(c);
        layout.Add(
            {FormatDateTime(QStringLiteral("dd/mm/yyyy"), complex.getPeriod(0)->getPseudoDay(0)->StartDT())});
        layout.Add(
            {FormatDateTime(QStringLiteral("dd/mm/yyyy"), complex.getPeriod(2)->LastPseudoDay()->EndDT())});
        std::vector<long double> variables = {complex.a(), complex.b(), complex.c(), complex.d(),
                                              complex.e(), complex.f(), complex.g(), complex.h()};
        std::vector<long double> differences;
        // The casts are unchecked, so ComplexType must agree with the real class: 0 for
        // TOneRWRComplex, otherwise TOneWRWComplex.
        if (complex.ComplexType() == 0) {
            const auto &rwr = static_cast<const TOneRWRComplex &>(complex);
            differences = {rwr.amb(), rwr.cmd(), rwr.ame(), rwr.fmg(), rwr.hmd()};
        } else {
            const auto &wrw = static_cast<const TOneWRWComplex &>(complex);
            variables.push_back(wrw.i());
            variables.push_back(wrw.j());
            differences = {wrw.amb(), wrw.amc(), wrw.amd(), wrw.emf(), wrw.amg(), wrw.emh(), wrw.imj()};
        }
        for (long double v : variables)
            layout.Add({RealText(v)});
        // The position in differences is also the index passed to getCoeff, so reordering either
        // list above would pair a difference with the wrong coefficients.
        for (size_t n = 0; n < differences.size(); ++n)
            layout.Add(QStringList{RealText(differences[n])} + Each<QString>(4, [&](int j) {
                           return RealText(complex.getCoeff(j, static_cast<int32_t>(n)));
                       }));
        layout.Add(Each<QString>(4, [&](int t) { return RealText(complex.getTotal(t)); }));
        layout.Add({RealText(complex.Utilities2())});
    }
    for (float overall : {score.Utilities2(), score.Utilities2QualityComplexesOnly(),
                          score.Utilities2Max3Complex(), score.Utilities2Max3QualityComplex()})
        layout.Add({RealText(overall)});
}

void AvWorkRest(TLayout &layout, const TScore &score)
{
    // Work comes before rest here, the reverse of the order in Shifts.
    layout.Add({RealText(score.AverageShift()->WorkPef()->Mean())});
    layout.Add({RealText(score.AverageShift()->RestPef()->Mean())});
}

void WakingReading(TLayout &layout, const TScore &score)
{
    const TEventDataList &events = score.Interpreter()->DayInterpreter()->EventData();
    // The search starts after the index given, so -1 begins at the first event, and a negative
    // result ends the loop. Without a wake event no line is written.
    for (int i = events.NextWakeEvent(-1); i >= 0; i = events.NextWakeEvent(i)) {
        const TEventData &wake = *events.getByIndex(i);
        layout.Add({YesNoText(wake.WakingReadingExists), YesNoText(wake.WakingReadingCreated),
                    RealText(wake.WakingReading)});
    }
}

// Seven integers: five for the start date, then the sequence and the explanation type.
QStringList ExplanationItem(const TExplanationObject &explanation)
{
    return FiveIntegers(explanation.StartDate) +
           QStringList{IntegerText(explanation.Sequence), IntegerText(explanation.ExpType)};
}

void InterpretationMessage(TLayout &layout, const TScore &score)
{
    const TExplanationList &explanations = score.Interpreter()->DayInterpreter()->Explanations();
    for (int i = 0; i < explanations.Count(); ++i)
        layout.Add(ExplanationItem(*explanations.getByIndex(i)));
}

// Unlike InterpretationMessage, this keeps to a single sequence. Its number comes first, then ten
// integers for the start and end of each day in it, then its explanations.
void Interpretation(TLayout &layout, const TScore &score)
{
    const TExplanationList &explanations = score.Interpreter()->DayInterpreter()->Explanations();
    // Without explanations the sequence falls back to 0, which avoids reading the first entry of
    // an empty list; days with sequence 0 are then still written.
    const int sequence = explanations.Count() > 0 ? explanations.getByIndex(0)->Sequence : 0;
    layout.Add({IntegerText(sequence)});
    const TPseudoDayListReadOnly &days = *score.PseudoDays();
    for (int d = 0; d < days.Count(); ++d)
        if (days.getByIndex(d)->DaySequence() == sequence)
            layout.Add(FiveIntegers(days.getByIndex(d)->StartDT()) +
                       FiveIntegers(days.getByIndex(d)->EndDT()));
    for (int i = 0; i < explanations.Count(); ++i)
        if (explanations.getByIndex(i)->Sequence == sequence)
            layout.Add(ExplanationItem(*explanations.getByIndex(i)));
}

// The same index reads the averages and the pseudo days, so the two lists must run in step.
void TwoFiveTwo(TLayout &layout, const TScore &score)
{
    for (int d = 0; d < score.DayCount(); ++d) {
        const TExtendedMaxMinMeanTotalSDReadOnly &pef = *score.AverageDay()->getByIndex(d)->PEF();
        layout.Add({IntegerText(ShiftTypeToTestScriptCode(score.PseudoDays()->getByIndex(d)->Shift())),
                    RealText(pef.Min()), RealText(pef.Mean()), RealText(pef.Max())});
    }
}

// Pairs a start of work with the next end and writes both times on one line. A night shift from 18
// March 2024 22:00 gives 18 3 2024 22 0 19 3 2024 6 0.
void WorkPeriods(TLayout &layout, const TScore &score)
{
    score.PseudoDays()->SyncLinearList();
    const TSpirometryItemReferences &items = score.PseudoDays()->Linearlist();
    const TSpirometryItemReadOnly *start = nullptr;
    for (const TSpirometryItemReadOnly *item : items) {
        // A second start inside an open period is passed over, as is an end without a start. A
        // period still open when the list ends leaves no line.
        if (item->ItemType() == oeStartWork && !start)
            start = item;
        else if (item->ItemType() == oeEndWork && start) {
            layout.Add(FiveIntegers(start->DateTime()) + FiveIntegers(item->DateTime()));
            start = nullptr;
        }
    }
}

// With both exclusions switched on by the table entry, the count for a day shows how many readings
// are left in its average.
void DayExclude(TLayout &layout, const TScore &score)
{
    for (int d = 0; d < score.DayCount(); ++d)
        layout.Add({IntegerText(score.AverageDay()->getByIndex(d)->PEF()->Count())});
}

void ExtremeReadings(TLayout &layout, const TScore &score)
{
    const TXYAnalysisReadOnly &line = *score.XYAnalysis();
    layout.Add(
        {RealText(line.MeanY()), RealText(line.Lower95SDNormalY()), RealText(line.Upper95SDNormalY())});
    for (int i = 0; i < score.ExtremeValues()->Count(); ++i)
        layout.Add({SixIntegerDateTime(score.ExtremeValues()->getByIndex(i)->DateTime())});
}

// Eight lines of count items: mean, SEM, lower and upper limit for rest, then the same four for
// work. The objects that at refers to must outlive the call to it.
void ErrorBars(TLayout &layout, int count,
               const std::function<const TExtendedMaxMinMeanTotalSDReadOnly &(bool, int)> &at)
{
    for (const bool work : {false, true}) {
        layout.Add(Each<QString>(count, [&](int k) { return RealText(at(work, k).Mean()); }));
        layout.Add(Each<QString>(count, [&](int k) { return RealText(at(work, k).SEM()); }));
        layout.Add(Each<QString>(count, [&](int k) { return RealText(at(work, k).LowerSEM()); }));
        layout.Add(Each<QString>(count, [&](int k) { return RealText(at(work, k).UpperSEM()); }));
    }
}

void HourlyErrorBars(TLayout &layout, const TScore &score)
{
    const TAveragePefByHourByShiftReadOnly &hours = *score.AverageHour();
    // The return type has to be spelled out. Without it the lambda would return a copy, and the
    // reference handed on by std::function would not refer to the score's own object.
    ErrorBars(layout, 12, [&](bool work, int k) -> const TExtendedMaxMinMeanTotalSDReadOnly & {
        return work ? *hours.Work()->getPEF(k) : *hours.Rest()->getPEF(k);
    });
}

void HourlyFromWakingErrorBars(TLayout &layout, const TScore &score)
{
    const TAveragePefByHourFromWakingByShiftReadOnly &fromWaking = *score.AverageHourFromWake();
    // The number of slots is fixed at ten here, not taken from the lists as in
    // AverageHourFromWaking, so both lists need at least ten bins.
    ErrorBars(layout, 10, [&](bool work, int k) -> const TExtendedMaxMinMeanTotalSDReadOnly & {
        return work ? *fromWaking.Work()->Averages()->getByIndex(k)
                    : *fromWaking.Rest()->Averages()->getByIndex(k);
    });
}

void SleepingLengths(TLayout &layout, const TScore &score)
{
    for (int d = 0; d < score.DayCount(); ++d)
        layout.Add({ThreeIntegerTime(score.AverageDay()->getByIndex(d)->Sleeps().TotalTimeSlept())});
}

void WorkingLengths(TLayout &layout, const TScore &score)
{
    for (int d = 0; d < score.DayCount(); ++d)
        layout.Add({ThreeIntegerTime(score.AverageDay()->getByIndex(d)->WorkExposures().TotalTimeWorked())});
}

// The first item is the square root of the mean square within groups, the second its degrees of
// freedom. The maximum with 0 keeps a slightly negative value from giving NaN; a NaN mean square
// also becomes 0, because its comparison with 0 fails.
void AnovaLine(TLayout &layout, const TOneWayAnovaReadOnly &anova)
{
    layout.Add(
        {RealText(std::sqrt(std::max<long double>(0, anova.withinms()))), IntegerText(anova.withindf())});
}

const QChar Tab = QLatin1Char('\t');

void Timepoint(TLayout &layout, const TScore &score)
{
    const TAverageWorkPefByHourReadOnly &work = *score.AverageHour()->Work();
    AnovaLine(layout, *score.AverageHour()->RestOneWayAnova());
    layout.Add({RealText(work.TProb()), RealText(work.TStat()), RealText(work.Drop())});
    layout.Add(Each<QString>(12, [&](int k) { return TriStateText(work.getSignificantDrop(k)); }), Tab);
}

void TimepointFromWaking(TLayout &layout, const TScore &score)
{
    const TAverageWorkPefByHourFromWakingReadOnly &work = *score.AverageHourFromWake()->Work();
    AnovaLine(layout, *score.AverageHourFromWake()->RestOneWayAnova());
    layout.Add({RealText(work.TProb()), RealText(work.TStat()), RealText(work.Drop())});
    layout.Add(Each<QString>(static_cast<int>(work.SignificantDrops().size()),
                             [&](int i) { return TriStateText(work.SignificantDrops().at(i)); }),
               Tab);
}

// Both the analysis of rest and the work figures come from the averages without waking readings.
// There is no drop beside the statistic; instead the required drop for each slot has a line before
// the verdicts.
void TimepointV2(TLayout &layout, const TScore &score)
{
    const TAverageWorkPefByHourReadOnly &work = *score.AverageHourNoWakeReadings()->Work();
    AnovaLine(layout, *score.AverageHourNoWakeReadings()->RestOneWayAnova());
    layout.Add({RealText(work.TProbTimepointv2()), RealText(work.TStatTimepointv2())});
    layout.Add(Each<QString>(12, [&](int k) { return RealText(work.getRequiredDropsTimepointv2(k)); }), Tab);
    layout.Add(Each<QString>(12, [&](int k) { return TriStateText(work.getSignificantDropTimepointv2(k)); }),
               Tab);
}

// Reads the same from-waking averages as TimepointFromWaking; the waking reading is left out by
// taking the other analysis of rest and the v2 figures of work.
void TimepointV2FromWaking(TLayout &layout, const TScore &score)
{
    const TAverageWorkPefByHourFromWakingReadOnly &work = *score.AverageHourFromWake()->Work();
    AnovaLine(layout, *score.AverageHourFromWake()->RestOneWayAnovaExcludingWakingReading());
    layout.Add({RealText(work.TProbTimepointv2()), RealText(work.TStatTimepointv2())});
    layout.Add(Each<QString>(static_cast<int>(work.RequiredDropsTimepointv2().size()),
                             [&](int i) { return RealText(work.RequiredDropsTimepointv2().at(i)); }),
               Tab);
    layout.Add(Each<QString>(static_cast<int>(work.SignificantDropsTimepointv2().size()),
                             [&](int i) { return TriStateText(work.SignificantDropsTimepointv2().at(i)); }),
               Tab);
}

// What one check word needs: a change to the settings made before the calculation and a writer run
// after it.
struct TLayoutEntry
{
    // Changes the settings as the check does before it calculates.
    std::function<void(TInterpretation &)> Settings;
    std::function<void(TLayout &, const TScore &)> Write;
};

const std::map<QString, TLayoutEntry> &Layouts()
{
    const auto none = [](TInterpretation &) {};
    const auto day = [](TInterpretation &s) { s.setDay(true); };
    // Built on the first call and kept. The map stores copies of the two lambdas above, so it does
    // not depend on these locals. A word's settings must match those its check uses, or the
    // expected values describe another calculation.
    static const std::map<QString, TLayoutEntry> layouts = {
        {"MILLERCORRECT", {[](TInterpretation &s) { s.setLinear(tsYes); }, MillerCorrect}},
        {"NUMBERPREFERENCE", {none, NumberPreference}},
        {"AVERAGEHOUR", {none, AverageHour}},
        {"AVERAGEHOURAREAS", {none, AverageHourAreas}},
        {"AVERAGEHOURFROMWAKING", {none, AverageHourFromWaking}},
        {"AVERAGEHOURFROMWAKINGAREAS", {none, AverageHourFromWakingAreas}},
        {"AVERAGEBYDAYOFPERIOD", {none, AverageByDayOfPeriod}},
        {"DIURNALVARIATION", {none, DiurnalVariation}},
        {"QUALITY", {none, Quality}},
        {"TELVO2SCORE", {none, Telvo2Score}},
        {"AVWORKREST", {none, AvWorkRest}},
        {"WAKINGREADING", {day, WakingReading}},
        {"INTERPRETATIONMESSAGE", {day, InterpretationMessage}},
        {"INTERPRETATION", {day, Interpretation}},
        {"252", {[](TInterpretation &s) { s.setTFT(true); }, TwoFiveTwo}},
        {"DAYEXCLUDE",
         {[](TInterpretation &s) {
              s.setExcludeRanges(true);
              s.setExcludeReadings(true);
          },
          DayExclude}},
        {"EXTREMEREADINGS", {none, ExtremeReadings}},
        {"HOURLYERRORBARS", {none, HourlyErrorBars}},
        {"HOURLYFROMWAKINGERRORBARS", {none, HourlyFromWakingErrorBars}},
        {"SLEEPINGLENGTHS", {none, SleepingLengths}},
        {"WORKINGLENGTHS", {none, WorkingLengths}},
        {"TIMEPOINT", {none, Timepoint}},
        {"TIMEPOINTFROMWAKING", {none, TimepointFromWaking}},
        {"TIMEPOINTV2", {none, TimepointV2}},
        {"TIMEPOINTV2FROMWAKING", {none, TimepointV2FromWaking}},
    };
    return layouts;
}

} // namespace

// Works on its own copy of the settings, so the record's interpretation stays as it was and one
// word's changes do not reach the next. A word that is neither WORKEXPOSURE nor in the table
// throws std::out_of_range.
TLayout ExpectedLayout(const QString &word, const TSpirometryRecordReadOnly &record)
{
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record.Demographic()->SolarInterpretation());
    TLayout layout;
    if (word == QLatin1String("WORKEXPOSURE")) {
        // Each exposure alone, in the order of the list.
        TWorkExposureList &exposures = *settings.Editable()->WorkExposures();
        for (int i = 0; i < exposures.Count(); ++i) {
            // Sets the flag of every exposure on each pass, so nothing is left from the pass
            // before: with two exposures the first pass includes only 0, the second only 1. The
            // periods of all passes follow one another in the same layout.
            for (int j = 0; j < exposures.Count(); ++j)
                exposures.getWorkExposure(j)->setIncluded(i == j);
            WorkPeriods(layout, *Calculate(record, *settings.Locked()));
        }
        return layout;
    }
    const TLayoutEntry &entry = Layouts().at(word);
    entry.Settings(*settings.Editable());
    // The score is a temporary that lives until the writer returns, so a writer may hold
    // references into it but must put only text in the layout.
    entry.Write(layout, *Calculate(record, *settings.Locked()));
    return layout;
}
