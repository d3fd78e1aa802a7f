#pragma once
// Readings and stretches of days that stand out. The outlying readings lie below the lower or above
// the upper reading limit: each limit is entered by hand or, when not, the 95% band of all the
// record's readings. The suspect patterns are dips that a line of 4-day means shows once reduced to
// its significant troughs: possible infections rather than effects of work.

#include "analysis/ucalcobjects_linesimplification.h"
#include "analysis/uinterpobjects_pseudoday.h"
#include "foundation/sysutils.h"

#include <QList>
#include <QString>

#include <cstdint>

class TCalculateTelvo2bScore;
class TSpirometryInterpretedReadingReadOnly;

class TTelvoExtremeReadings
{
public:
    float LowerReadingLimit() const { return FLowerReadingLimit; }
    float UpperReadingLimit() const { return FUpperReadingLimit; }
    void setLowerReadingLimit(float value) { FLowerReadingLimit = value; }
    void setUpperReadingLimit(float value) { FUpperReadingLimit = value; }

    // The listed readings, in the order they were checked; the pseudo-days own them.
    const TSpirometryItemReferences &Locked() const { return FReadings; }
    int32_t Count() const { return static_cast<int32_t>(FReadings.size()); }
    // Out-of-range indexes raise ERangeError.
    const TSpirometryInterpretedReadingReadOnly *getByIndex(int32_t i) const;
    void Clear() { FReadings.clear(); }
    // Lists the reading when it lies below the lower or above the upper limit; a reading at a limit
    // is not outlying.
    void CheckReading(const TSpirometryInterpretedReadingReadOnly &reading);
    // The same for a reading whose value is known (the walk has it at hand: the reading itself is
    // reached only when it is kept).
    void CheckReading(float value, const TSpirometryInterpretedReadingReadOnly &reading);
    // The first listed reading later than the time; 0 when none is (back to the first), -1 when
    // the list is empty.
    int32_t NextReading(TDateTime time) const;
    // The listed readings by the status of the reading each was taken from; one without a source
    // was created by the interpretation.
    void StatusBreakdown(int32_t &unchecked, int32_t &bad, int32_t &created, int32_t &good,
                         int32_t &suspect) const;
    // Empty when every outlying reading was checked and found good or was created.
    QString ConciseStatement() const;

private:
    TSpirometryItemReferences FReadings;
    float FLowerReadingLimit = 0;
    float FUpperReadingLimit = 0;
};

class TTelvoSuspectPatternAnalysis
{
public:
    // The 4-day means: x the index of the window's first day, y the mean.
    const TJarnFloatPointListReadOnly *MeanDaysLine() const { return FMeanDaysLine.Locked(); }
    // The troughs of that line that are deep enough.
    const TJarnFloatPointListReadOnly *SimplifiedLine() const { return FSimplifier.SmoothedLine(); }
    // Pattern i runs from day StartIndexes[i] over the trough at MiddleIndexes[i] to EndIndexes[i].
    const QList<int32_t> &StartIndexes() const { return fstartindexes; }
    const QList<int32_t> &MiddleIndexes() const { return fmiddleindexes; }
    const QList<int32_t> &EndIndexes() const { return fendindexes; }
    int32_t Count() const { return static_cast<int32_t>(fstartindexes.size()); }

    // Needs the calculation's per-day figures, record line and Ostik score final.
    void Analyse(const TCalculateTelvo2bScore &score);
    // "Possible infection from dd/mm/yyyy to dd/mm/yyyy"; out-of-range indexes raise ERangeError.
    QString Description(int32_t i) const;

private:
    void FindPatterns(int32_t window);

    const TCalculateTelvo2bScore *FData = nullptr;
    TJarnFloatPointListContainer FMeanDaysLine;
    TPeakTroughLineSimplification FSimplifier;
    QList<int32_t> fstartindexes;
    QList<int32_t> fmiddleindexes;
    QList<int32_t> fendindexes;
};
