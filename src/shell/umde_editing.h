#pragma once
// The arithmetic of editing on the data sheet, apart from the window: which day event a press of Enter
// puts in a cell, where the keys move the focus, and the time range a selection covers.

#include "foundation/telvoconstants.h"
#include "shell/umde_week.h"

// The event a press of Enter turns the cell's event into: each of wake up, start work, end work and go
// to bed is followed by the events that may come next, then by none. lastBoundary is the last wake-up,
// start-work, end-work or go-to-bed before the cell (oeNothing when there is none); current is the cell's
// event (oeNothing for none). An event of another kind (medication, discontinuity) starts the sequence.
TelvoEventType NextCellEvent(TelvoEventType current, TelvoEventType lastBoundary);
// How far from its cell's hour a new event is put, so that a wake-up falls before the hour's reading and
// a go-to-bed after it.
TDateTime CellEventOffset(TelvoEventType type);

// Where a key moves the focus from the cell: the cell, and the days the view scrolls (-1, 0 or 1).
struct TMDEKeyMove
{
    TMDECellPlace Cell;
    int ScrollDays = 0;
    bool operator==(const TMDEKeyMove &other) const = default;
};
// Up and Down move a row, Page Up one row down and Page Down two; Shift+Left and Shift+Right a column.
// False for any other key, which stays with the cell.
bool MoveByKey(const TMDECellPlace &from, int key, bool shift, TMDEKeyMove &move);
// Ctrl and a digit (0 meaning 10): the next row below the cell labelled that hour, am or pm, else the am
// row of the next day.
TMDEKeyMove MoveToHour(const TMDECellPlace &from, int digit);
// Rows past either end of a column go on in the next or the previous column, columns past the week's
// ends scroll the view by a day.
TMDEKeyMove WrapMove(int row, int column);

// The range a selection from the pivot's cell to another cell covers: from half an hour before the
// earlier cell's hour to half an hour after the later one's.
void SelectionRange(TDateTime pivot, TDateTime cell, TDateTime &start, TDateTime &end);
// A selection stands when it covers two cells or more.
bool SelectionStands(TDateTime start, TDateTime end);

// The row or column under a pointer position along one axis of the grid: firstStart and lastStart are
// where the first and the last row (or column) begin, extent is a row's height (a column's width), last
// the last index. Positions before or past the grid give the first or the last.
int PointerCellIndex(int position, int firstStart, int lastStart, int extent, int last);
// How far the pointer lies past the grid's last column (positive) or before its first (negative); 0 over
// the grid.
int PointerOverrun(int x, int firstLeft, int lastRight);
// While a mouse selection runs past the grid's edge the view scrolls a day at each tick, the faster the
// further the pointer is: the milliseconds to the next tick.
int AutoScrollInterval(int overrun);
