/*
 * Makes the keep-or-drop choices of the filter steps on plain vectors of flags, times and counts,
 * with no day or record objects involved. The run functions scan day flags and clear the keep
 * flags of surplus days. The choice of readings turns times into milliseconds, lays them round a
 * circle from the first to the last, and looks for the corners that enclose the largest polygon.
 * The random draws use the process-wide generator, so they depend on its seed and on the order of
 * the loops.
 */
#include "analysis/uinterpreter_selection.h"

#include "analysis/uinterpobjects_times.h"
#include "foundation/jarnmath_routines.h"

#include <QList>
#include <QPoint>

#include <algorithm>
#include <cmath>

slaLineartypes LinearTypesAvailable(TelvoMeterType meterType, TDFReadingType readingType)
{
    slaLineartypes available;
    switch (meterType) {
    case omMiniWrightNonLinear:
        available.NonLinear = true;
        // For this meter only PEF can be linearised, the same pair of meter and reading type that
        // TLineariseInterpretation accepts.
        available.Linear = readingType == ortPEF;
        break;
    case omOtherNonLinear:
        available.NonLinear = true;
        break;
    case omUnknown:
    // Neither flag is set for these two, so Empty() is true for them.
    case omVarious:
        break;
    default:
        available.Linear = true;
        break;
    }
    return available;
}

std::vector<bool> CurbLongRuns(const std::vector<bool> &inRun, int limit)
{
    std::vector<bool> keep(inRun.size(), true);
    int count = 0;
    for (size_t i = 0; i < inRun.size(); ++i) {
        // A day of another kind sets the count back to 0, so each run gets the full limit: with
        // limit 2, flags 1 1 1 0 1 lose only the third day.
        count = inRun[i] ? count + 1 : 0;
        if (count > limit)
            keep[i] = false;
    }
    return keep;
}

std::vector<bool> LeftCurbLongRuns(const std::vector<bool> &inRun, int limit)
{
    // Reversed, the last days of a run become its first, so the forward curb can be reused: with
    // limit 2, a run of three loses its first day.
    std::vector<bool> reversed(inRun.rbegin(), inRun.rend());
    std::vector<bool> keep = CurbLongRuns(reversed, limit);
    std::reverse(keep.begin(), keep.end());
    return keep;
}

std::vector<bool> CurbDays(const std::vector<bool> &ofKind, int limit)
{
    std::vector<bool> keep(ofKind.size(), true);
    int count = 0;
    for (size_t i = 0; i < ofKind.size(); ++i)
        if (ofKind[i] && ++count > limit)
            keep[i] = false;
    return keep;
}

std::vector<bool> LeftTrimLongRuns(const std::vector<bool> &inRun, int longOffLength, int trimAt)
{
    std::vector<bool> keep(inRun.size(), true);
    if (trimAt <= 0)
        return keep;
    size_t i = 0;
    while (i < inRun.size()) {
        if (!inRun[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < inRun.size() && inRun[end])
            ++end;
        const int length = static_cast<int>(end - i);
        // With longOffLength 4 and trimAt 2, a run of three stays whole and a run of five loses
        // its first two days. With trimAt 7 the run of five goes entirely.
        if (length >= longOffLength)
            for (int j = 0; j < std::min(length, trimAt); ++j)
                keep[i + j] = false;
        i = end;
    }
    return keep;
}

namespace {

// The middle reading nearest the midpoint of the first and last: of the last one before it and the
// first one after it, the earlier unless the later is strictly nearer. Readings exactly at the
// midpoint are neither; when every middle reading is, the first middle one.
int NearestMiddle(const std::vector<int64_t> &ms)
{
    const int n = static_cast<int>(ms.size());
    // Twice the midpoint is compared with twice each time, so an odd sum is not rounded by an
    // integer division.
    const int64_t twiceMid = ms.front() + ms.back();
    int before = -1, after = -1;
    for (int i = 1; i < n - 1; ++i) {
        // The times ascend, so before is overwritten until it holds the last reading ahead of the
        // midpoint, while after is set once, to the first one beyond it.
        if (2 * ms[i] < twiceMid)
            before = i;
        else if (2 * ms[i] > twiceMid && after < 0)
            after = i;
    }
    if (before < 0 && after < 0)
        return 1;
    if (before < 0)
        return after;
    if (after < 0)
        return before;
    // For 0, 3, 8, 10 the doubled distances are 6 for the later reading and 4 for the earlier, so
    // 3 is chosen.
    return (2 * ms[after] - twiceMid) < (twiceMid - 2 * ms[before]) ? after : before;
}

QPoint CirclePoint(int64_t offset, int64_t span)
{
    // The span becomes one full turn, so it must not be 0; SelectCurbReadings returns early when
    // the first and last times are equal.
    const double angle = static_cast<double>(offset) / static_cast<double>(span) * 360.0 * 0.017453;
    return QPoint(static_cast<int>(Trunc(std::cos(angle) * 1000)),
                  static_cast<int>(Trunc(std::sin(angle) * 1000)));
}

double BinomialCoefficient(int n, int k)
{
    double result = 1;
    // Multiplying before dividing keeps each intermediate result a whole number: for n 5 and k 2
    // it goes 4, then 4 * 5 / 2 = 10.
    for (int i = 1; i <= k; ++i)
        result = result * (n - k + i) / i;
    return result;
}

// Beyond this many combinations a day is not searched exhaustively: each corner takes the unused middle
// reading nearest its share of the span, which is where the largest polygon puts its corners.
constexpr double MaxCombinations = 200000;

std::vector<int> SpreadEvenly(const std::vector<int64_t> &ms, int corners)
{
    const int n = static_cast<int>(ms.size());
    std::vector<bool> used(n, false);
    std::vector<int> chosen;
    for (int corner = 1; corner <= corners; ++corner) {
        // Three corners aim at a quarter, a half and three quarters of the span.
        const long double target =
            ms.front() + (ms.back() - ms.front()) * static_cast<long double>(corner) / (corners + 1);
        int best = -1;
        for (int i = 1; i < n - 1; ++i)
            if (!used[i] && (best < 0 || std::fabs(ms[i] - target) < std::fabs(ms[best] - target)))
                best = i;
        used[best] = true;
        chosen.push_back(best);
    }
    // A later corner may have had to take an earlier reading, its nearest being used, so the
    // indexes are put back in ascending order.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::vector<int> LargestPolygon(const std::vector<int64_t> &ms, int corners)
{
    const int n = static_cast<int>(ms.size());
    if (BinomialCoefficient(n - 2, corners) > MaxCombinations)
        return SpreadEvenly(ms, corners);
    const int64_t span = ms.back() - ms.front();
    QList<int> middle;
    for (int i = 1; i < n - 1; ++i)
        middle.append(i);
    // The first and last slots stay at (1000, 0), where the span's two ends meet; only the slots
    // between them change with each combination.
    std::vector<QPoint> polygon(corners + 2, QPoint(1000, 0));
    std::vector<QPoint> points(n);
    for (int i = 0; i < n; ++i)
        points[i] = CirclePoint(ms[i] - ms.front(), span);
    QList<int> combination(corners);
    std::vector<int> best(middle.begin(), middle.begin() + corners);
    double bestArea = 0;
    ForEachCombination<int>(middle, combination, [&](QList<int> &chosen) {
        for (int s = 0; s < corners; ++s)
            polygon[s + 1] = points[chosen[s]];
        const double area = PolygonArea(polygon);
        // Of equal areas the last one visited wins.
        if (area >= bestArea) {
            bestArea = area;
            best.assign(chosen.begin(), chosen.end());
        }
    });
    return best;
}

} // namespace

std::vector<int> SelectCurbReadings(const std::vector<TDateTime> &times, int keep)
{
    const int n = static_cast<int>(times.size());
    std::vector<int> kept;
    if (n <= keep) {
        for (int i = 0; i < n; ++i)
            kept.push_back(i);
        return kept;
    }
    std::vector<int64_t> ms;
    for (TDateTime t : times)
        ms.push_back(DateTimeToMs(t));
    if (ms.back() == ms.front()) {
        // Every reading at one time: any of them is as good, so the first ones and the last.
        for (int i = 0; i < keep - 1; ++i)
            kept.push_back(i);
        kept.push_back(n - 1);
        return kept;
    }
    kept.push_back(0);
    // With keep 2 no middle reading is added, and with keep 1 only the first reading stays.
    if (keep == 3)
        kept.push_back(NearestMiddle(ms));
    else if (keep >= 4)
        for (int i : LargestPolygon(ms, keep - 2))
            kept.push_back(i);
    if (keep > 1)
        kept.push_back(n - 1);
    return kept;
}

std::vector<std::vector<int>> RandomCurbDraws(const std::vector<int> &readingCounts, int keep)
{
    std::vector<std::vector<int>> draws(readingCounts.size());
    std::vector<int> counts = readingCounts;
    const int most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    // With counts 4 and 2 and keep 2, the first day draws among 4, then among 3, and the second
    // day draws nothing. Reordering these loops would change which readings go for the same seed.
    for (int level = most - 1; level >= keep; --level)
        for (size_t day = 0; day < counts.size(); ++day)
            if (counts[day] > level) {
                draws[day].push_back(Random(counts[day]));
                --counts[day];
            }
    return draws;
}
