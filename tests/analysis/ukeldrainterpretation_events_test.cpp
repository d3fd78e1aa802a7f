/*
 * Checks how a list of day markers becomes a string of letters and how the patterns of the rules
 * are found in it. Event builds one marker; the string puts an R before the first. A search
 * answers with entries, which are indexes in the event list and so one less than the position in
 * the string. Fixed strings pin down overlaps, the number of start-end pairs and the order of
 * matches. The last test compares the answers with a plain scan of random strings.
 */
#include "analysis/ukeldrainterpretation_events.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::unique_ptr<TEventData> Event(TelvoEventType type)
{
    auto event = std::make_unique<TEventData>();
    event->EventType = type;
    return event;
}

std::vector<int> Entries(const std::vector<TWorkPatternMatch> &matches)
{
    std::vector<int> entries;
    for (const TWorkPatternMatch &match : matches)
        entries.push_back(match.Entry);
    return entries;
}

} // namespace

TEST(EventData, StringHasOneLetterPerMarkerAfterR)
{
    TEventDataList events;
    for (TelvoEventType type : {oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeDiscontinuity, oeWakeUp})
        events.Add(Event(type));
    EXPECT_EQ(EventString(events), QStringLiteral("RWSEBDW"));
    EXPECT_EQ(EventString(TEventDataList()), QStringLiteral("R"));
}

TEST(EventData, NextWakeEvent)
{
    TEventDataList events;
    for (TelvoEventType type : {oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeWakeUp})
        events.Add(Event(type));
    // The search begins after the given index, so -1 asks from the start of the list. From the
    // wake-up at 0 the answer is the one at 4, not 0 again, and from 4 nothing is left, which
    // gives -1.
    EXPECT_EQ(events.NextWakeEvent(-1), 0);
    EXPECT_EQ(events.NextWakeEvent(0), 4);
    EXPECT_EQ(events.NextWakeEvent(4), -1);
    EXPECT_EQ(TEventDataList().NextWakeEvent(-1), -1);
}

TEST(EventPattern, FindsOverlappingOccurrencesAsEntryIndexes)
{
    // WBWBW starts at positions 1 and 3, sharing three letters, and both count, as entries 0 and
    // 2. Since R holds position 0, a pattern beginning with R answers -1: that is a match at the
    // start of the record, while no match is an empty vector.
    EXPECT_EQ(FindEventPattern(QStringLiteral("RWBWBWBW"), QStringLiteral("WBWBW")),
              (std::vector<int>{0, 2}));
    EXPECT_EQ(FindEventPattern(QStringLiteral("RWBWS"), QStringLiteral("RWS")), (std::vector<int>{}));
    EXPECT_EQ(FindEventPattern(QStringLiteral("RWSEB"), QStringLiteral("RWS")), (std::vector<int>{-1}));
    EXPECT_EQ(FindEventPattern(QStringLiteral("RWBWDBWBW"), QStringLiteral("DBWBW")), (std::vector<int>{3}));
}

TEST(EventPattern, WorkPatternsForEachNumberOfShifts)
{
    // The pattern looked for is W, then SE n times, then the tail, for n from 1 while 2n is within
    // maxBetween. The vectors entries and pairs run in parallel, one element per match.
    const struct
    {
        const char *events;
        const char *tail;
        int maxBetween;
        std::vector<int> entries;
        std::vector<int> pairs;
    } cases[] = {
        // rules 4 and 5 on one work day followed by another
        {"RWSEBWSEBW", "BWS", 2, {0}, {1}},
        // the base pattern with no pairs is another rule's
        {"RWBWS", "BWS", 2, {}, {}},
        // two shifts in one waking day need 2n <= 4
        {"RWSESEBWS", "BWS", 4, {0}, {2}},
        {"RWSESEBWS", "BWS", 2, {}, {}},
        // n = 1 occurrences come before n = 2 ones, whatever their position
        {"RWSESEBWSEBWSEBWS", "BWS", 4, {6, 10, 0}, {1, 1, 2}},
        {"RWSEBWBW", "BWBW", 2, {0}, {1}},
        {"RWSEBWD", "BWD", 2, {0}, {1}},
        {"RWSEB", "BWS", 2, {}, {}},
    };
    for (const auto &c : cases) {
        const auto matches =
            FindWorkPatterns(QString::fromLatin1(c.events), QString::fromLatin1(c.tail), c.maxBetween);
        EXPECT_EQ(Entries(matches), c.entries) << c.events << " " << c.tail;
        std::vector<int> pairs;
        for (const TWorkPatternMatch &match : matches)
            pairs.push_back(match.Pairs);
        EXPECT_EQ(pairs, c.pairs) << c.events << " " << c.tail;
    }
}

TEST(EventPattern, WorkPatternSearchStaysLinearOnALongRecord)
{
    // 2000 days of W S E B make an 8000-letter string; every W but the last starts a match.
    QString events = QStringLiteral("R");
    for (int i = 0; i < 2000; ++i)
        events += QStringLiteral("WSEB");
    // This last WS completes the tail BWS for the final day, so the count is 2000 and not 1999.
    events += QStringLiteral("WS");
    EXPECT_EQ(FindWorkPatterns(events, QStringLiteral("BWS"), 2).size(), 2000u);
}

TEST(EventPattern, OneReadingOfTheStringAnswersEveryPatternInTurn)
{
    // Random strings of the event letters, each read once and asked every pattern of the rules in
    // turn: each answer is that of a plain search of the whole string.
    std::mt19937 random(56);
    // W, S, E and B stand twice in the list and D and ? once, so each of the four is drawn twice
    // as often and work patterns turn up more readily.
    const QString letters = QStringLiteral("WSEBWSEBD?");
    const QString patterns[] = {QStringLiteral("WBWS"),  QStringLiteral("WBWBW"), QStringLiteral("RWBW"),
                                QStringLiteral("DBWBW"), QStringLiteral("RWS"),   QStringLiteral("DBWS"),
                                QStringLiteral("WDBW"),  QStringLiteral("?"),     QString()};
    const QString tails[] = {QStringLiteral("BWS"), QStringLiteral("BWB"), QStringLiteral("BWD"),
                             QStringLiteral("BWBW"), QStringLiteral("BWBWS")};
    for (int round = 0; round < 300; ++round) {
        QString events = QStringLiteral("R");
        for (int n = std::uniform_int_distribution<int>(0, 30)(random); n > 0; --n)
            events += letters[std::uniform_int_distribution<int>(0, letters.size() - 1)(random)];
        SCOPED_TRACE(events.toStdString());
        // One object serves all the questions of a round, so an answer altered by an earlier
        // question would differ from the fresh scan.
        const TEventPatterns found(events);
        const auto everywhere = [&](const QString &pattern) {
            std::vector<int> entries;
            // The bound takes in the last position where the pattern still fits, and a pattern
            // longer than the string gives no step at all. The result is at - 1 because of the
            // leading R.
            for (int at = 0; at + pattern.size() <= events.size(); ++at)
                if (QStringView(events).sliced(at, pattern.size()) == pattern)
                    entries.push_back(at - 1);
            return entries;
        };
        for (const QString &pattern : patterns)
            EXPECT_EQ(found.Find(pattern), everywhere(pattern)) << pattern.toStdString();
        for (const QString &tail : tails)
            for (int maxBetween : {2, 4, 6}) {
                // W, n start-end pairs and the tail, for n = 1, 2, ... while 2n <= maxBetween.
                std::vector<int> entries, pairs;
                // This builds the order the search has to keep: matches with one pair from left to
                // right, then those with two, then three. A maxBetween of 6 allows n up to 3.
                for (int n = 1; 2 * n <= maxBetween; ++n)
                    for (int entry :
                         everywhere(QStringLiteral("W") + QStringLiteral("SE").repeated(n) + tail)) {
                        entries.push_back(entry);
                        pairs.push_back(n);
                    }
                const auto matches = found.FindWork(tail, maxBetween);
                EXPECT_EQ(Entries(matches), entries) << tail.toStdString() << maxBetween;
                std::vector<int> foundPairs;
                for (const TWorkPatternMatch &match : matches)
                    foundPairs.push_back(match.Pairs);
                EXPECT_EQ(foundPairs, pairs) << tail.toStdString() << maxBetween;
            }
    }
}
