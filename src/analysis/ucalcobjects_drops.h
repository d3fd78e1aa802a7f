#pragma once
// The figures of the timepoint analysis shared by the clock-time and the from-waking curves: a
// work bin is a significant drop when its mean lies more than a least significant difference
// below the rest mean, the critical t being Sidak-corrected for the number of bins compared.

#include <QList>

#include <cstdint>

// 0.95^(1/k): the per-comparison confidence that keeps 95% over k comparisons.
long double PerComparisonConfidence(int32_t comparisons);
// The two-tailed critical t for that confidence with the given degrees of freedom.
long double CriticalT(long double confidence, int32_t degreesOfFreedom);
// T x sqrt(1/nWork + 1/nRest) x sqrt(MS within); a within mean square made slightly negative by
// rounding counts as 0.
long double LeastSignificantDifference(long double t, int32_t workDays, int32_t restDays,
                                       long double withinMeanSquare);
// The number of distinct days over several day lists.
int32_t DistinctDays(const QList<const QList<int32_t> *> &dayLists);
