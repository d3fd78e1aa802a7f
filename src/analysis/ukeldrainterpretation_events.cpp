#include "analysis/ukeldrainterpretation_events.h"

#include <algorithm>

TEventDataList::TEventDataList() : TOwnedAnalysisList("TEventDataList") {}

int TEventDataList::NextWakeEvent(int index) const
{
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
    QString text(events.Count() + 1, Qt::Uninitialized);
    QChar *letter = text.data();
    *letter++ = QLatin1Char('R');
    for (int i = 0; i < events.Count(); ++i)
        *letter++ = EventLetter(events.getByIndex(i)->EventType);
    return text;
}

namespace {

// Whether the pattern stands in the text at that position. The searches below run over the event
// string of a whole record several times: a plain comparison of a few letters, not a library search.
bool PatternAt(QStringView text, qsizetype at, QStringView pattern)
{
    if (at + pattern.size() > text.size())
        return false;
    const char16_t *letters = text.utf16() + at;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (letters[i] != pattern.utf16()[i])
            return false;
    return true;
}

} // namespace

std::vector<int> FindEventPattern(const QString &events, const QString &pattern)
{
    std::vector<int> entries;
    const qsizetype last = events.size() - pattern.size();
    const char16_t *letters = QStringView(events).utf16();
    for (qsizetype at = 0; at <= last; ++at)
        // The first letter alone rules out most places.
        if ((pattern.isEmpty() || letters[at] == pattern.front()) && PatternAt(events, at, pattern))
            entries.push_back(static_cast<int>(at) - 1);
    return entries;
}

std::vector<TWorkPatternMatch> FindWorkPatterns(const QString &events, const QString &tail,
                                                int maxEventsBetweenWB)
{
    std::vector<TWorkPatternMatch> matches;
    const QStringView text(events);
    const char16_t *letters = text.utf16();
    const qsizetype length = text.size();
    for (qsizetype at = 0; at < length; ++at) {
        if (letters[at] != u'W')
            continue;
        int pairs = 0;
        qsizetype next = at + 1;
        while (next + 1 < length && letters[next] == u'S' && letters[next + 1] == u'E') {
            ++pairs;
            next += 2;
        }
        if (pairs >= 1 && 2 * pairs <= maxEventsBetweenWB && PatternAt(text, next, tail))
            matches.push_back({static_cast<int>(at) - 1, pairs});
    }
    std::stable_sort(
        matches.begin(), matches.end(),
        [](const TWorkPatternMatch &a, const TWorkPatternMatch &b) { return a.Pairs < b.Pairs; });
    return matches;
}
