/*
 * Holds a worksheet as a sparse map from row and column to typed cells, and converts between kinds
 * when a cell is read, not when it is written. The setters store through put, which guards the
 * places; the getters look up through find, where a null pointer means an empty cell. Date-times
 * are kept as TDateTime, and the two serial functions translate to and from the 1900 system, whose
 * first two months are numbered one day differently.
 */
#include "integration/worksheet.h"

#include "foundation/dates.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Serial 60 is the 29 February 1900 of the 1900 system; from serial 61 on both count alike.
constexpr double FirstSharedSerial = 61;

QString ShortestNumberText(double value)
{
    const double size = std::fabs(value);
    // Plain digits are used from 1e-6 up to below 1e15, an exponent outside that: 0.25 gives
    // "0.25", 1e20 gives "1e+20". Zero is named because it fails the lower bound.
    const char form = value == 0 || (size >= 1e-6 && size < 1e15) ? 'f' : 'g';
    return QString::number(value, form, QLocale::FloatingPointShortest);
}

// d/m/yyyy with an optional h:m or h:m:s after a blank, or h:m or h:m:s alone (a time of no day).
bool TryReadDateTimeText(const QString &text, TDateTime &result)
{
    // Both halves are optional, so an empty text matches as well; getCellDT deals with blank texts
    // before it calls this. "1/3/2015 8:05" fills groups 1 to 5, day first, and leaves the seconds
    // empty.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+|$))?(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    const auto part = [&match](int i) { return match.captured(i).toInt(); };
    TDateTime date = 0;
    TDateTime time = 0;
    if (match.hasCaptured(3) && !TryEncodeDate(part(3), part(2), part(1), date))
        return false;
    // Groups that took no part convert to 0, so a date alone gets midnight.
    if (!TryEncodeTime(part(4), part(5), part(6), 0, time))
        return false;
    result = match.hasCaptured(3) ? ComposeDateTime(date, time) : time;
    return true;
}

EConvertError NotADateTime(const QString &text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

// A figure that failed to be worked out never shows as a number.
void CheckFinite(double value)
{
    if (!std::isfinite(value))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

} // namespace

TDateTime DateTimeFromSerial(double serial)
{
    // A time alone (below 1) stays a time of no day.
    if (serial >= 1 && serial < FirstSharedSerial)
        return serial + 1;
    return serial;
}

double SerialFromDateTime(TDateTime value)
{
    // 60, 28 February 1900, goes back to 59, while 61 stays 61, so a whole day never gives the
    // phantom serial 60. Values below 2 pass unchanged.
    if (value >= 2 && value < FirstSharedSerial)
        return value - 1;
    return value;
}

void TWorksheet::put(int row, int column, TWorksheetCell cell)
{
    // All setters come through here, so stored places start at 1; the workbook writer counts on
    // that when it subtracts 1.
    if (row < 1 || column < 1)
        throw ERangeError(
            QStringLiteral("Cell row %1, column %2 is outside the worksheet").arg(row).arg(column));
    FCells[{row, column}] = std::move(cell);
}

void TWorksheet::setText(int row, int column, const QString &text)
{
    put(row, column, {TWorksheetCell::ckText, text, 0});
}

void TWorksheet::setNumber(int row, int column, double value)
{
    // Checked before put, so a refused number leaves the cell's old content in place.
    CheckFinite(value);
    put(row, column, {TWorksheetCell::ckNumber, QString(), value});
}

void TWorksheet::setDateTime(int row, int column, TDateTime value)
{
    CheckFinite(value);
    put(row, column, {TWorksheetCell::ckDateTime, QString(), value});
}

void TWorksheet::clear(int row, int column)
{
    // The entry is removed, not blanked, so the cell reads as empty and is missing from Cells().
    // Clearing an empty place does nothing.
    FCells.erase({row, column});
}

const TWorksheetCell *TWorksheet::find(int row, int column) const
{
    const auto found = FCells.find({row, column});
    // The pointer leads into the map: it holds until that cell is cleared, and a later write to
    // the cell shows through it.
    return found == FCells.end() ? nullptr : &found->second;
}

QString TWorksheet::getCell(int row, int column) const
{
    const TWorksheetCell *cell = find(row, column);
    if (!cell)
        return QString();
    switch (cell->Kind) {
    case TWorksheetCell::ckText:
        return cell->Text;
    case TWorksheetCell::ckNumber:
        return ShortestNumberText(cell->Number);
    case TWorksheetCell::ckDateTime:
        return DateTimeToDMYHMS(cell->Number);
    }
    return QString();
}

TDateTime TWorksheet::getCellDT(int row, int column) const
{
    const TWorksheetCell *cell = find(row, column);
    if (!cell)
        return 0;
    switch (cell->Kind) {
    case TWorksheetCell::ckText: {
        TDateTime value = 0;
        // Blanks alone count as an empty cell, not as a malformed date.
        if (cell->Text.trimmed().isEmpty())
            return 0;
        if (!TryReadDateTimeText(cell->Text, value))
            throw NotADateTime(cell->Text);
        return value;
    }
    case TWorksheetCell::ckNumber:
        // Only plain numbers are serials. A ckDateTime cell already holds a TDateTime, and
        // converting it too would move days before March 1900 by one.
        return DateTimeFromSerial(cell->Number);
    case TWorksheetCell::ckDateTime:
        return cell->Number;
    }
    return 0;
}

long double TWorksheet::getCellE(int row, int column) const
{
    const TWorksheetCell *cell = find(row, column);
    // Unlike getCellDT, an empty cell raises here, and so does a text that looks like a number. A
    // date-time cell gives its TDateTime value, not its serial.
    if (!cell || cell->Kind == TWorksheetCell::ckText)
        throw EConvertError(QStringLiteral("Cell row %1, column %2 holds no number").arg(row).arg(column));
    return cell->Number;
}

int32_t TWorksheet::getCellI(int row, int column) const
{
    return RoundInt(getCellE(row, column));
}
