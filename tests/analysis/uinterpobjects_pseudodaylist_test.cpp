/*
 * Checks the operations that span several pseudo-days: the flat list of items, the search for the
 * next event, the shift types in use, the marking of comments and the different kinds of copy. The
 * tests share one fixture of three days, whose positions they use as fixed day and item numbers.
 * Shifts and wakings are worked out once the days are in the list, and the flat list has to be
 * synchronised before it is read.
 */
#include "pseudodaybuilder.h"

#include <gtest/gtest.h>

namespace {

// Three days: a work day with a reading at work, a rest day, an empty day.
void BuildThreeDays(TPseudoDayList *list)
{
    // Day 0 gets five items, day 1 two and day 2 none. Adding or moving an item here shifts the
    // indexes that the tests below rely on.
    for (int d = 0; d < 3; ++d) {
        auto container = std::make_unique<TPseudoDayContainer>();
        TPseudoDay *day = container->Editable();
        if (d == 0) {
            AddItem(day, oeWakeUp, At(0, 6, 0));
            AddItem(day, oeInterpretedReading, At(0, 6, 10), 420);
            AddItem(day, oeStartWork, At(0, 8, 0));
            AddItem(day, oeInterpretedReading, At(0, 12, 0), 400);
            AddItem(day, oeEndWork, At(0, 16, 0));
        } else if (d == 1) {
            AddItem(day, oeWakeUp, At(1, 7, 0));
            AddItem(day, oeGoToBed, At(1, 22, 0));
        }
        // The span is set by hand from midnight to 23:59:59. Comments are matched against it, so
        // the empty day needs one too.
        day->setStartDT(At(d, 0, 0));
        day->setEndDT(At(d, 23, 59, 59));
        list->Add(container);
    }
    // Both calls work from the items of the days already in the list, so they come after the loop.
    list->setShiftData();
    list->setWakingReadingData();
}

} // namespace

// A second synchronisation rebuilds the list instead of appending to it: the size stays at 5 + 2 +
// 0 = 7. Index 5 is the first item of day 1, which follows the five items of day 0.
TEST(PseudoDayList, SyncLinearListHoldsEachItemOnce)
{
    TPseudoDayListContainer days;
    BuildThreeDays(days.Editable());
    days.Locked()->SyncLinearList();
    days.Locked()->SyncLinearList();
    ASSERT_EQ(days.Locked()->Linearlist().size(), 7u);
    EXPECT_EQ(days.Locked()->Linearlist()[5]->ItemType(), oeWakeUp);
}

TEST(PseudoDayList, NextEventAcrossDays)
{
    TPseudoDayListContainer days;
    BuildThreeDays(days.Editable());
    // The position is passed in and changed in place. It starts on the start of work of day 0, and
    // as neither a wake-up nor a bed follows on that day, the search moves on to item 0 of day 1.
    int day = 0, item = 2;
    days.Locked()->NextEvent(EventTypes({oeWakeUp, oeGoToBed}), day, item);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(item, 0);
    days.Locked()->NextEvent(EventTypes({oeWakeUp, oeGoToBed}), day, item);
    EXPECT_EQ(item, 1);
    // After the bed of day 1 just the empty day is left, so both numbers become -1. A caller has
    // to test for that before using them as indexes.
    days.Locked()->NextEvent(EventTypes({oeWakeUp, oeGoToBed}), day, item);
    EXPECT_EQ(day, -1);
    EXPECT_EQ(item, -1);
}

TEST(PseudoDayList, ShiftTypes)
{
    TPseudoDayListContainer days;
    BuildThreeDays(days.Editable());
    const TelvoShiftTypes shifts = days.Locked()->getShiftTypes();
    EXPECT_TRUE(shifts.test(osDay));
    EXPECT_TRUE(shifts.test(osRest));
    EXPECT_TRUE(shifts.test(osBlank));
    // Rest and blank do not count as work, which leaves the day shift. After the changes below the
    // days are day, night and day, and two different working shifts are counted, not three days.
    EXPECT_EQ(days.Locked()->getNumWorkingShiftTypes(), 1);
    days.Editable()->getPseudoDay(1)->Editable()->setShift(osNight);
    days.Editable()->getPseudoDay(2)->Editable()->setShift(osDay);
    EXPECT_EQ(days.Locked()->getNumWorkingShiftTypes(), 2);
}

TEST(PseudoDayList, DescribeReading)
{
    TPseudoDayListContainer days;
    BuildThreeDays(days.Editable());
    bool mustShow = false;
    // Item 3 is the 12:00 reading, inside the working hours of 08:00 to 16:00. Item 1, at 06:10,
    // is ten minutes after waking and so a waking reading, and that is the case that sets the
    // flag.
    EXPECT_EQ(days.Locked()->DescribeReading(0, 3, mustShow, true),
              QStringLiteral("400, this reading has been Created, at work"));
    EXPECT_FALSE(mustShow);
    EXPECT_EQ(days.Locked()->DescribeReading(0, 1, mustShow, false),
              QStringLiteral("420, this is a waking reading"));
    EXPECT_TRUE(mustShow);
    // An item of -1 or a day past the end gives an empty text and leaves the caller's flag as it
    // was.
    bool untouched = false;
    EXPECT_EQ(days.Locked()->DescribeReading(0, -1, untouched, true), QString());
    EXPECT_EQ(days.Locked()->DescribeReading(3, 0, untouched, true), QString());
    EXPECT_FALSE(untouched);
}

TEST(PseudoDayList, MarkCommentsOnOverlap)
{
    TPseudoDayListContainer days;
    BuildThreeDays(days.Editable());
    TTelvoCommentListContainer comments;
    // The comment runs from noon of day 0 to midnight, which is the very start of day 1. Touching
    // at that one instant is enough for day 1 to get the comment, while day 2 stays free of it and
    // is not excluded.
    auto ending = std::make_unique<TTelvoCommentContainer>(At(0, 12, 0), At(1, 0, 0), QString(),
                                                           QStringLiteral("cold"), false, true);
    comments.Editable()->Add(ending);
    days.Editable()->markComments(*comments.Locked());
    EXPECT_EQ(days.Locked()->getPseudoDayReadOnly(0)->Comments().size(), 1u);
    EXPECT_TRUE(days.Locked()->getPseudoDayReadOnly(0)->Excluded());
    // Ending exactly at the start of day 1.
    EXPECT_EQ(days.Locked()->getPseudoDayReadOnly(1)->Comments().size(), 1u);
    EXPECT_TRUE(days.Locked()->getPseudoDayReadOnly(2)->Comments().empty());
    EXPECT_FALSE(days.Locked()->getPseudoDayReadOnly(2)->Excluded());
}

TEST(PseudoDayList, CopiesAndReferences)
{
    TPseudoDayListContainer days;
    BuildThreeDays(days.Editable());
    days.Editable()->setReadingType(ortFEV1);
    days.Editable()->setPredicted(3.5f);
    days.Locked()->SyncLinearList();

    TPseudoDayListContainer copy;
    // Takes over settings such as the reading type but neither the days nor the flat list,
    // although the source's flat list had been filled just before.
    copy.Editable()->CopyNonListData(*days.Locked());
    EXPECT_EQ(copy.Locked()->Count(), 0);
    EXPECT_TRUE(copy.Locked()->Linearlist().empty());
    EXPECT_EQ(copy.Locked()->ReadingType(), ortFEV1);

    copy.Editable()->Copy(*days.Locked());
    EXPECT_TRUE(copy.Locked()->Equal(*days.Locked()));
    // A full copy is equal in content but holds day objects of its own.
    EXPECT_NE(copy.Locked()->getPseudoDayReadOnly(0), days.Locked()->getPseudoDayReadOnly(0));

    TPseudoDayReadOnlyObjectListContainer references;
    // This list refers to the very same day objects instead of copying them. They belong to the
    // source, which is declared first and so is destroyed last.
    references.Editable()->Copy(*days.Locked());
    EXPECT_EQ(references.Locked()->getPseudoDayReadOnly(0), days.Locked()->getPseudoDayReadOnly(0));
    EXPECT_EQ(references.Locked()->Predicted(), 3.5f);
    EXPECT_EQ(references.Locked()->StartDate(), At(0, 0, 0));
}
