#pragma once
// One worksheet held in memory: what a workbook made for the user holds and what a worksheet file read
// from disk gives. Rows and columns count from 1, as a spreadsheet numbers them.

#include "foundation/sysutils.h"

#include <QString>

#include <map>
#include <utility>

struct TWorksheetCell
{
    enum TKind
    {
        ckText,
        ckNumber,
        // A date-time kept as a TDateTime; a worksheet file's dates are plain numbers of the 1900 system.
        ckDateTime
    };
    TKind Kind = ckText;
    QString Text;
    double Number = 0;
};

// A serial day of the 1900 date system as a TDateTime. The system counts a 29 February 1900 that never
// was, so the two agree only from 1 March 1900; the phantom day is taken as 1 March.
TDateTime DateTimeFromSerial(double serial);
// The inverse, for the days that have a serial; a time alone stays a time.
double SerialFromDateTime(TDateTime value);

class TWorksheet
{
public:
    explicit TWorksheet(QString name = QString()) : FName(std::move(name)) {}

    const QString &Name() const { return FName; }

    // Writing replaces what the cell held; a row or column below 1 raises ERangeError, a number that is
    // not finite EInvalidOp.
    void setText(int row, int column, const QString &text);
    void setNumber(int row, int column, double value);
    void setDateTime(int row, int column, TDateTime value);
    void clear(int row, int column);

    // The cell's text: a text as it is, a number in its shortest form with ".", a date-time as
    // dd/mm/yyyy hh:nn:ss; empty for an empty cell.
    QString getCell(int row, int column) const;
    // A date-time: 0 for an empty cell, a number as a serial day, a text read as d/m/yyyy [h:m[:s]] or
    // as a time alone, h:m[:s]; any other text raises EConvertError.
    TDateTime getCellDT(int row, int column) const;
    // A number; a cell without one raises EConvertError.
    long double getCellE(int row, int column) const;
    // A number rounded half to even; raises as getCellE, and EIntOverflow beyond 32 bits.
    int32_t getCellI(int row, int column) const;

    using TCells = std::map<std::pair<int, int>, TWorksheetCell>;
    // Every cell that holds something, by row and then column.
    const TCells &Cells() const { return FCells; }

private:
    void put(int row, int column, TWorksheetCell cell);
    const TWorksheetCell *find(int row, int column) const;

    QString FName;
    TCells FCells;
};

// What reading a worksheet takes: the cell operations that both a worksheet file and the spreadsheet
// object offer. Rows and columns count from 1.
class IWorksheetCells
{
public:
    virtual ~IWorksheetCells() = default;
    // Opens the file read-only as the active worksheet; false when it cannot be opened.
    virtual bool StandardOpen(const QString &fileName) = 0;
    virtual QString getCell(int row, int column) = 0;
    virtual TDateTime getCellDT(int row, int column) = 0;
    virtual long double getCellE(int row, int column) = 0;
};
