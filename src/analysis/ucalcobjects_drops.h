#pragma once
// The figures of the timepoint analysis shared by the clock-time and the from-waking curves: a
// work bin is a significant drop when its mean lies more than a least significant difference
// below the rest mean, the critical t being Sidak-corrected for the number of bins compared.

#include "foundation/jarntypes.h"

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
// The number of distinct days over several day lists, each in ascending order.
int32_t DistinctDays(const QList<const QList<int32_t> *> &dayLists);
// The timepoint result: positive with a drop that counts, negative with comparisons but no such
// drop, unsure without comparisons.
T3S TimepointResult(int32_t drops, int32_t comparisons, bool dropsCount);

// The outcome of both versions of the timepoint analysis of one work curve, beside its per-bin flags.
struct TTimepointSummary
{
    T3S FWakeDropsOnly = tsNotSure;
    int32_t FNumDrops = 0;
    int32_t FNumDropComparisons = 0;
    T3S FTimepointPositive = tsNotSure;
    long double FTProb = 0; // per-comparison confidence
    long double FTStat = 0; // critical t
    long double FDrop = 0;  // least significant difference
    int32_t FNumDropsTimepointv2 = 0;
    int32_t FNumDropComparisonsTimepointv2 = 0;
    long double FTProbTimepointv2 = 0;
    long double FTStatTimepointv2 = 0;
    T3S FTimepointPositivev2 = tsNotSure;
};

class TTimepointSummaryReadOnly
{
public:
    explicit TTimepointSummaryReadOnly(TTimepointSummary *summary) : FSummary(summary) {}
    T3S WakeDropsOnly() const { return FSummary->FWakeDropsOnly; }
    T3S TimepointPositive() const { return FSummary->FTimepointPositive; }
    int32_t NumDrops() const { return FSummary->FNumDrops; }
    int32_t NumDropComparisons() const { return FSummary->FNumDropComparisons; }
    // No separate count of the comparisons outside waking bins is made.
    int32_t NumNonWakingDropComparisons() const { return FSummary->FNumDropComparisons; }
    long double TProb() const { return FSummary->FTProb; }
    long double TStat() const { return FSummary->FTStat; }
    long double Drop() const { return FSummary->FDrop; }
    T3S TimepointPositivev2() const { return FSummary->FTimepointPositivev2; }
    int32_t NumDropsTimepointv2() const { return FSummary->FNumDropsTimepointv2; }
    int32_t NumDropComparisonsTimepointv2() const { return FSummary->FNumDropComparisonsTimepointv2; }
    long double TProbTimepointv2() const { return FSummary->FTProbTimepointv2; }
    long double TStatTimepointv2() const { return FSummary->FTStatTimepointv2; }

protected:
    TTimepointSummary *FSummary;
};
