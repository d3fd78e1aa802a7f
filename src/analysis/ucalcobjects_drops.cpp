#include "analysis/ucalcobjects_drops.h"

#include "foundation/jarnmath_distributions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr long double cTimepointConfidence = 0.95L;
}

long double PerComparisonConfidence(int32_t comparisons)
{
    return std::pow(cTimepointConfidence, 1.0L / comparisons);
}

long double CriticalT(long double confidence, int32_t degreesOfFreedom)
{
    // The inverse is a long search, and every curve of a calculation, and every recalculation of the
    // same record after an edit, asks for the same few values: the last few answers are kept.
    struct TKnown
    {
        long double Confidence;
        int32_t DegreesOfFreedom;
        long double T;
    };
    constexpr int KnownCount = 16;
    thread_local TKnown known[KnownCount] = {};
    thread_local int count = 0, next = 0;
    for (int i = 0; i < count; ++i)
        if (known[i].Confidence == confidence && known[i].DegreesOfFreedom == degreesOfFreedom)
            return known[i].T;
    const long double t = StudentTInverse((1 - confidence) * 2, degreesOfFreedom);
    known[next] = {confidence, degreesOfFreedom, t};
    next = (next + 1) % KnownCount;
    count = std::max(count, next == 0 ? KnownCount : next);
    return t;
}

long double LeastSignificantDifference(long double t, int32_t workDays, int32_t restDays,
                                       long double withinMeanSquare)
{
    return t * std::sqrt(1.0L / workDays + 1.0L / restDays) * std::sqrt(std::max(0.0L, withinMeanSquare));
}

int32_t DistinctDays(const QList<const QList<int32_t> *> &dayLists)
{
    // Day indices lie within the record's days: each is marked once rather than all sorted. Each list
    // is in ascending order, so its ends bound it.
    int32_t lowest = 0, highest = -1;
    for (const QList<int32_t> *list : dayLists) {
        if (list->isEmpty())
            continue;
        if (highest < lowest)
            lowest = highest = list->constFirst();
        lowest = std::min(lowest, list->constFirst());
        highest = std::max(highest, list->constLast());
    }
    if (highest < lowest)
        return 0;
    const auto slot = [lowest](int32_t day) {
        return static_cast<size_t>(static_cast<int64_t>(day) - lowest);
    };
    // Bytes, not bits: the lists of a long record hold tens of thousands of days.
    std::vector<unsigned char> seen(slot(highest) + 1);
    int32_t count = 0;
    for (const QList<int32_t> *list : dayLists)
        for (int32_t day : *list) {
            // Checked: a list out of order would fall outside the bounds.
            unsigned char &mark = seen.at(slot(day));
            if (!mark) {
                mark = 1;
                ++count;
            }
        }
    return count;
}

T3S TimepointResult(int32_t drops, int32_t comparisons, bool dropsCount)
{
    if (drops > 0 && dropsCount)
        return tsYes;
    return comparisons > 0 ? tsNo : tsNotSure;
}
