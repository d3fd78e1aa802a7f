#pragma once
// Why the day interpretation kept, left out or doubted a period: one explanation per note, with the
// period's start and end, its type, the rule that wrote it and the text the clinician reads.

#include "analysis/uinterpobjects_ownedlist.h"

#include <QString>

class TExplanationObject
{
public:
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
    QString Explanation;
    int ExpType = 0;
    int Sequence = 0;

    // "Complex Excluded", "Complex Created", ...; "Type not known" for any other type.
    QString ExplanationTypeDescription() const;
};

// Explanation types the day interpretation writes.
constexpr int etComplexExcluded = 0;
constexpr int etComplexCreated = 1;
constexpr int etLeftOut = 3;
constexpr int etKeptIn = 4;
constexpr int etUnusuallyShort = 5;
constexpr int etUnusuallyLong = 6;

// Ordered by start date once sorted; the writers append one explanation each, with the number of the
// rule that wrote it.
class TExplanationList : public TOwnedAnalysisList<TExplanationObject>
{
public:
    TExplanationList();

    void AddExplanation(int sequence, TDateTime start, TDateTime end, int expType, const QString &text);
    // startWork is 0 when no start of work follows the wake-up.
    void ExplainNoWakingReading(int sequence, TDateTime start, TDateTime end, TDateTime wakeUp,
                                TDateTime startWork);
    void ExplainMarginallyShort(int sequence, TDateTime start, TDateTime end, TDateTime minimum);
    void ExplainMarginallyLong(int sequence, TDateTime start, TDateTime end, TDateTime minimum);
    void ExplainBedMarginallyShort(int sequence, TDateTime start, TDateTime end, TDateTime minimum,
                                   TDateTime bed);
    void ExplainBedMarginallyLong(int sequence, TDateTime start, TDateTime end, TDateTime minimum,
                                  TDateTime bed);
    // Writes nothing for a period of ordinary length.
    void ExplainUnusualLength(int sequence, TDateTime start, TDateTime end);
    void ExplainShortRestRemoved(int sequence, TDateTime start, TDateTime end);
    void ExplainShortRestIncluded(int sequence, TDateTime start, TDateTime end);
    // After a work day the text has kept its lower-case "make"; at the start or after a discontinuity
    // it reads "Make".
    void ExplainNoRestWakingReading(int sequence, TDateTime start, TDateTime end, bool afterWorkDay);
    void ExplainLostRestDay(TDateTime start, TDateTime startWork, TDateTime bed, TDateTime wakeUp);

    // Every explanation: its dates, "\r", its text; explanations separated by "\r\r".
    QString AllExplanations() const;
};

// A period is unusually short at or below 6 h 30 min and unusually long at or above 29 h 30 min,
// decided on whole milliseconds.
bool IsUnusuallyShort(TDateTime start, TDateTime end);
bool IsUnusuallyLong(TDateTime start, TDateTime end);
