#pragma once
// The days selected on a report window's daily chart, one flag per column of the chart. A click selects
// one day; Shift extends from the anchor, first clearing the previous extension; Ctrl toggles a day, and
// a day it sets becomes the anchor; Ctrl with Shift, and Shift on the anchor, do nothing.
//
// The chart may draw an interpretation without exclusion ranges, whose days differ from the window's:
// the selected days' dates are taken from the chart's own days, never by index from the window's.

#include <Qt>

#include <utility>
#include <vector>

class TJarnDateRangeList;
class TPseudoDayListReadOnly;

// The index of the day among days that holds the moment (a day of another list, found by its start);
// -1 when none does.
int DayIndexOfDate(const TPseudoDayListReadOnly &days, double start);

class TDaySelection
{
public:
    // No day selected out of dayCount; the anchor on the first day, no extension.
    void Reset(int dayCount);
    int Count() const { return int(FSelected.size()); }
    // False for a day outside the chart.
    bool Selected(int day) const;
    int LastDaySelected() const { return FLastDaySelected; }
    int LastShiftSelected() const { return FLastShiftSelected; }

    // A click on the day with the keys held when the mouse went down; a day outside is ignored.
    void Click(int day, Qt::KeyboardModifiers keys);
    void SelectOne(int day);
    void Extend(int day);
    void Toggle(int day);

    // Every maximal run of selected days, first and last day, in order.
    std::vector<std::pair<int, int>> Runs() const;

    // Adds each run as "Selected Days " + its number (nothing for the first, then 2, 3, ...) + " (" + its
    // range in words + ")", from the start of its first to the end of its last day of the chart's days.
    void SuggestDateRanges(const TPseudoDayListReadOnly &chartDays, TJarnDateRangeList &ranges) const;

private:
    bool Inside(int day) const { return day >= 0 && day < Count(); }
    void SetRange(int from, int to, bool value);

    std::vector<bool> FSelected;
    int FLastDaySelected = 0;
    int FLastShiftSelected = -1;
};
