#pragma once
// The week that the data sheet shows: seven day columns of twenty-four hour rows, what each of the 168
// cells holds (the reading's text and font, the event's picture, the items behind both), the labels, the
// marks of the day strips, the cells' colours, and moving through the record. Nothing here is a widget:
// the data-sheet window paints what the week holds.
//
// By date a cell holds the moments within half an hour of its row's label (DataSheetCellOfDateTime); by
// order a column is a pseudo-day and a row the item's place within it.
//
// Only one week is ever filled, so the cost does not grow with the record: the week's first item is
// found by binary search and the walk stops after the week; pseudo-days are found by their start.
//
// Ownership: the week refers to the items and pseudo-days it is given (a calculation's, or a record's
// timeline) and keeps no copy; give it new ones, or none, before those change.

#include "analysis/uinterpobjects_pseudoday.h"
#include "foundation/telvoconstants.h"
#include "shell/umde_colours.h"

#include <QString>

#include <array>
#include <vector>

class TJarnDateRangeList;
class TPseudoDayListReadOnly;
class TTelvoExtremeReadings;
class TWorkExposureListReadOnly;

enum TMDEDisplayMode
{
    // Cells by clock time.
    mdedByDateTimeSolar,
    // Cells by position within each pseudo-day.
    mdedByOrderInterpreted
};

constexpr int MDEDays = 7;
constexpr int MDEHours = 24;
constexpr int MDECellCount = MDEDays * MDEHours;

// The pictures of the events, in the order of the data sheet's picture list.
enum TMDEPicture
{
    mdepNone = -1,
    mdepWakeUp,
    mdepStartWork,
    mdepEndWork,
    mdepGoToBed,
    mdepMedication,
    // Two or more events in one cell.
    mdepSeveralEvents,
    mdepDiscontinuity,
    mdepCount
};

// The picture of an event marker; any other kind raises ETDFException "Not an event marker: " and the
// kind's number.
TMDEPicture MDEEventPicture(TelvoEventType type);

// An item of a pseudo-day: the pseudo-day's index and the item's index within it.
struct TMDEDayItem
{
    int Day = 0;
    int Item = 0;
    bool operator==(const TMDEDayItem &other) const = default;
};

struct TMDECell
{
    // The reading's value, "Overlap" for two or more, or nothing.
    QString Text;
    // An outlying reading.
    bool Bold = false;
    // A reading someone has reviewed.
    bool Italic = false;
    // A reading checked and found bad.
    bool StrikeOut = false;
    TMDEPicture Picture = mdepNone;
    TColor Colour = MDEWhite;
    // Indexes into the week's list of the readings and events shown here: what editing changes. Empty by
    // order.
    std::vector<int> Readings;
    std::vector<int> Events;
    // The same readings and events as items of the pseudo-days: what hints and blows describe.
    std::vector<TMDEDayItem> DayReadings;
    std::vector<TMDEDayItem> DayEvents;
};

// A mark on a day strip: the item's date-time and its index in the week's list.
struct TMDEMark
{
    TDateTime DT = 0;
    int Index = 0;
};

// A pseudo-day of the day interpretation, for the colours that show it.
struct TMDEDaySpan
{
    TDateTime Start = 0;
    TDateTime End = 0;
};

// A cell of the grid: hour row 0 (labelled 1 am) to 23 (12 am), day column 0 to 6.
struct TMDECellPlace
{
    int Row = 0;
    int Column = 0;
    bool operator==(const TMDECellPlace &other) const = default;
};

class TMDEWeek
{
public:
    // What the grid shows: the items in time order (a calculation's linear list, or a record's timeline),
    // the calculation's pseudo-days and outlying readings (either may be nullptr), and the reading type
    // to show when there are no pseudo-days.
    void SetList(TSpirometryItemReferences items, const TPseudoDayListReadOnly *days,
                 const TTelvoExtremeReadings *extremes, TDFReadingType readingType);
    const TSpirometryItemReferences &List() const { return FList; }
    const TPseudoDayListReadOnly *PseudoDays() const { return FPseudoDays; }
    // The pseudo-days' reading type, else the one given.
    TDFReadingType ReadingType() const;

    TMDEDisplayMode DisplayMode() const { return FDisplayMode; }
    void setDisplayMode(TMDEDisplayMode mode) { FDisplayMode = mode; }

    // The date of the first column, a whole day.
    TDateTime FirstDayDate() const { return FFirstDayDate; }
    void setFirstDayDate(TDateTime date);
    // Whole days from the list's start date to the first column: also the pseudo-day of the first column.
    int FirstDay() const;

    bool Empty() const { return FList.empty(); }
    // The days of the list's first and last items, a day earlier before 00:30; only for a list with items.
    int ListFirstDay() const;
    int ListLastDay() const;
    // Whether the week shows any of the days from first to last.
    bool ShowsDays(int first, int last) const;

    // "Go to start" and "Go to end" (nothing for an empty list), and the moves by days.
    void GoToStart();
    void GoToEnd();
    void MoveDays(int days);
    // While not editing the view stays within the list, with its last day in the last column at the
    // end; in every mode it starts no earlier than 1 January 1900.
    void ClampFirstDay(bool editing);
    // Brings the date-time's day into view (as the second column when it was not shown) and answers its
    // cell; true when the first day moved.
    bool GoToDateTime(TDateTime dt, TMDECellPlace &cell);

    // The exact hour the cell's row is labelled with.
    TDateTime CellDateTime(int row, int column) const;
    // By date: the cell of the date-time; false when it is not in the week.
    bool CellOfDateTime(TDateTime dt, TMDECellPlace &cell) const;

    // Fills the cells, labels and strips for the display mode and the first day; leaves the colours.
    void Fill();
    const TMDECell &Cell(int row, int column) const { return FCells.at(Position(row, column)); }

    // Labels: the corner, the day headers, the year of the first column and the hour rows.
    QString CornerText() const;
    QString DayHeader(int column) const;
    QString YearText() const;
    QString HourLabel(int row) const;

    // The strips of a day column: the span they stand for and their marks (none by order).
    TDateTime StripStart(int column) const;
    TDateTime StripEnd(int column) const;
    const std::vector<TMDEMark> &ReadingMarks(int column) const { return FReadingMarks.at(column); }
    const std::vector<TMDEMark> &EventMarks(int column) const { return FEventMarks.at(column); }

    // Hints: a line per reading of the cell, a line per event of the cell, the pseudo-day of a column.
    // Empty without pseudo-days.
    QString CellHint(int row, int column) const;
    QString EventHint(int row, int column) const;
    QString DayHint(int column) const;
    // The readings and events of a cell as items of the pseudo-days, else of the list.
    std::vector<const TSpirometryItemReadOnly *> CellReadings(int row, int column) const;
    std::vector<const TSpirometryItemReadOnly *> CellEvents(int row, int column) const;

    // Colours by the work exposure of each shift, with the exposures' colours; a selection of more than
    // one cell (start and end included) lightens what it covers, by date only.
    void ColourByWorkExposure(const TWorkExposureListReadOnly &exposures, TDateTime selStart = 0,
                              TDateTime selEnd = 0);
    // Colours by the pseudo-days of a day interpretation, in their order: each day's cells in its colour,
    // its first and last grey, and red where a day overlaps the one before.
    void ColourByDayInterpretation(const std::vector<TMDEDaySpan> &days);

    // The index after the last item at or before the date-time.
    int IndexAfterDateTime(TDateTime dt) const;

    // The shift that the date-time lies in: the index in the list of the last start-work or end-work at or
    // before it, when that is a start-work; -1 when there is none.
    int ShiftStartIndex(TDateTime dt) const;

    // "Current Day (...)" when a cell has the focus (focused above 0), then "Current Week (...)" within
    // the record's first and last date-times.
    void SuggestDateRanges(TJarnDateRangeList &ranges, TDateTime focused, TDateTime recordFirst,
                           TDateTime recordLast) const;

private:
    static int Position(int row, int column) { return column * MDEHours + row; }
    TMDECell &CellAt(int position) { return FCells.at(position); }
    // By date: column × 24 + row, -1 before the week and MDECellCount after it.
    int PositionOfDateTime(TDateTime dt) const;
    // By order: the pseudo-day's column × 24 + the item's place (at most 23), clamped likewise.
    int PositionOfDayItem(int day, int item) const;
    const TSpirometryItemReadOnly *DayItem(const TMDEDayItem &item) const;
    // The first index whose item is at or after the date-time.
    int IndexAtOrAfter(TDateTime dt) const;
    // The first pseudo-day that may hold items of the week.
    int FirstDayOfWeek() const;

    void Clear();
    void FillByDate();
    void FillByOrder();
    void ShowReading(TMDECell &cell, const TSpirometryItemReadOnly &item);
    static void ShowEvent(TMDECell &cell, const TSpirometryItemReadOnly &item);
    void ColourByDate(const TWorkExposureListReadOnly &exposures, TDateTime selStart, TDateTime selEnd);
    void ColourByOrder(const TWorkExposureListReadOnly &exposures);
    void Paint(int from, int to, TColor colour);

    TSpirometryItemReferences FList;
    const TPseudoDayListReadOnly *FPseudoDays = nullptr;
    // The outlying readings, sorted, for a binary search.
    std::vector<const TSpirometryItemReadOnly *> FExtremes;
    TDFReadingType FReadingType = ortPEF;
    TMDEDisplayMode FDisplayMode = mdedByDateTimeSolar;
    TDateTime FFirstDayDate = 2;
    std::array<TMDECell, MDECellCount> FCells;
    std::array<std::vector<TMDEMark>, MDEDays> FReadingMarks;
    std::array<std::vector<TMDEMark>, MDEDays> FEventMarks;
};
