/*
 * Checks how clicks build a selection of chart days, and how that selection becomes suggested date
 * ranges. The first test replays clicks on a bare selection and compares the days set and the
 * anchor. The second takes its days from a calculated record, because the ranges get their start
 * and end times from those days. In both, Reset fixes the number of days before the first click.
 */
#include "dialogstesting.h"

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpobjects_pseudoday.h"
#include "analysis/uinterpobjects_pseudodaylist.h"
#include "foundation/jarntypedlists.h"
#include "graphs_reports/ui/udayselection.h"
#include "support/recordingsink.h"

namespace {

// One letter a day: x selected, . not.
QString Marks(const TDaySelection &selection)
{
    QString marks;
    for (int day = 0; day < selection.Count(); ++day)
        marks += selection.Selected(day) ? QLatin1Char('x') : QLatin1Char('.');
    return marks;
}

struct TClick
{
    int Day;
    Qt::KeyboardModifiers Keys;
};

} // namespace

TEST(TDaySelection, ClicksSelectExtendAndToggleFromTheAnchor)
{
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    struct TCase
    {
        const char *Name;
        std::vector<TClick> Clicks;
        QString Marks;
        int Anchor;
    };
    // Each case is played from an empty selection of days 0 to 7. In the third, 3 then Shift+6
    // sets 3 to 6, and Shift+1 replaces that with 1 to 3, clearing 4 to 6 while the anchor stays
    // 3.
    const TCase cases[] = {
        {"a click selects one day", {{2, none}, {4, none}}, "....x...", 4},
        {"shift extends from the anchor", {{2, none}, {5, shift}}, "..xxxx..", 2},
        {"shift back across the anchor shrinks the extension",
         {{3, none}, {6, shift}, {1, shift}},
         ".xxx....",
         3},
        {"shift after ctrl extends from the ctrl-clicked day",
         {{0, none}, {5, ctrl}, {7, shift}},
         "x....xxx",
         5},
        {"ctrl clears a set day, keeping the anchor", {{2, none}, {4, shift}, {3, ctrl}}, "..x.x...", 2},
        {"shift on the anchor does nothing", {{2, none}, {2, shift}}, "..x.....", 2},
        {"ctrl with shift does nothing", {{2, none}, {5, ctrl | shift}}, "..x.....", 2},
        {"a day outside the chart is ignored", {{2, none}, {8, none}, {-1, shift}}, "..x.....", 2},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDaySelection selection;
        selection.Reset(8);
        for (const TClick &click : c.Clicks)
            selection.Click(click.Day, click.Keys);
        // Comparing the whole string also catches a stray day set elsewhere and a changed day
        // count.
        EXPECT_EQ(Marks(selection), c.Marks);
        // After a Shift click this is still the anchor, not the day clicked: 2 then Shift+5 gives
        // 2.
        EXPECT_EQ(selection.LastDaySelected(), c.Anchor);
    }
}

TEST_F(DialogsTest, SelectedRunsAreSuggestedFromTheChartsOwnDays)
{
    TRecordingSink sink;
    const auto data =
        CalculateRecord(*Record->Locked(), *Record->Locked()->Demographic()->Interpretation(), sink);
    const TPseudoDayListReadOnly &days = *data->PseudoDays();
    // With six days or more the last index is at least 5, so day 4 separates it from day 3 and the
    // clicks below make three runs: 0 to 1, 3, and the last day.
    ASSERT_GE(days.Count(), 6);
    TDaySelection selection;
    selection.Reset(days.Count());
    selection.Click(0, Qt::NoModifier);
    selection.Click(1, Qt::ShiftModifier);
    selection.Click(3, Qt::ControlModifier);
    selection.Click(days.Count() - 1, Qt::ControlModifier);

    TJarnDateRangeListContainer ranges;
    selection.SuggestDateRanges(days, *ranges.Editable());
    const TJarnDateRangeListReadOnly &suggested = *ranges.Locked();
    ASSERT_EQ(suggested.Count(), 3);
    EXPECT_EQ(suggested.getDateRangeReadOnly(0)->Description(),
              QStringLiteral("Selected Days  (4th to the 6th of March)"));
    EXPECT_EQ(suggested.getDateRangeReadOnly(0)->StartDT(), days.getPseudoDayReadOnly(0)->StartDT());
    EXPECT_EQ(suggested.getDateRangeReadOnly(0)->EndDT(), days.getPseudoDayReadOnly(1)->EndDT());
    // The prefix is 17 characters long; the number appears from the second range on.
    EXPECT_EQ(suggested.getDateRangeReadOnly(1)->Description().left(17), QStringLiteral("Selected Days 2 ("));
    // A run that reaches the last day is suggested too.
    EXPECT_EQ(suggested.getDateRangeReadOnly(2)->EndDT(),
              days.getPseudoDayReadOnly(days.Count() - 1)->EndDT());

    // Columns the given days do not have suggest nothing.
    selection.Reset(days.Count() + 2);
    // This index is valid for the enlarged selection but lies past the end of the days passed in.
    selection.Click(days.Count() + 1, Qt::NoModifier);
    TJarnDateRangeListContainer none;
    selection.SuggestDateRanges(days, *none.Editable());
    EXPECT_EQ(none.Locked()->Count(), 0);
}
