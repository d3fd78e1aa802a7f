#pragma once
// The choices the interpreter's filter steps make, on plain sequences so that each can be checked
// alone: which days of runs to curb or trim, which readings of a day to keep, and the order in which
// readings are dropped at random. Each answers what to keep or delete; the steps apply it.

#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"

#include <vector>

// laLinear and laNonLinear: whether a record's readings can be read linearised or as read.
enum laLinearTypes
{
    laNonLinear,
    laLinear
};
struct slaLineartypes
{
    bool NonLinear = false;
    bool Linear = false;
    bool Empty() const { return !NonLinear && !Linear; }
};
slaLineartypes LinearTypesAvailable(TelvoMeterType meterType, TDFReadingType readingType);

// Keep flags for days, true to keep. inRun marks the days of the kind being counted.
// Each run keeps its first `limit` days.
std::vector<bool> CurbLongRuns(const std::vector<bool> &inRun, int limit);
// Each run keeps its last `limit` days.
std::vector<bool> LeftCurbLongRuns(const std::vector<bool> &inRun, int limit);
// Only the first `limit` days of the kind in the whole list are kept.
std::vector<bool> CurbDays(const std::vector<bool> &ofKind, int limit);
// A run of at least longOffLength days loses its first min(length, trimAt) days.
std::vector<bool> LeftTrimLongRuns(const std::vector<bool> &inRun, int longOffLength, int trimAt);

// The indexes (ascending) of the readings of one day to keep when at most `keep` may stay, given their
// times in order: the first and the last, and those spread best between them. `keep` must be > 0.
std::vector<int> SelectCurbReadings(const std::vector<TDateTime> &times, int keep);

// For each day, the reading positions drawn one after another (each counted among the readings
// left at that moment) to bring every day down to `keep` readings, one level at a time, days in
// order. Draws from the process-wide generator; the caller seeds it.
std::vector<std::vector<int>> RandomCurbDraws(const std::vector<int> &readingCounts, int keep);
