/*
 * Checks the rules that choose which days or readings survive a curb, apart from the interpreter
 * that applies them. The day functions take one flag per day, true for the kind being counted, and
 * return one keep flag per day. The reading functions work on times or counts and return indexes.
 * Small helpers turn letter patterns and clock times into these inputs, so that the expected
 * results can be read at a glance.
 */
#include "analysis/uinterpreter_selection.h"

#include <gtest/gtest.h>

namespace {

// R for a day of the kind counted, anything else for another.
std::vector<bool> Days(const char *pattern)
{
    std::vector<bool> days;
    for (const char *c = pattern; *c; ++c)
        days.push_back(*c == 'R');
    return days;
}

std::string Kept(const char *pattern, const std::vector<bool> &keep)
{
    // The letters of the days kept, in order. Two choices within one run can give the same
    // letters, so such cases also need a look at the flags themselves.
    std::string kept;
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i])
            kept += pattern[i];
    return kept;
}

std::vector<TDateTime> Times(std::initializer_list<std::pair<int, int>> clock)
{
    std::vector<TDateTime> times;
    for (const auto &[h, m] : clock)
        times.push_back(EncodeDate(2024, 3, 4) + EncodeTime(h, m, 0, 0));
    return times;
}

} // namespace

// A curb limits single runs, so RRRRWR at 2 loses two days of its first run and nothing else.
// CurbDays counts over the whole pattern: RWRRWRW at 3 loses its fourth R although no run is
// longer than two. A limit of 0 removes the counted days altogether.
TEST(InterpreterSelection, CurbsRunsAndDays)
{
    const struct
    {
        const char *days;
        const char *step;
        int limit;
        const char *kept;
    } cases[] = {
        {"RRRRWR", "curb", 2, "RRWR"},   {"RRRRWR", "left curb", 2, "RRWR"}, {"RRRRWRRR", "curb", 0, "W"},
        {"WRWRRW", "curb", 5, "WRWRRW"}, {"RWRRWRW", "days", 3, "RWRRWW"},   {"WWWW", "days", 3, "WWWW"},
    };
    for (const auto &c : cases) {
        const std::vector<bool> days = Days(c.days);
        const std::string step = c.step;
        // A step name other than the two curbs selects CurbDays.
        const std::vector<bool> keep = step == "curb"        ? CurbLongRuns(days, c.limit)
                                       : step == "left curb" ? LeftCurbLongRuns(days, c.limit)
                                                             : CurbDays(days, c.limit);
        EXPECT_EQ(Kept(c.days, keep), c.kept) << c.days << " " << c.step << " " << c.limit;
    }
    // Which days of a run survive: the first two, or the last two.
    EXPECT_EQ(CurbLongRuns(Days("RRRR"), 2), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(LeftCurbLongRuns(Days("RRRR"), 2), (std::vector<bool>{false, false, true, true}));
}

TEST(InterpreterSelection, LeftTrimsLongRunsOnly)
{
    const char *days = "RRRRRRWRRRRWRRRRR";
    // Runs of at least 5 lose their first 2 days. The runs here are 6, 4 and 5 long, so the first
    // and the last are trimmed and the middle one stays whole. Trimming more days than a run has,
    // 9 of 6 below, removes the run.
    const std::vector<bool> keep = LeftTrimLongRuns(Days(days), 5, 2);
    EXPECT_EQ(keep, (std::vector<bool>{false, false, true, true, true, true, true, true, true, true, true,
                                       true, false, false, true, true, true}));
    EXPECT_EQ(LeftTrimLongRuns(Days("RRRRRR"), 5, 0), std::vector<bool>(6, true));
    EXPECT_EQ(LeftTrimLongRuns(Days("RRRRRR"), 5, 9), std::vector<bool>(6, false));
}

// One reading to keep means the first, two mean the first and the last. The third is the one
// nearest the midpoint between those: from 08:00 to 20:00 that is 14:00, and 13:00 wins over
// 12:00. For four readings from 06:00 to 22:00 the ideal inner times are 11:20 and 16:40.
TEST(InterpreterSelection, CurbReadingsKeepsTheEndsAndTheBestSpread)
{
    const struct
    {
        std::vector<TDateTime> times;
        int keep;
        std::vector<int> kept;
    } cases[] = {
        {Times({{8, 0}, {12, 0}, {13, 0}, {20, 0}}), 3, {0, 2, 3}},
        {Times({{8, 0}, {12, 0}, {13, 0}, {20, 0}}), 2, {0, 3}},
        {Times({{8, 0}, {12, 0}, {13, 0}, {20, 0}}), 1, {0}},
        {Times({{8, 0}, {12, 0}, {13, 0}, {20, 0}}), 4, {0, 1, 2, 3}},
        // Equally near the 14:00 midpoint: the earlier; strictly nearer: the later.
        {Times({{8, 0}, {13, 0}, {15, 0}, {20, 0}}), 3, {0, 1, 3}},
        {Times({{8, 0}, {13, 0}, {14, 59}, {20, 0}}), 3, {0, 2, 3}},
        // A reading exactly at the midpoint is neither before nor after it.
        {Times({{8, 0}, {11, 0}, {14, 0}, {20, 0}}), 3, {0, 1, 3}},
        // The corners of the largest polygon lie a third and two thirds along the day.
        {Times({{6, 0}, {7, 0}, {11, 20}, {11, 30}, {16, 40}, {21, 0}, {22, 0}}), 4, {0, 2, 4, 6}},
        // All at one time: the first ones and the last.
        {Times({{8, 0}, {8, 0}, {8, 0}, {8, 0}, {8, 0}}), 3, {0, 1, 4}},
        {Times({{8, 0}, {8, 0}, {8, 0}, {8, 0}, {8, 0}}), 4, {0, 1, 2, 4}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectCurbReadings(c.times, c.keep), c.kept) << c.times.size() << " keep " << c.keep;
}

TEST(InterpreterSelection, CurbReadingsOnABusyDayStaysFast)
{
    std::vector<TDateTime> times;
    // Sixty readings a quarter of an hour apart. Keeping ten with fixed ends leaves eight to
    // choose out of 58, about 1.9 thousand million sets if they were tried one by one.
    for (int i = 0; i < 60; ++i)
        times.push_back(EncodeDate(2024, 3, 4) + EncodeTime(6, 0, 0, 0) + i * 15 * OneMinute);
    const std::vector<int> kept = SelectCurbReadings(times, 10);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front(), 0);
    EXPECT_EQ(kept.back(), 59);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    // Finds an index chosen twice. It looks at neighbours, so it relies on the sorted order
    // checked just before.
    EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end());
}

TEST(InterpreterSelection, RandomDrawsBringEveryDayDownOneLevelAtATime)
{
    // The generator's seed is global state, so it has to be set right before the draws.
    RandSeed = 12345;
    // The arguments are the readings per day and the number to bring them down to. A day gets one
    // draw for each reading it must lose: 3 - 2 = 1, 5 - 2 = 3 and none for the day that already
    // has 2.
    const auto draws = RandomCurbDraws({3, 5, 2}, 2);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].size(), 1u);
    EXPECT_EQ(draws[1].size(), 3u);
    EXPECT_TRUE(draws[2].empty());
    // Day 1 draws among 5, then 4, then 3 readings; day 0 among 3.
    EXPECT_LT(draws[1][0], 5);
    EXPECT_LT(draws[1][1], 4);
    EXPECT_LT(draws[1][2], 3);
    EXPECT_LT(draws[0][0], 3);
    // The same seed gives the same draws.
    RandSeed = 12345;
    EXPECT_EQ(RandomCurbDraws({3, 5, 2}, 2), draws);
    // A limit that no day exceeds still returns one list per day, each of them empty.
    EXPECT_EQ(RandomCurbDraws({3, 5, 2}, 5), (std::vector<std::vector<int>>(3)));
}

// The two answers are independent of each other. A non-linear Mini-Wright offers both scales for
// PEF but just its own for FEV1, a linear meter offers only the linear one, and an unknown meter
// or a mix of meters offers neither.
TEST(InterpreterSelection, LinearTypesFromTheMeter)
{
    const struct
    {
        TelvoMeterType meter;
        TDFReadingType reading;
        bool nonLinear, linear;
    } cases[] = {
        {omMiniWrightNonLinear, ortPEF, true, true},
        {omMiniWrightNonLinear, ortFEV1, true, false},
        {omOtherNonLinear, ortPEF, true, false},
        {omMiniWrightLinear, ortPEF, false, true},
        {omAsma1, ortFEV1, false, true},
        {omOtherLinear, ortPEF, false, true},
        {omUnknown, ortPEF, false, false},
        {omVarious, ortPEF, false, false},
    };
    for (const auto &c : cases) {
        const slaLineartypes available = LinearTypesAvailable(c.meter, c.reading);
        EXPECT_EQ(available.NonLinear, c.nonLinear) << c.meter;
        EXPECT_EQ(available.Linear, c.linear) << c.meter;
    }
}
