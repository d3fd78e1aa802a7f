/*
 * Turns the list of event markers into a string of letters and searches that string for patterns.
 * The leading "R" shifts everything by one: position p in the string is entry p - 1 of the list,
 * and the searches hand back entries. TEventPatterns indexes the string once, in its constructor,
 * and its searches only read that index; the free Find functions build a fresh index for each
 * call.
 */
#include "analysis/ukeldrainterpretation_events.h"

#include <algorithm>

TEventDataList::TEventDataList() : TOwnedAnalysisList("TEventDataList") {}

int TEventDataList::NextWakeEvent(int index) const
{
    // An index below -1 also starts at entry 0; one at or past the last entry gives -1.
    for (int i = std::max(index + 1, 0); i < Count(); ++i)
        if (getByIndex(i)->EventType == oeWakeUp)
            return i;
    return -1;
}

QChar EventLetter(TelvoEventType type)
{
    switch (type) {
    case oeWakeUp:
        return QLatin1Char('W');
    case oeStartWork:
        return QLatin1Char('S');
    case oeEndWork:
        return QLatin1Char('E');
    case oeGoToBed:
        return QLatin1Char('B');
    case oeDiscontinuity:
        return QLatin1Char('D');
    default:
        return QLatin1Char('?');
    }
}

QString EventString(const TEventDataList &events)
{
    // The text starts uninitialized, so the "R" and the loop must together write exactly Count() +
    // 1 letters.
    QString text(events.Count() + 1, Qt::Uninitialized);
    QChar *letter = text.data();
    *letter++ = QLatin1Char('R');
    for (int i = 0; i < events.Count(); ++i)
        *letter++ = EventLetter(events.getByIndex(i)->EventType);
    return text;
}

namespace {

// Whether the pattern stands in the text at that position: a plain comparison of a few letters, not a
// library search.
bool PatternAt(QStringView text, qsizetype at, QStringView pattern)
{
    // An empty pattern still fits at the very end of the text, so an empty tail matches there.
    if (at + pattern.size() > text.size())
        return false;
    const char16_t *letters = text.utf16() + at;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (letters[i] != pattern.utf16()[i])
            return false;
    return true;
}

// The place of a letter of the event string among TEventPatterns' lists of places.
int EventLetterSlot(char16_t letter)
{
    switch (letter) {
    case u'R':
        return 0;
    case u'W':
        return 1;
    case u'S':
        return 2;
    case u'E':
        return 3;
    case u'B':
        return 4;
    case u'D':
        return 5;
    default:
        return 6;
    }
}

} // namespace

std::vector<int> FindEventPattern(const QString &events, const QString &pattern)
{
    return TEventPatterns(events).Find(pattern);
}

std::vector<TWorkPatternMatch> FindWorkPatterns(const QString &events, const QString &tail,
                                                int maxEventsBetweenWB)
{
    return TEventPatterns(events).FindWork(tail, maxEventsBetweenWB);
}

TEventPatterns::TEventPatterns(QString events) : FEvents(std::move(events))
{
    const char16_t *letters = QStringView(FEvents).utf16();
    const int length = static_cast<int>(FEvents.size());
    for (int at = 0; at < length; ++at) {
        FPlaces[EventLetterSlot(letters[at])].push_back(at);
        if (letters[at] != u'W')
            continue;
        int pairs = 0;
        int next = at + 1;
        // In "RWSESEBWB" the W at 1 gives two pairs and a next position of 6, the B. A start
        // without its end closes the run uncounted.
        while (next + 1 < length && letters[next] == u'S' && letters[next + 1] == u'E') {
            ++pairs;
            next += 2;
        }
        if (pairs >= 1)
            FWorkRuns.push_back({at, pairs, next});
    }
}

std::vector<int> TEventPatterns::Find(QStringView pattern) const
{
    std::vector<int> entries;
    // Negative when the pattern is longer than the text, which leaves no match.
    const qsizetype last = FEvents.size() - pattern.size();
    // An empty pattern has no first letter to look up; it matches at each position, the end
    // included.
    if (pattern.isEmpty()) {
        for (qsizetype at = 0; at <= last; ++at)
            entries.push_back(static_cast<int>(at) - 1);
        return entries;
    }
    // Unknown letters share one slot, so PatternAt compares the first letter again.
    for (int at : FPlaces[EventLetterSlot(pattern.front().unicode())])
        if (at <= last && PatternAt(FEvents, at, pattern))
            entries.push_back(at - 1);
    return entries;
}

std::vector<TWorkPatternMatch> TEventPatterns::FindWork(QStringView tail, int maxEventsBetweenWB) const
{
    std::vector<TWorkPatternMatch> matches;
    // Two pairs are four events between W and B: a limit of 4 accepts them, 3 does not.
    for (const TWorkRun &run : FWorkRuns)
        if (2 * run.Pairs <= maxEventsBetweenWB && PatternAt(FEvents, run.Next, tail))
            matches.push_back({run.At - 1, run.Pairs});
    // The runs were gathered by position, and a stable sort keeps that order among equal pair
    // counts.
    std::stable_sort(
        matches.begin(), matches.end(),
        [](const TWorkPatternMatch &a, const TWorkPatternMatch &b) { return a.Pairs < b.Pairs; });
    return matches;
}
