/*
 * Collects readings outside two limits, and finds stretches of days with low means. For the
 * second, Analyse averages each run of four days, lets the simplifier reduce that line to its
 * troughs, and FindPatterns widens each trough to the days around it that stay low. The results
 * are day indexes, which Description turns into dates through the pseudo-days. Both classes keep
 * pointers to data they do not own, so that data must outlive them.
 */
#include "analysis/ucalcobjects_outliers.h"

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpobjects_times.h"
#include "foundation/dates.h"
#include "foundation/strings_text.h"
#include "record/uobjects_timelineitems.h"

#include <vector>

// ---- Outlying readings ----

const TSpirometryInterpretedReadingReadOnly *TTelvoExtremeReadings::getByIndex(int32_t i) const
{
    if (i < 0 || i >= Count())
        throw ERangeError(QStringLiteral("TTelvoExtremeReadings item %1 is not available").arg(i));
    return FReadings[static_cast<size_t>(i)]->AsInterpretedReading();
}

void TTelvoExtremeReadings::CheckReading(const TSpirometryInterpretedReadingReadOnly &reading)
{
    CheckReading(reading.Reading(), reading);
}

// The limits must be set before readings are checked: both start at 0, which would list every
// positive reading, and changing them later does not revise the list.
void TTelvoExtremeReadings::CheckReading(float value, const TSpirometryInterpretedReadingReadOnly &reading)
{
    if (value < FLowerReadingLimit || value > FUpperReadingLimit)
        FReadings.push_back(&reading);
}

int32_t TTelvoExtremeReadings::NextReading(TDateTime time) const
{
    if (FReadings.empty())
        return -1;
    // Whole milliseconds are compared, and strictly: with readings listed at 8:00 and 14:00, a
    // time of 8:00 gives index 1 and 14:00 wraps round to 0.
    const int64_t after = DateTimeToMs(time);
    for (int32_t i = 0; i < Count(); ++i)
        if (DateTimeToMs(FReadings[static_cast<size_t>(i)]->DateTime()) > after)
            return i;
    return 0;
}

void TTelvoExtremeReadings::StatusBreakdown(int32_t &unchecked, int32_t &bad, int32_t &created, int32_t &good,
                                            int32_t &suspect) const
{
    unchecked = bad = created = good = suspect = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TSpirometryReadingReadOnly *source = getByIndex(i)->SolarReading();
        if (!source) {
            ++created;
            continue;
        }
        switch (source->Status()) {
        case rcsUnassigned:
            ++unchecked;
            break;
        case rcsOK:
            ++good;
            break;
        case rcsSuspect:
            ++suspect;
            break;
        case rcsNotOK:
            ++bad;
            break;
        }
    }
}

QString TTelvoExtremeReadings::ConciseStatement() const
{
    int32_t unchecked, bad, created, good, suspect;
    StatusBreakdown(unchecked, bad, created, good, suspect);
    // One unchecked, bad or suspect reading breaks this equality. An empty list meets it as 0 = 0
    // and gives an empty text too.
    if (Count() == good + created)
        return QString();
    const QStringList labels{QStringLiteral("checked and bad quality"),
                             QStringLiteral("checked and suspect")};
    // The text for a single reading carries its own opening words, so only the plural needs this
    // one.
    const QString head = Count() > 1 ? QStringLiteral("There are ") : QString();
    return head +
           CountStatement(Count(), {bad, suspect}, labels, labels, {}, QStringLiteral("outlying readings"),
                          QStringLiteral("There is one outlying reading"),
                          QStringLiteral("There are no outlying readings")) +
           QLatin1Char('.');
}

// ---- Suspect patterns ----

void TTelvoSuspectPatternAnalysis::Analyse(const TCalculateTelvo2bScore &score)
{
    FData = &score;
    const TAverageEverythingByDayList &days = *score.AverageDay();
    // The tolerance grows with the spread of the day means, so ordinary variation does not count
    // as a dip. If it comes to 0, the simplifier keeps nothing and no pattern is found.
    float tolerance = static_cast<float>(cNormal95 * days.Means()->SD());
    if (score.OstikWR() > 0)
        tolerance += score.OstikWR();
    FSimplifier.setTolerance(tolerance);

    constexpr int32_t window = 4;
    TJarnFloatPointList &line = *FMeanDaysLine.Editable();
    line.Clear();
    // Six days give windows starting at days 0, 1 and 2; fewer than four days give none.
    for (int32_t first = 0; first + window <= days.Count(); ++first) {
        long double sum = 0;
        int32_t withReadings = 0;
        for (int32_t d = first; d < first + window; ++d) {
            const TExtendedMaxMinMeanTotalSDReadOnly &pef = *days.getByIndex(d)->PEF();
            if (pef.Count() > 0) {
                sum += pef.Mean();
                ++withReadings;
            }
        }
        // One day without readings drops the window, so the division by the full window size is
        // always a true mean of four days.
        if (withReadings == window && sum != 0) {
            auto point = std::make_unique<TJarnFloatPointContainer>(first, sum / window);
            line.Add(point);
        }
    }
    FSimplifier.SmoothLine(*FMeanDaysLine.Locked());
    FindPatterns(window);
}

void TTelvoSuspectPatternAnalysis::FindPatterns(int32_t window)
{
    fstartindexes.clear();
    fmiddleindexes.clear();
    fendindexes.clear();
    const TAverageEverythingByDayList &days = *FData->AverageDay();
    const int32_t last = days.Count() - 1;
    const long double lowerBound = FData->XYAnalysis()->Lower95SEMNormalY();
    std::vector<bool> above(static_cast<size_t>(days.Count()));
    for (int32_t j = 0; j <= last; ++j) {
        const TExtendedMaxMinMeanTotalSDReadOnly &pef = *days.getByIndex(j)->PEF();
        // A day without readings counts as 0, so with a bound of 0 or more it is not above it and
        // cannot end a dip.
        above[static_cast<size_t>(j)] = (pef.Count() > 0 ? pef.Mean() : 0) > lowerBound;
    }
    // For every day, the nearest pair of days above the bound that ends at or before it (by the
    // later day of the pair) and that starts at or after it (by the earlier day): each trough then
    // finds its bounds at once, so that many troughs over a long record stay linear.
    const auto pairAt = [&](int32_t j) {
        // This reads day j + 1, so j must stay below last; both loops that call it keep to that.
        return above[static_cast<size_t>(j)] && above[static_cast<size_t>(j + 1)];
    };
    // Here -1 means that no such pair exists, and the dip then runs to that end of the record.
    std::vector<int32_t> pairBelow(static_cast<size_t>(days.Count()), -1);
    std::vector<int32_t> pairAbove(static_cast<size_t>(days.Count()), -1);
    for (int32_t j = 1; j <= last; ++j)
        pairBelow[static_cast<size_t>(j)] = pairAt(j - 1) ? j : pairBelow[static_cast<size_t>(j - 1)];
    for (int32_t j = last - 1; j >= 0; --j)
        pairAbove[static_cast<size_t>(j)] = pairAt(j) ? j : pairAbove[static_cast<size_t>(j + 1)];

    const long double mean = FData->XYAnalysis()->MeanY();
    const TJarnFloatPointListReadOnly &troughs = *SimplifiedLine();
    for (int i = 0; i < troughs.Count(); ++i) {
        const TJarnFloatPointReadOnly &trough = *troughs.getPointReadOnly(i);
        if (trough.Y() > mean)
            continue;
        // The trough's x is the first day of its window, so half a window is added: x = 2 covers
        // days 2 to 5 and gives middle 4.
        const int32_t middle = static_cast<int32_t>(Round(trough.X() + window / 2.0L));
        if (middle < 0 || middle > last)
            continue;
        // If days 0, 1, 6 and 7 of eight are above the bound, middle 4 finds below = 1 and beyond
        // = 6, so the pattern runs from day 2 to day 5. A lone day above the bound would not have
        // cut it short.
        const int32_t below = pairBelow[static_cast<size_t>(middle)];
        const int32_t start = below < 0 ? 0 : std::min(below + 1, last);
        const int32_t beyond = pairAbove[static_cast<size_t>(middle)];
        const int32_t end = beyond < 0 ? last : std::max(beyond - 1, 0);
        // Days above the bound on both sides of the middle leave no dip to report.
        if (start > end)
            continue;
        fstartindexes.append(start);
        fmiddleindexes.append(middle);
        fendindexes.append(end);
    }
}

QString TTelvoSuspectPatternAnalysis::Description(int32_t i) const
{
    // Before Analyse has run the count is 0, so this check also keeps FData from being used while
    // null.
    if (i < 0 || i >= Count())
        throw ERangeError(QStringLiteral("TTelvoSuspectPatternAnalysis pattern %1 is not available").arg(i));
    // The pseudo-days must be indexed like the average days, whose indexes the patterns hold.
    const TPseudoDayListReadOnly &days = *FData->PseudoDays();
    return QStringLiteral("Possible infection from ") +
           DateToDMY(days.getPseudoDayReadOnly(fstartindexes[i])->StartDT()) + QStringLiteral(" to ") +
           DateToDMY(days.getPseudoDayReadOnly(fendindexes[i])->EndDT());
}
