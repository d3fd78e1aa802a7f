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
    QString text = QStringLiteral("R");
    for (int i = 0; i < events.Count(); ++i)
        text += EventLetter(events.getByIndex(i)->EventType);
    return text;
}

std::vector<int> FindEventPattern(const QString &events, const QString &pattern)
{
    std::vector<int> entries;
    for (qsizetype at = events.indexOf(pattern); at >= 0; at = events.indexOf(pattern, at + 1))
        entries.push_back(static_cast<int>(at) - 1);
    return entries;
}

std::vector<TWorkPatternMatch> FindWorkPatterns(const QString &events, const QString &tail,
                                                int maxEventsBetweenWB)
{
    std::vector<TWorkPatternMatch> matches;
    const qsizetype length = events.size();
    for (qsizetype at = 0; at < length; ++at) {
        if (events[at] != QLatin1Char('W'))
            continue;
        int pairs = 0;
        qsizetype next = at + 1;
        while (next + 1 < length && events[next] == QLatin1Char('S') &&
               events[next + 1] == QLatin1Char('E')) {
            ++pairs;
            next += 2;
        }
        if (pairs >= 1 && 2 * pairs <= maxEventsBetweenWB && QStringView(events).mid(next).startsWith(tail))
            matches.push_back({static_cast<int>(at) - 1, pairs});
    }
    std::stable_sort(
        matches.begin(), matches.end(),
        [](const TWorkPatternMatch &a, const TWorkPatternMatch &b) { return a.Pairs < b.Pairs; });
    return matches;
}
