#pragma once
// Lotus 1-2-3 worksheet files (".WK1", and the older ".WKS" that shares its records), as the Micro
// Medical meter software exports them. A file is a run of records, each a 16-bit little-endian type, a
// 16-bit length and its data, from a beginning record to an end record; cells carry a format byte and a
// 16-bit column and row counted from 0. Texts are Latin-1.

#include "integration/worksheet.h"

#include <QByteArray>

#include <optional>

TELVO_DECLARE_EXCEPTION(EInvalidWorksheet, Exception)

// Files above this size are refused unread: the meter software's worksheets are a few kilobytes.
constexpr qint64 MaxWorksheetFileSize = 64 * 1024 * 1024;

// The cells of the file's one sheet, named after the file. Numbers, labels (without their alignment
// prefix), formulas' last values (a text result as text; an error result as an empty cell) and blanks
// are read, other records skipped. Anything that is not a whole, unprotected worksheet raises
// EInvalidWorksheet "<file> is not a valid worksheet file: ..." with the byte where it went wrong; reading
// never goes past the bytes.
TWorksheet ReadLotusWorksheet(const QByteArray &bytes, const QString &fileName);
// Reads the file whole: EInOutError when it cannot be read, EInvalidWorksheet as above and for a file
// above MaxWorksheetFileSize.
TWorksheet ReadLotusWorksheetFile(const QString &fileName);

// The cell operations over a worksheet file read whole.
class TLotusWorksheetReader : public IWorksheetCells
{
public:
    // False when the file cannot be read; raises EInvalidWorksheet when it is not a worksheet.
    bool StandardOpen(const QString &fileName) override;
    // Before a file is open they raise EConvertError.
    QString getCell(int row, int column) override;
    TDateTime getCellDT(int row, int column) override;
    long double getCellE(int row, int column) override;

private:
    const TWorksheet &Sheet() const;

    std::optional<TWorksheet> FSheet;
};
