/*
 * Checks how consecutive days with the same working state are gathered into periods, and how a
 * period finds its days and times. The fixture feeds six days to the list in order, between
 * Initialise and Finalise. Times come from the day list given to Initialise, so a list without one
 * can count days but not date them.
 */
#include "analysis/ucalcobjects_periods.h"

#include "pseudodaybuilder.h"

#include <gtest/gtest.h>

namespace {

// Days from 06:00 to the next day's 06:00: rest, rest, work, work, work, rest; each with one reading.
void BuildDays(TPseudoDayList &days)
{
    for (int d = 0; d < 6; ++d) {
        auto container = std::make_unique<TPseudoDayContainer>();
        TPseudoDay *day = container->Editable();
        AddItem(day, oeInterpretedReading, At(d, 12, 0), 400);
        day->setStartDT(At(d, 6, 0));
        day->setEndDT(At(d + 1, 6, 0));
        days.Add(container);
    }
}

// Periods (0, 2, rest), (2, 3, work), (5, 1, rest) over those days.
class PeriodsOfDays : public testing::Test
{
protected:
    PeriodsOfDays()
    {
        BuildDays(*days.Editable());
        const T3S working[] = {tsNo, tsNo, tsYes, tsYes, tsYes, tsNo};
        TPeriodList &list = *container.Editable();
        list.Initialise(days.Locked());
        TExtendedMaxMinMeanTotalSDContainer pef;
        for (int d = 0; d < 6; ++d)
            list.Update(*pef.Locked(), d, working[d]);
        list.Finalise();
    }

    // The order matters: the periods refer to the days, so the days must be destroyed last, and
    // the reference below is taken from the container, which must exist by then.
    TPseudoDayListContainer days;
    TPeriodListContainer container;
    const TPeriodListReadOnly &periods = *container.Locked();
};

} // namespace

TEST_F(PeriodsOfDays, PeriodsKnowTheirPseudoDaysAndTimes)
{
    ASSERT_EQ(periods.Count(), 3);
    const TOnePeriod &work = *periods.getByIndex(1);
    EXPECT_EQ(work.FirstPseudoDay(), days.Locked()->getByIndex(2));
    EXPECT_EQ(work.LastPseudoDay(), days.Locked()->getByIndex(4));
    EXPECT_EQ(work.getPseudoDay(1), days.Locked()->getByIndex(3));
    EXPECT_EQ(work.StartDT(), At(2, 6, 0));
    EXPECT_EQ(work.EndDT(), At(5, 6, 0));
    // The work period has offsets 0 to 2; offset 3 must raise even though the list has a day after
    // it.
    EXPECT_THROW(work.getPseudoDay(3), ERangeError);
    EXPECT_THROW(work.getPseudoDay(-1), ERangeError);
}

TEST_F(PeriodsOfDays, ByDateFromAStartIndex)
{
    // The search runs forwards and includes a period's end: 06:00 on day 6 finds the last period,
    // 06:01 finds none.
    const struct
    {
        int startIndex;
        TDateTime at;
        int found; // -1: none
        int startAfter;
    } cases[] = {
        {0, At(0, 5, 59), -1, 0},
        {0, At(0, 6, 0), 0, 0},
        {0, At(3, 12, 0), 1, 1},
        // A day boundary belongs to both neighbours; the search from the start index takes the first.
        {0, At(2, 6, 0), 0, 0},
        {1, At(2, 6, 0), 1, 1},
        {2, At(3, 12, 0), -1, 2},
        {1, At(6, 6, 0), 2, 2},
        {0, At(6, 6, 1), -1, 0},
    };
    for (const auto &c : cases) {
        // getByDate moves this index to the period found and leaves it alone when there is none.
        int start = c.startIndex;
        const TOnePeriod *period = periods.getByDate(start, c.at);
        EXPECT_EQ(period, c.found < 0 ? nullptr : periods.getByIndex(c.found)) << c.startIndex << " " << c.at;
        EXPECT_EQ(start, c.startAfter) << c.startIndex << " " << c.at;
    }
}

TEST(PeriodList, APeriodWithoutPseudoDaysCannotTellItsTimes)
{
    TPeriodListContainer container;
    TPeriodList &periods = *container.Editable();
    periods.Initialise();
    TExtendedMaxMinMeanTotalSDContainer pef;
    periods.Update(*pef.Locked(), 0, tsYes);
    EXPECT_EQ(periods.getByIndex(0)->Length(), 1);
    EXPECT_THROW(periods.getByIndex(0)->StartDT(), Exception);
    int start = 0;
    EXPECT_THROW(periods.getByDate(start, At(0, 12, 0)), Exception);
}
