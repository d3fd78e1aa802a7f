/*
 * Turns keys, digits and pointer positions into cells, and pairs of cells into time ranges,
 * without keeping any state between calls. Key moves may step off the grid; WrapMove brings them
 * back and asks for a one-day scroll at the week's ends. Times and offsets are fractions of a day.
 */
#include "shell/umde_editing.h"

#include "foundation/sysutils.h"

#include <Qt>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The events that may follow the last boundary of a day, as the digits of their kinds (0 none,
// 1 wake up, 2 start work, 3 end work, 4 go to bed).
const char *Sequence(TelvoEventType lastBoundary)
{
    switch (lastBoundary) {
    case oeWakeUp:
        return "240240";
    case oeStartWork:
        return "3030";
    case oeEndWork:
        return "420420";
    default:
        return "1010";
    }
}

constexpr TDateTime HalfHour = 1.0 / 48;
// A selection of two cells spans more than this.
constexpr TDateTime OneCellAndAHalf = 0.0625;

} // namespace

TelvoEventType NextCellEvent(TelvoEventType current, TelvoEventType lastBoundary)
{
    // Each cycle is written twice so that a digit found in the first half has a successor. After a
    // wake-up an empty cell finds 0 at index 2 and takes index 3, start work. A kind missing from
    // the cycle gets its first digit.
    const QByteArray sequence(Sequence(lastBoundary));
    const int at = current >= oeNothing && current <= oeGoToBed ? sequence.indexOf(char('0' + current)) : -1;
    const char next = at >= 0 && at + 1 < sequence.size() ? sequence[at + 1] : sequence[0];
    return static_cast<TelvoEventType>(next - '0');
}

TDateTime CellEventOffset(TelvoEventType type)
{
    switch (type) {
    case oeWakeUp:
        return -2 * OneMinute;
    case oeStartWork:
        return -OneMinute;
    case oeEndWork:
        return OneMinute;
    case oeGoToBed:
        return 2 * OneMinute;
    default:
        return -OneSecond;
    }
}

TMDEKeyMove WrapMove(int row, int column)
{
    TMDEKeyMove move;
    // Rows wrap before the column test they feed: row 25 in column 6 becomes row 1 of column 7,
    // then column 6 with a scroll of 1.
    if (row < 0) {
        row += MDEHours;
        --column;
    }
    if (column < 0) {
        column = 0;
        move.ScrollDays = -1;
    }
    if (row >= MDEHours) {
        row -= MDEHours;
        ++column;
    }
    if (column >= MDEDays) {
        column = MDEDays - 1;
        move.ScrollDays = 1;
    }
    move.Cell = {row, column};
    return move;
}

bool MoveByKey(const TMDECellPlace &from, int key, bool shift, TMDEKeyMove &move)
{
    int row = from.Row, column = from.Column;
    switch (key) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
    case Qt::Key_PageUp:
        ++row;
        break;
    case Qt::Key_PageDown:
        row += 2;
        break;
    case Qt::Key_Left:
        if (!shift)
            return false;
        --column;
        break;
    case Qt::Key_Right:
        if (!shift)
            return false;
        ++column;
        break;
    default:
        return false;
    }
    move = WrapMove(row, column);
    return true;
}

TMDEKeyMove MoveToHour(const TMDECellPlace &from, int digit)
{
    const int am = (digit == 0 ? 10 : digit) - 1;
    const int pm = am + 12;
    // The comparison is strict, so repeating a digit moves on: 0 goes from row 9 to row 21, then
    // to row 9 of the next day.
    if (am > from.Row)
        return WrapMove(am, from.Column);
    if (pm > from.Row)
        return WrapMove(pm, from.Column);
    return WrapMove(am, from.Column + 1);
}

void SelectionRange(TDateTime pivot, TDateTime cell, TDateTime &start, TDateTime &end)
{
    start = std::min(pivot, cell) - HalfHour;
    end = std::max(pivot, cell) + HalfHour;
}

bool SelectionStands(TDateTime start, TDateTime end)
{
    // One cell spans 1/24 (about 0.042) and two span 0.083, so rounding cannot tip the test.
    return end - start >= OneCellAndAHalf;
}

int PointerCellIndex(int position, int firstStart, int lastStart, int extent, int last)
{
    if (lastStart <= firstStart)
        return 0;
    // With starts 20 and 480, extent 20 and last 23, position 65 gives 25 * 23 / 460 + 1 = 2.25,
    // row 2.
    const double index = double(position - firstStart - extent) * last / (lastStart - firstStart) + 1;
    return std::clamp(int(std::trunc(index)), 0, last);
}

int PointerOverrun(int x, int firstLeft, int lastRight)
{
    if (x > lastRight)
        return x - lastRight;
    if (x < firstLeft)
        return x - firstLeft;
    return 0;
}

int AutoScrollInterval(int overrun)
{
    // An overrun of 40 on either side gives 300 ms; from 100 on it is 0.
    return std::max(0, 500 - 5 * std::abs(overrun));
}
