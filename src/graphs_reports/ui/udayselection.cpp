/*
 * Keeps one selection flag per chart day and turns mouse clicks into changes of those flags. Click
 * picks SelectOne, Extend or Toggle from the keys; these share the anchor FLastDaySelected and the
 * end of the last extension, FLastShiftSelected. Runs then gathers the flags into ranges, which
 * SuggestDateRanges turns into dated, named entries. Reset has to give the number of days first,
 * as clicks outside it are ignored.
 */
#include "graphs_reports/ui/udayselection.h"

#include "analysis/uinterpobjects_pseudoday.h"
#include "analysis/uinterpobjects_pseudodaylist.h"
#include "foundation/dates.h"
#include "foundation/jarntypedlists.h"

#include <algorithm>

void TDaySelection::Reset(int dayCount)
{
    // A negative count is treated as 0, which leaves no day to click.
    FSelected.assign(std::max(dayCount, 0), false);
    FLastDaySelected = 0;
    FLastShiftSelected = -1;
}

bool TDaySelection::Selected(int day) const
{
    return Inside(day) && FSelected[day];
}

void TDaySelection::Click(int day, Qt::KeyboardModifiers keys)
{
    if (!Inside(day))
        return;
    const bool shift = keys.testFlag(Qt::ShiftModifier);
    const bool ctrl = keys.testFlag(Qt::ControlModifier);
    if (shift && !ctrl)
        Extend(day);
    else if (ctrl && !shift)
        Toggle(day);
    else if (!shift && !ctrl)
        SelectOne(day);
}

void TDaySelection::SelectOne(int day)
{
    if (!Inside(day))
        return;
    std::fill(FSelected.begin(), FSelected.end(), false);
    FSelected[day] = true;
    FLastDaySelected = day;
    FLastShiftSelected = -1;
}

void TDaySelection::Extend(int day)
{
    if (!Inside(day) || day == FLastDaySelected)
        return;
    // Clearing comes first because it may wipe the anchor too. With anchor 5 and extension 9, a
    // Shift click on 3 clears 3 to 9 and then sets 3 to 5.
    if (FLastShiftSelected >= 0)
        SetRange(FLastShiftSelected, day, false);
    SetRange(FLastDaySelected, day, true);
    FLastShiftSelected = day;
}

void TDaySelection::Toggle(int day)
{
    if (!Inside(day))
        return;
    if (FSelected[day]) {
        FSelected[day] = false;
    } else {
        FSelected[day] = true;
        FLastDaySelected = day;
    }
    // Forgetting the extension keeps the next Shift click from clearing days. Switching a day off
    // leaves the anchor where it was.
    FLastShiftSelected = -1;
}

void TDaySelection::SetRange(int from, int to, bool value)
{
    // The ends may come in either order. Callers have checked a day with Inside, so Count() is at
    // least 1 and the clamp bounds are valid.
    const int first = std::clamp(std::min(from, to), 0, Count() - 1);
    const int last = std::clamp(std::max(from, to), 0, Count() - 1);
    for (int day = first; day <= last; ++day)
        FSelected[day] = value;
}

std::vector<std::pair<int, int>> TDaySelection::Runs() const
{
    std::vector<std::pair<int, int>> runs;
    for (int day = 0; day < Count(); ++day) {
        if (!FSelected[day])
            continue;
        // Flags 1, 1, 0, 1 give the runs (0, 1) and (3, 3).
        if (!runs.empty() && runs.back().second == day - 1)
            runs.back().second = day;
        else
            runs.emplace_back(day, day);
    }
    return runs;
}

void TDaySelection::SuggestDateRanges(const TPseudoDayListReadOnly &chartDays,
                                      TJarnDateRangeList &ranges) const
{
    int number = 0;
    for (const auto &[first, last] : Runs()) {
        // Days the chart has no interpreted day for are left out.
        if (last >= chartDays.Count())
            continue;
        const TDateTime start = chartDays.getPseudoDayReadOnly(first)->StartDT();
        const TDateTime end = chartDays.getPseudoDayReadOnly(last)->EndDT();
        // Counted after the test above, so skipped runs leave no gap in the numbers.
        ++number;
        ranges.Add(
            start, end,
            QStringLiteral("Selected Days ") + (number == 1 ? QString() : QString::number(number)) +
                QStringLiteral(" (") +
                DateRangeToText(true, false, QStringLiteral("mmmm"), QStringLiteral("yyyy"), start, end) +
                QLatin1Char(')'));
    }
}

int DayIndexOfDate(const TPseudoDayListReadOnly &days, double start)
{
    for (int i = 0; i < days.Count(); ++i) {
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(i);
        // The end is exclusive: a moment shared by two adjoining days belongs to the later one.
        if (day.StartDT() <= start && start < day.EndDT())
            return i;
    }
    return -1;
}
