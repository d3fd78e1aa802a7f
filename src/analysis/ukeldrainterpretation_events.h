#pragma once
// The event markers of the day interpretation's working list, and the string of letters that its rules
// search: "R" for the start of the record, then "W" wake-up, "S" start-work, "E" end-work, "B" go-to-bed
// and "D" discontinuity, one letter per marker.

#include "analysis/uinterpobjects_ownedlist.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"

#include <QString>

#include <cstdint>

#include <vector>

// A TObject so that the entries, thousands a calculation, come from the calculation's arena.
class TEventData : public TObject
{
public:
    TelvoEventType EventType = oeNothing;
    int RecordsIndex = -1;
    TDateTime DT = 0;
    // DT in whole milliseconds.
    int64_t Ms = 0;
    int ReadingsSinceLastEvent = 0;
    bool WakingReadingExists = false;
    bool WakingReadingCreated = false;
    float WakingReading = -1;
    float RestWakingReading = -1;
    bool WakingReadingAtWork = false;
    T3S WakingForWork = tsNotSure;
    T3S WakingFromWork = tsNotSure;
    int WakingReadingIndex = -1;
};

class TEventDataList : public TOwnedAnalysisList<TEventData>
{
public:
    TEventDataList();
    // The index of the first wake-up entry after the index (-1 searches from the start); -1 when none.
    int NextWakeEvent(int index) const;
};

// The letter of a marker type in the event string.
QChar EventLetter(TelvoEventType type);
QString EventString(const TEventDataList &events);

// The entry index of the first letter of every occurrence of the pattern, overlapping occurrences
// included; "R" is entry -1.
std::vector<int> FindEventPattern(const QString &events, const QString &pattern);

// An occurrence of W(SE)ⁿ followed by a tail: the entry index of its W and its n.
struct TWorkPatternMatch
{
    int Entry;
    int Pairs;
};

// Every occurrence of W(SE)ⁿ + tail for n = 1, 2, ... while 2n ≤ maxEventsBetweenWB, ordered by n and
// then by position, as the patterns are tried one n after another. A W is followed by only one run of
// start-end pairs, so one pass over the string finds them all.
std::vector<TWorkPatternMatch> FindWorkPatterns(const QString &events, const QString &tail,
                                                int maxEventsBetweenWB);

// An event string read once for all the patterns the rules look for: a pattern is tried only where
// its first letter stands, and a work pattern's tail only after each run of start-end pairs, which
// are found once. Answers as FindEventPattern and FindWorkPatterns do.
class TEventPatterns
{
public:
    explicit TEventPatterns(QString events);
    std::vector<int> Find(QStringView pattern) const;
    std::vector<TWorkPatternMatch> FindWork(QStringView tail, int maxEventsBetweenWB) const;

private:
    // A W followed by at least one start-end pair: where the W stands, its pairs, and where the
    // letter after the last pair stands.
    struct TWorkRun
    {
        int At;
        int Pairs;
        int Next;
    };
    QString FEvents;
    // Where each letter stands, by EventLetterSlot.
    std::vector<int> FPlaces[7];
    std::vector<TWorkRun> FWorkRuns;
};
