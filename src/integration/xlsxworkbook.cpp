/*
 * Writes worksheets to an .xlsx file through libxlsxwriter, first under a temporary name and then
 * renamed to the one asked for. WriteSheets fills a library workbook cell by cell;
 * TLibraryWorkbook owns it and sees that it is closed once, on success or after an exception.
 * Library error codes pass through Check and become EInOutError, which names the requested file
 * and not the temporary one.
 */
#include "integration/xlsxworkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

[[noreturn]] void Fail(const QString &fileName, const QString &reason)
{
    throw EInOutError(QStringLiteral("The workbook could not be written to %1: %2").arg(fileName, reason));
}

void Check(lxw_error error, const QString &fileName)
{
    if (error != LXW_NO_ERROR)
        Fail(fileName, QString::fromUtf8(lxw_strerror(error)));
}

// Ends the library's workbook however writing ends; closing is what writes the file.
class TLibraryWorkbook
{
public:
    // Messages name the file the user asked for.
    TLibraryWorkbook(const QString &path, const QString &fileName) : FFileName(fileName)
    {
        FWorkbook = workbook_new(QFile::encodeName(path).constData());
        if (!FWorkbook)
            Fail(fileName, QStringLiteral("out of memory"));
    }
    ~TLibraryWorkbook()
    {
        // Reached with a workbook only when an exception cut the writing short. Closing frees the
        // library's memory; its result is dropped, since a destructor must not throw.
        if (FWorkbook)
            workbook_close(FWorkbook);
    }
    // Two copies would close the same workbook twice.
    TLibraryWorkbook(const TLibraryWorkbook &) = delete;
    TLibraryWorkbook &operator=(const TLibraryWorkbook &) = delete;

    lxw_workbook *operator->() const { return FWorkbook; }
    lxw_workbook *get() const { return FWorkbook; }

    void Close()
    {
        lxw_workbook *workbook = FWorkbook;
        // Cleared before Check can throw: the library frees the workbook even when closing fails,
        // and the destructor must not close it again. Call Close once only.
        FWorkbook = nullptr;
        Check(workbook_close(workbook), FFileName);
    }

private:
    QString FFileName;
    lxw_workbook *FWorkbook = nullptr;
};

void WriteCell(lxw_worksheet *sheet, int row, int column, const TWorksheetCell &cell, lxw_format *dateTime,
               const QString &fileName)
{
    // The library counts rows and columns from 0.
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(column - 1);
    switch (cell.Kind) {
    case TWorksheetCell::ckText:
        Check(worksheet_write_string(sheet, r, c, cell.Text.toUtf8().constData(), nullptr), fileName);
        break;
    case TWorksheetCell::ckNumber:
        Check(worksheet_write_number(sheet, r, c, cell.Number, nullptr), fileName);
        break;
    case TWorksheetCell::ckDateTime:
        // The library takes a date as a plain serial number, and only the format makes it show as
        // a date. TDateTime 60 is written as 59.
        Check(worksheet_write_number(sheet, r, c, SerialFromDateTime(cell.Number), dateTime), fileName);
        break;
    }
}

void WriteSheets(const std::vector<TWorksheet> &sheets, const QString &path, const QString &fileName)
{
    TLibraryWorkbook workbook(path, fileName);
    // One format serves all the sheets; it belongs to the workbook and goes with it.
    lxw_format *dateTime = workbook_add_format(workbook.get());
    // Seconds are not shown but stay in the cell's value.
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
    for (const TWorksheet &source : sheets) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), source.Name().toUtf8().constData());
        // The library gives null for a name it refuses, such as one longer than 31 characters or
        // one already used in the workbook.
        if (!sheet)
            Fail(fileName, QStringLiteral("the sheet name \"%1\" is not allowed").arg(source.Name()));
        for (const auto &[place, cell] : source.Cells())
            WriteCell(sheet, place.first, place.second, cell, dateTime, fileName);
    }
    // Closed explicitly because the file is written at this point, and an error in the destructor
    // would go unnoticed.
    workbook.Close();
}

} // namespace

void WriteXlsxWorkbook(const std::vector<TWorksheet> &sheets, const QString &fileName)
{
    // Written beside the file first, so that a failure half-way leaves no broken workbook under the name.
    QTemporaryFile partial(QFileInfo(fileName).absolutePath() + QStringLiteral("/.workbook-XXXXXX.xlsx"));
    // Opening creates the file and settles its unique name. It lies in the target's folder, so the
    // rename need not cross to another file system.
    if (!partial.open())
        Fail(fileName, partial.errorString());
    // Our handle is let go before the library opens the same path; the file and its name remain.
    partial.close();
    WriteSheets(sheets, partial.fileName(), fileName);
    // Qt's rename does not overwrite, so the old file has to go first. If it cannot be removed,
    // the rename fails and raises the error.
    QFile::remove(fileName);
    if (!partial.rename(fileName))
        Fail(fileName, partial.errorString());
    // The object now stands for the finished workbook and would delete it on leaving. Until this
    // line, automatic removal is what clears the temporary file after a failure.
    partial.setAutoRemove(false);
}
