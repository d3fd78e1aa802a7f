#pragma once
// Where a moment falls on the data sheet, the week-by-hour grid that the data-sheet window shows and the
// paper data sheet prints. The hour rows are labelled 1 am to 12 am (midnight at the end of the day) and
// each holds the moments within half an hour of its label, so the half hour after midnight belongs to the
// last row of the day before.

#include "foundation/sysutils.h"

struct TDataSheetCell
{
    // The day of the cell's column, as whole days of a TDateTime.
    int Day = 0;
    // 0 (the row labelled 1 am) to 23 (the row labelled 12 am).
    int Row = 0;

    bool operator==(const TDataSheetCell &other) const = default;
};

// The moment is decoded to the whole millisecond first; one exactly half-way between two labels goes to the
// later label, so that 01:30 and 02:30 never share a row.
TDataSheetCell DataSheetCellOfDateTime(TDateTime dateTime);
