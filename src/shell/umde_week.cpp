/*
 * Maps a time-ordered list of items, and optionally its pseudo-days, onto 168 cells numbered down
 * each column in turn. SetList and the first day choose what is shown, Fill then rebuilds the
 * cells by clock time or by order, and a colouring method runs last because Fill resets the
 * colours. Cells keep indexes rather than items, so hints and item lookups are valid only until
 * the list or the pseudo-days change. Positions before the week are -1 and those after it 168,
 * which lets painting and filling clip ranges without special cases.
 */
#include "shell/umde_week.h"

#include "analysis/ucalcobjects_outliers.h"
#include "analysis/uinterpobjects_pseudodaylist.h"
#include "foundation/dates.h"
#include "foundation/jarntypedlists.h"
#include "record/tdfexceptions.h"
#include "record/uobjects_workexposures.h"
#include "shell/umde_cells.h"

#include <algorithm>

namespace {

// A selection stands when it covers more than one cell.
constexpr TDateTime OneCellOfSelection = 0.0625;

int WholeDay(TDateTime dt)
{
    return CheckedInt32(static_cast<int64_t>(DateOf(dt)));
}

bool IsShownReading(const TSpirometryItemReadOnly &item)
{
    // A record's timeline holds readings; a calculation's list holds their interpreted values.
    return item.ItemType() == oeInterpretedReading || item.ItemType() == oeReading;
}

// The value shown and the reading it was taken from (nullptr for one the interpretation created).
float ShownValue(const TSpirometryItemReadOnly &item, TDFReadingType type,
                 const TSpirometryReadingReadOnly *&source)
{
    // An interpreted item already carries its value, so type matters only for a plain reading,
    // which is its own source.
    if (item.ItemType() == oeInterpretedReading) {
        source = item.AsInterpretedReading()->SolarReading();
        return item.AsInterpretedReading()->Reading();
    }
    source = item.AsReading();
    return source->getValue(type);
}

bool IsShiftBoundary(TelvoEventType type)
{
    return type == oeStartWork || type == oeEndWork || type == oeWakeUp || type == oeGoToBed;
}

TColor ExposureColour(const TWorkExposureListReadOnly &exposures, const TSpirometryItemReadOnly &startWork)
{
    // A start-work whose index is negative or past the end of the exposures is shown white instead
    // of reaching outside the list.
    const int index = startWork.AsStartWork()->ExposureIndex();
    if (index < 0 || index >= exposures.Count())
        return MDEWhite;
    return exposures.getWorkExposureReadOnly(index)->Colour();
}

QString RangeInWords(TDateTime start, TDateTime end)
{
    return DateRangeToText(true, true, QStringLiteral("mmmm"), QStringLiteral("yyyy"), start, end);
}

} // namespace

TMDEPicture MDEEventPicture(TelvoEventType type)
{
    switch (type) {
    case oeWakeUp:
        return mdepWakeUp;
    case oeStartWork:
        return mdepStartWork;
    case oeEndWork:
        return mdepEndWork;
    case oeGoToBed:
        return mdepGoToBed;
    case oeMedication:
        return mdepMedication;
    case oeDiscontinuity:
        return mdepDiscontinuity;
    default:
        throw ETDFException(QStringLiteral("Not an event marker: ") + QString::number(int(type)));
    }
}

// The list

void TMDEWeek::SetList(TSpirometryItemReferences items, const TPseudoDayListReadOnly *days,
                       const TTelvoExtremeReadings *extremes, TDFReadingType readingType)
{
    // The cells still hold indexes into the previous list after this call, so Fill has to run
    // before they are read again.
    FList = std::move(items);
    FPseudoDays = days;
    FReadingType = readingType;
    FExtremes.clear();
    if (extremes)
        FExtremes.assign(extremes->Locked().begin(), extremes->Locked().end());
    // Sorted by address, because ShowReading looks an item up by its pointer: only the very same
    // object counts as outlying, not another with equal values.
    std::sort(FExtremes.begin(), FExtremes.end());
}

TDFReadingType TMDEWeek::ReadingType() const
{
    // The pseudo-days' type wins over the one passed to SetList, so values and their formatting
    // follow the calculation when there is one.
    return FPseudoDays ? FPseudoDays->ReadingType() : FReadingType;
}

int TMDEWeek::IndexAtOrAfter(TDateTime dt) const
{
    // Relies on the list being in time order. Among items with equal times it gives the first, and
    // the list's size when all are earlier.
    const auto found = std::lower_bound(
        FList.begin(), FList.end(), dt,
        [](const TSpirometryItemReadOnly *item, TDateTime when) { return item->DateTime() < when; });
    return static_cast<int>(found - FList.begin());
}

// Days and moves

void TMDEWeek::setFirstDayDate(TDateTime date)
{
    FFirstDayDate = WholeDay(date);
}

int TMDEWeek::FirstDay() const
{
    const int first = WholeDay(FFirstDayDate);
    // Counts calendar dates: a list starting on day 45000 with 45007 in the first column gives 7.
    // The result is negative when the view starts before the list, so callers check it before
    // using it as a pseudo-day index. An empty list gives the date itself.
    return FList.empty() ? first : CheckedSub(first, WholeDay(FList.front()->DateTime()));
}

int TMDEWeek::ListFirstDay() const
{
    // at() throws for an empty list, so the moves below test for one first.
    return DataSheetCellOfDateTime(FList.at(0)->DateTime()).Day;
}

int TMDEWeek::ListLastDay() const
{
    return DataSheetCellOfDateTime(FList.at(FList.size() - 1)->DateTime()).Day;
}

bool TMDEWeek::ShowsDays(int first, int last) const
{
    const int shownFirst = WholeDay(FFirstDayDate);
    // Two ranges of days overlap when each starts before the other ends. With 100 to 106 shown,
    // days 98 to 100 count and days 107 to 110 do not.
    return first < shownFirst + MDEDays && last >= shownFirst;
}

void TMDEWeek::GoToStart()
{
    if (!FList.empty())
        FFirstDayDate = ListFirstDay();
}

void TMDEWeek::GoToEnd()
{
    // The list's last day lands in the seventh column: last day 45010 puts 45004 first, even if
    // the list begins later than that.
    if (!FList.empty())
        FFirstDayDate = ListLastDay() - (MDEDays - 1);
}

void TMDEWeek::MoveDays(int days)
{
    // No limits are applied here; ClampFirstDay does that separately.
    FFirstDayDate += days;
}

void TMDEWeek::ClampFirstDay(bool editing)
{
    // While editing the view may leave the list's days, so items can be put before its start or
    // after its end. Otherwise a list covering days 45000 to 45003 is first raised to 45000 and
    // then lowered to 44997.
    if (!editing && !FList.empty()) {
        // Raised first, then lowered: a list shorter than a week ends in the last column.
        if (FFirstDayDate < ListFirstDay())
            FFirstDayDate = ListFirstDay();
        if (FFirstDayDate > ListLastDay() - (MDEDays - 1))
            FFirstDayDate = ListLastDay() - (MDEDays - 1);
    }
    // 1 January 1900, the earliest date a record holds.
    FFirstDayDate = std::max(FFirstDayDate, 2.0);
}

bool TMDEWeek::GoToDateTime(TDateTime dt, TMDECellPlace &cell)
{
    const int day = DataSheetCellOfDateTime(dt).Day;
    const int first = WholeDay(FFirstDayDate);
    const bool move = day < first || day >= first + MDEDays;
    // The move comes before the cell lookup, since CellOfDateTime leaves the cell untouched for a
    // moment outside the week.
    if (move)
        FFirstDayDate = day - 1;
    CellOfDateTime(dt, cell);
    return move;
}

// Cells of moments and items

TDateTime TMDEWeek::CellDateTime(int row, int column) const
{
    // Row 23 adds a whole day, so the last cell of a column is midnight at the start of the next
    // date: with first day 45000, row 23 of column 0 is 45001.
    return FFirstDayDate + column + (row + 1) / 24.0;
}

int TMDEWeek::PositionOfDateTime(TDateTime dt) const
{
    // The day comes from the cell rather than the calendar date, so a moment just after midnight
    // counts in the previous column. 09:10 in the third column is row 8, position 2 * 24 + 8 = 56.
    const TDataSheetCell cell = DataSheetCellOfDateTime(dt);
    const int column = cell.Day - WholeDay(FFirstDayDate);
    if (column < 0)
        return -1;
    if (column >= MDEDays)
        return MDECellCount;
    return Position(cell.Row, column);
}

bool TMDEWeek::CellOfDateTime(TDateTime dt, TMDECellPlace &cell) const
{
    const int position = PositionOfDateTime(dt);
    if (position < 0 || position >= MDECellCount)
        return false;
    // Undoes Position: 56 gives row 56 % 24 = 8 and column 56 / 24 = 2.
    cell = {position % MDEHours, position / MDEHours};
    return true;
}

int TMDEWeek::PositionOfDayItem(int day, int item) const
{
    const int column = day - FirstDay();
    if (column < 0)
        return -1;
    if (column >= MDEDays)
        return MDECellCount;
    // A pseudo-day with more than 24 items has its surplus in row 23, the same rule that
    // FillByOrder uses, so colours and contents agree.
    return Position(std::min(item, MDEHours - 1), column);
}

const TSpirometryItemReadOnly *TMDEWeek::DayItem(const TMDEDayItem &item) const
{
    // Needs pseudo-days to be set, and indexes that come from the last Fill with those same
    // pseudo-days.
    return FPseudoDays->getPseudoDayReadOnly(item.Day)->Records()->getSpirometryReadOnly(item.Item);
}

int TMDEWeek::FirstDayOfWeek() const
{
    // A day that starts on the day before the week may run into it.
    const TDateTime from = FFirstDayDate - 1;
    // The binary search finds the first pseudo-day starting at or after the margin day. The second
    // loop then steps back over those that started earlier but still end after it, stopping at the
    // first that does not. Pseudo-days must therefore be in order of their start.
    int low = 0, high = FPseudoDays->Count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (FPseudoDays->getPseudoDayReadOnly(middle)->StartDT() < from)
            low = middle + 1;
        else
            high = middle;
    }
    while (low > 0 && FPseudoDays->getPseudoDayReadOnly(low - 1)->EndDT() >= from)
        --low;
    return low;
}

// Filling

void TMDEWeek::Clear()
{
    for (TMDECell &cell : FCells) {
        cell.Text.clear();
        cell.Bold = cell.Italic = cell.StrikeOut = false;
        cell.Picture = mdepNone;
        // Every fill turns the cells white, so a colouring done before Fill is lost.
        cell.Colour = MDEWhite;
        cell.Readings.clear();
        cell.Events.clear();
        cell.DayReadings.clear();
        cell.DayEvents.clear();
    }
    for (int column = 0; column < MDEDays; ++column) {
        FReadingMarks[column].clear();
        FEventMarks[column].clear();
    }
}

void TMDEWeek::Fill()
{
    Clear();
    if (FDisplayMode == mdedByDateTimeSolar)
        FillByDate();
    else
        FillByOrder();
}

void TMDEWeek::FillByDate()
{
    const int count = static_cast<int>(FList.size());
    // Items before 00:30 of the first day belong to the day before and are passed over.
    for (int i = IndexAtOrAfter(FFirstDayDate); i < count; ++i) {
        const TSpirometryItemReadOnly &item = *FList[i];
        const int position = PositionOfDateTime(item.DateTime());
        // Moments in the first half hour after midnight map to -1. They are skipped, not a reason
        // to stop, because later items do fall in the week; a position past the end does stop the
        // walk, as the list is in time order.
        if (position < 0)
            continue;
        if (position >= MDECellCount)
            break;
        TMDECell &cell = CellAt(position);
        const int column = position / MDEHours;
        if (IsShownReading(item)) {
            // The index goes in before the cell is shown, since ShowReading and ShowEvent count
            // what the cell already holds to detect an overlap.
            cell.Readings.push_back(i);
            FReadingMarks[column].push_back({item.DateTime(), i});
            ShowReading(cell, item);
        } else if (item.IsEventMarker()) {
            cell.Events.push_back(i);
            FEventMarks[column].push_back({item.DateTime(), i});
            ShowEvent(cell, item);
        }
    }
    if (!FPseudoDays)
        return;
    // One day more than the week is allowed before stopping, as a margin for pseudo-days whose
    // items reach back from their start.
    const TDateTime after = FFirstDayDate + MDEDays + 1;
    for (int d = FirstDayOfWeek(); d < FPseudoDays->Count(); ++d) {
        const TPseudoDayReadOnly &day = *FPseudoDays->getPseudoDayReadOnly(d);
        if (day.StartDT() >= after)
            break;
        const TSpirometryListReadOnly &records = *day.Records();
        for (int i = 0; i < records.Count(); ++i) {
            const TSpirometryItemReadOnly &item = *records.getSpirometryReadOnly(i);
            const int position = PositionOfDateTime(item.DateTime());
            // Items outside the week are skipped one by one, because a pseudo-day may begin before
            // the week and run into it. Only the indexes are stored in this pass: text and
            // pictures were set from the list above.
            if (position < 0 || position >= MDECellCount)
                continue;
            if (IsShownReading(item))
                CellAt(position).DayReadings.push_back({d, i});
            else if (item.IsEventMarker())
                CellAt(position).DayEvents.push_back({d, i});
        }
    }
}

void TMDEWeek::FillByOrder()
{
    if (!FPseudoDays)
        return;
    const int first = FirstDay();
    for (int column = 0; column < MDEDays; ++column) {
        // The pseudo-day index is the column plus FirstDay, so columns before the first pseudo-day
        // or after the last stay empty.
        const int d = first + column;
        if (d < 0 || d >= FPseudoDays->Count())
            continue;
        const TSpirometryListReadOnly &records = *FPseudoDays->getPseudoDayReadOnly(d)->Records();
        for (int i = 0; i < records.Count(); ++i) {
            const TSpirometryItemReadOnly &item = *records.getSpirometryReadOnly(i);
            // Items 23 and later share the last row. With 26 items, rows 0 to 22 hold one each and
            // row 23 holds three, which read "Overlap" if two or more are readings.
            TMDECell &cell = CellAt(Position(std::min(i, MDEHours - 1), column));
            if (IsShownReading(item)) {
                cell.DayReadings.push_back({d, i});
                ShowReading(cell, item);
            } else if (item.IsEventMarker()) {
                cell.DayEvents.push_back({d, i});
                ShowEvent(cell, item);
            }
        }
    }
}

void TMDEWeek::ShowReading(TMDECell &cell, const TSpirometryItemReadOnly &item)
{
    const TSpirometryReadingReadOnly *source = nullptr;
    const float value = ShownValue(item, ReadingType(), source);
    // By order the list indexes are never filled, so the count has to come from the pseudo-day
    // items; by date those are added only after the text is set.
    const size_t shown = FDisplayMode == mdedByDateTimeSolar ? cell.Readings.size() : cell.DayReadings.size();
    if (shown > 1) {
        cell.Text = QStringLiteral("Overlap");
    } else {
        cell.Text = FormatReadingValue(ReadingType(), value);
        cell.Bold = cell.Italic = cell.StrikeOut = false;
    }
    // The styles of every reading in the cell add up.
    if (std::binary_search(FExtremes.begin(), FExtremes.end(), &item))
        cell.Bold = true;
    // A reading found bad is italic as well as struck out, since its status is also not the
    // unassigned one.
    if (source && source->Status() != rcsUnassigned)
        cell.Italic = true;
    if (source && source->Status() == rcsNotOK)
        cell.StrikeOut = true;
}

void TMDEWeek::ShowEvent(TMDECell &cell, const TSpirometryItemReadOnly &item)
{
    // Looked up even when the cell will show the picture for several events, so an unknown kind
    // throws in either case.
    const TMDEPicture picture = MDEEventPicture(item.ItemType());
    // Only one of the two lists has entries while this runs, depending on the display mode, so the
    // larger size is the number of events so far.
    const size_t shown = std::max(cell.Events.size(), cell.DayEvents.size());
    cell.Picture = shown > 1 ? mdepSeveralEvents : picture;
}

// Labels and strips

QString TMDEWeek::CornerText() const
{
    return FDisplayMode == mdedByDateTimeSolar ? QStringLiteral("Time") : QStringLiteral("Order");
}

QString TMDEWeek::DayHeader(int column) const
{
    if (FDisplayMode == mdedByDateTimeSolar)
        return FormatDateTime(QStringLiteral("ddd dd mmm"), FFirstDayDate + column);
    // Numbers start at 1: with FirstDay 7, column 0 reads "Pseudo 8". Without pseudo-days the
    // columns are simply 1 to 7.
    const int first = FPseudoDays && FPseudoDays->Count() > 0 ? FirstDay() : 0;
    return QStringLiteral("Pseudo ") + QString::number(first + column + 1);
}

QString TMDEWeek::YearText() const
{
    return FDisplayMode == mdedByDateTimeSolar ? FormatDateTime(QStringLiteral("yyyy"), FFirstDayDate)
                                               : QString();
}

QString TMDEWeek::HourLabel(int row) const
{
    // Row 0 is 1 am and row 23 midnight at the end of the day.
    return FDisplayMode == mdedByDateTimeSolar ? FormatDateTime(QStringLiteral("h am/pm"), (row + 1) / 24.0)
                                               : QString::number(row + 1);
}

TDateTime TMDEWeek::StripStart(int column) const
{
    // Half an hour before the 1 am row plus a second: a strip runs from 00:30:01 to 00:29:59 the
    // next day, so neighbouring strips share no moment.
    return CellDateTime(0, column) - 1.0 / 48 + OneSecond;
}

TDateTime TMDEWeek::StripEnd(int column) const
{
    return StripStart(column) + 1 - 2 * OneSecond;
}

// Hints and the items of a cell

std::vector<const TSpirometryItemReadOnly *> TMDEWeek::CellReadings(int row, int column) const
{
    std::vector<const TSpirometryItemReadOnly *> items;
    const TMDECell &cell = Cell(row, column);
    // With pseudo-days the items come from them, as hints describe the calculation's view; without
    // them the list indexes are used, which are filled by date only. The pointers stay owned by
    // their lists.
    if (FPseudoDays)
        for (const TMDEDayItem &item : cell.DayReadings)
            items.push_back(DayItem(item));
    else
        for (int index : cell.Readings)
            items.push_back(FList.at(index));
    return items;
}

std::vector<const TSpirometryItemReadOnly *> TMDEWeek::CellEvents(int row, int column) const
{
    std::vector<const TSpirometryItemReadOnly *> items;
    const TMDECell &cell = Cell(row, column);
    if (FPseudoDays)
        for (const TMDEDayItem &item : cell.DayEvents)
            items.push_back(DayItem(item));
    else
        for (int index : cell.Events)
            items.push_back(FList.at(index));
    return items;
}

QString TMDEWeek::CellHint(int row, int column) const
{
    if (!FPseudoDays)
        return QString();
    QStringList lines;
    for (const TMDEDayItem &item : Cell(row, column).DayReadings) {
        bool mustShow = false;
        lines << FPseudoDays->DescribeReading(item.Day, item.Item, mustShow, true);
    }
    return lines.join(QLatin1Char('\n'));
}

QString TMDEWeek::EventHint(int row, int column) const
{
    QStringList lines;
    // CellEvents falls back to the list, so event hints appear without pseudo-days too, unlike the
    // reading hints.
    for (const TSpirometryItemReadOnly *item : CellEvents(row, column))
        lines << EventDesc(item->ItemType()) +
                     FormatDateTime(QStringLiteral(", d mmmm h:nn am/pm"), item->DateTime());
    return lines.join(QLatin1Char('\n'));
}

QString TMDEWeek::DayHint(int column) const
{
    // The column's offset from the list's first date serves as the pseudo-day index in both
    // display modes.
    const int day = FirstDay() + column;
    if (!FPseudoDays || day < 0 || day >= FPseudoDays->Count())
        return QString();
    return FPseudoDays->DescribeDay(day);
}

// Colours

void TMDEWeek::Paint(int from, int to, TColor colour)
{
    // Both ends are included and clipped to the grid, and a range whose end lies before its start
    // paints nothing. Callers depend on this: they pass -1 and 168 freely, and ranges such as
    // start + 1 to end - 1 that can be empty.
    for (int position = std::max(from, 0); position <= std::min(to, MDECellCount - 1); ++position)
        CellAt(position).Colour = colour;
}

void TMDEWeek::ColourByWorkExposure(const TWorkExposureListReadOnly &exposures, TDateTime selStart,
                                    TDateTime selEnd)
{
    if (FDisplayMode == mdedByDateTimeSolar)
        ColourByDate(exposures, selStart, selEnd);
    else
        ColourByOrder(exposures);
}

void TMDEWeek::ColourByDate(const TWorkExposureListReadOnly &exposures, TDateTime selStart, TDateTime selEnd)
{
    // The default arguments give a width of 0, which means no selection.
    const bool selection = selEnd - selStart > OneCellOfSelection;
    const int count = static_cast<int>(FList.size());
    // E: the first end-work later than the cell; S: its shift's start-work, or -1.
    int end = -1, start = -1;
    int searchFrom = IndexAtOrAfter(CellDateTime(0, 0));
    bool noMoreEnds = false;
    for (int column = 0; column < MDEDays; ++column)
        for (int row = 0; row < MDEHours; ++row) {
            const TDateTime t = CellDateTime(row, column);
            // Cells are visited in time order, so the end-work found for one cell serves the
            // following ones until the cell's hour reaches it. The flag stops the list being
            // searched again for every remaining cell once no end-work is left.
            if (!noMoreEnds && (end < 0 || FList[end]->DateTime() <= t)) {
                end = -1;
                for (int i = searchFrom; i < count; ++i)
                    if (FList[i]->ItemType() == oeEndWork && FList[i]->DateTime() > t) {
                        end = i;
                        break;
                    }
                noMoreEnds = end < 0;
                searchFrom = end + 1;
                // The shift's start is the nearest boundary before its end, when that is a start-work.
                start = -1;
                for (int i = end - 1; i >= 0 && end >= 0; --i)
                    if (IsShiftBoundary(FList[i]->ItemType())) {
                        if (FList[i]->ItemType() == oeStartWork)
                            start = i;
                        break;
                    }
            }
            TColor colour = MDEWhite;
            // A shift from 05:59 to 14:01 colours the cells from 6 am to 2 pm. A start-work with
            // no end-work after it colours nothing here, whereas ColourByOrder carries it on to
            // the last item.
            if (end >= 0 && start >= 0 && FList[start]->DateTime() <= t && t <= FList[end]->DateTime())
                colour = ExposureColour(exposures, *FList[start]);
            // The selection is applied after the exposure colour, which it takes as its base, so
            // the shift remains visible beneath it.
            if (selection && selStart <= t && t <= selEnd)
                colour = SelectedCellColour(colour);
            CellAt(Position(row, column)).Colour = colour;
        }
}

void TMDEWeek::ColourByOrder(const TWorkExposureListReadOnly &exposures)
{
    Paint(0, MDECellCount - 1, MDEWhite);
    if (!FPseudoDays || FPseudoDays->Count() == 0)
        return;
    const int days = FPseudoDays->Count();
    const auto records = [this](int d) { return FPseudoDays->getPseudoDayReadOnly(d)->Records(); };
    const auto type = [&](int d, int i) { return records(d)->getSpirometryReadOnly(i)->ItemType(); };
    // From the nearest start-work or end-work before the week, so that a shift running into it counts.
    int d = std::clamp(FirstDay(), 0, days - 1), i = 0;
    // Empty pseudo-days are passed over. If the nearest boundary is an end-work, the main loop
    // starts on it and skips it; if it is a start-work, that shift is painted from the first cell
    // of the week.
    for (int bd = d - 1, found = 0; bd >= 0 && !found; --bd)
        for (int bi = records(bd)->Count() - 1; bi >= 0; --bi)
            if (type(bd, bi) == oeStartWork || type(bd, bi) == oeEndWork) {
                d = bd;
                i = bi;
                found = 1;
                break;
            }
    const int lastColumnDay = FirstDay() + MDEDays - 1;
    // Only the first pseudo-day begins at the item found above; the step sets i back to 0 for each
    // later one.
    for (; d < days && d <= lastColumnDay; ++d, i = 0)
        for (; i < records(d)->Count(); ++i) {
            if (type(d, i) != oeStartWork)
                continue;
            // The next end-work after it, or the last item of the last pseudo-day.
            int ed = days - 1, ei = records(days - 1)->Count() - 1;
            // Looks through the rest of this pseudo-day first, then through whole ones, past the
            // week if needed. An end beyond the last column gives 168, which Paint cuts off.
            for (int sd = d, si = i + 1, found = 0; sd < days && !found; ++sd, si = 0)
                for (; si < records(sd)->Count(); ++si)
                    if (type(sd, si) == oeEndWork) {
                        ed = sd;
                        ei = si;
                        found = 1;
                        break;
                    }
            // A start-work as item 3 and an end-work as item 10 of the second column paint
            // positions 27 to 34. The maximum keeps the item index at 0 when the last pseudo-day
            // is empty.
            Paint(PositionOfDayItem(d, i), PositionOfDayItem(ed, std::max(ei, 0)),
                  ExposureColour(exposures, *records(d)->getSpirometryReadOnly(i)));
        }
}

void TMDEWeek::ColourByDayInterpretation(const std::vector<TMDEDaySpan> &days)
{
    Paint(0, MDECellCount - 1, MDEWhite);
    const int count = static_cast<int>(days.size());
    int k = static_cast<int>(
        std::lower_bound(days.begin(), days.end(), FFirstDayDate - 2,
                         [](const TMDEDaySpan &day, TDateTime when) { return day.Start < when; }) -
        days.begin());
    // Steps back over days that began earlier but still reach the day before the week or later, so
    // one running into the first column is not missed.
    while (k > 0 && days[k - 1].End >= FFirstDayDate - 1)
        --k;
    bool previous = false;
    TDateTime previousEnd = 0;
    int previousEndCell = -1;
    for (; k < count; ++k) {
        const TMDEDaySpan &day = days[k];
        const int startCell = PositionOfDateTime(day.Start);
        const int endCell = PositionOfDateTime(day.End);
        if (startCell >= MDECellCount)
            break;
        if (endCell >= 0) {
            // The parity is that of the index in the whole list, so a day keeps its colour when
            // the view scrolls.
            const TColor colour = k % 2 == 0 ? MDEEvenDayTeal : MDEOddDayBlue;
            if (previous && previousEnd >= day.Start && previousEnd >= FFirstDayDate) {
                // If the previous day ends in cell 30 and this one covers 28 to 50, cells 29 and
                // 30 turn red, 31 to 49 take the day's colour and 50 goes grey, while 28 keeps its
                // earlier colour.
                Paint(startCell + 1, previousEndCell, MDEOverlapRed);
                // Painted separately because the range above is empty when this day starts in the
                // very cell where the previous one ended.
                Paint(previousEndCell, previousEndCell, MDEOverlapRed);
                Paint(previousEndCell + 1, endCell - 1, colour);
                if (day.End > previousEnd)
                    Paint(endCell, endCell, MDEDayEndGrey);
            } else {
                // If the previous day ends in cell 30 and this one covers 38 to 53, cells 31 to 37
                // are white and 39 to 52 coloured. The grey ends are painted last, so a day within
                // a single cell is still marked.
                Paint(previousEndCell + 1, startCell - 1, MDEWhite);
                Paint(startCell + 1, endCell - 1, colour);
                Paint(startCell, startCell, MDEDayEndGrey);
                Paint(endCell, endCell, MDEDayEndGrey);
            }
        }
        // Days that ended before the week are recorded too; their end cell is -1, so the white gap
        // before the next day begins at cell 0.
        previous = true;
        previousEnd = day.End;
        previousEndCell = endCell;
    }
    if (previous)
        Paint(previousEndCell + 1, MDECellCount - 1, MDEWhite);
}

// The shift of a moment and the ranges offered to other windows

int TMDEWeek::IndexAfterDateTime(TDateTime dt) const
{
    // Items at exactly dt come before the result, so it is also where a new item would go to
    // follow its equals.
    const auto after = std::upper_bound(
        FList.begin(), FList.end(), dt,
        [](TDateTime when, const TSpirometryItemReadOnly *item) { return when < item->DateTime(); });
    return static_cast<int>(after - FList.begin());
}

int TMDEWeek::ShiftStartIndex(TDateTime dt) const
{
    // Starts at the last item not later than dt, so a start-work at that very moment counts as
    // inside and an end-work as outside. Wake-ups and bedtimes are passed over here, while
    // ColourByDate lets them break a shift.
    for (int i = IndexAfterDateTime(dt) - 1; i >= 0; --i) {
        const TelvoEventType type = FList[i]->ItemType();
        if (type == oeStartWork)
            return i;
        if (type == oeEndWork)
            return -1;
    }
    return -1;
}

void TMDEWeek::SuggestDateRanges(TJarnDateRangeList &ranges, TDateTime focused, TDateTime recordFirst,
                                 TDateTime recordLast) const
{
    if (focused > 0) {
        const TDateTime day = WholeDay(focused);
        // The range ends at 23:59:59, which keeps the next date out of its wording.
        ranges.Add(day, day + 1 - OneSecond,
                   QStringLiteral("Current Day (") + RangeInWords(day, day + 1 - OneSecond) +
                       QLatin1Char(')'));
    }
    // The week is cut to the record's span. One lying wholly outside it leaves start later than
    // end, and is then not offered.
    const TDateTime start = std::max(FFirstDayDate, recordFirst);
    const TDateTime end = std::min(FFirstDayDate + MDEDays, recordLast);
    // An empty record has no week to offer.
    if (start <= end)
        ranges.Add(start, end,
                   QStringLiteral("Current Week (") + RangeInWords(start, end) + QLatin1Char(')'));
}
