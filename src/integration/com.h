#pragma once
// The spreadsheet object. Linux has no spreadsheet application to drive, so the object holds its
// workbook in memory: it writes it as an .xlsx file (SaveAs, or when it is left visible for the user)
// and reads ".WK1" worksheet files itself. What only a live application can do (macros, pasting, its
// templates) raises EJarnComException saying so.

#include "foundation/uoptions.h"
#include "integration/worksheet.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

TELVO_DECLARE_EXCEPTION(EJarnComException, Exception)
TELVO_DECLARE_EXCEPTION(EJarnComInvalidProgram, EJarnComException)

// The refusal of what only a live spreadsheet application could do; what is the action ("Pasting").
EJarnComException NeedsSpreadsheetApplication(const QString &what);

// Opens a written workbook with the desktop's program for it; false when none could.
using TWorkbookOpener = std::function<bool(const QString &fileName)>;
// Where workbooks left visible for the user are written (empty: the user's documents folder) and what
// opens them (empty: nothing does).
void RegisterWorkbookOpener(TWorkbookOpener opener, const QString &folder = QString());

// A program driven from outside: started, shown or hidden, opening files, quit, running macros.
class TComProgram : public ISpreadsheetProgram, public IWorksheetCells
{
public:
    virtual bool Visible() const = 0;
    // The macro with the first noParams texts of params (0 to 30); above 30 runs nothing and answers an
    // empty value. More than params holds raises ERangeError before anything runs.
    virtual QVariant RunMacro(const QString &name, const QStringList &params, int noParams) = 0;
};

// The spreadsheet program with one workbook at a time, its first sheet active when made.
class TExcelComProgram : public TComProgram
{
public:
    // Never fails: nothing outside has to start. Drops any workbook.
    void Open() override;
    bool Visible() const override { return FVisible; }
    // Showing a workbook changed since it was last shown writes it as a new file named after its first
    // sheet, in a free name of the workbook folder, opens it with the registered opener and names it in
    // the hint line. Raises EInOutError when it cannot be written.
    void setVisible(bool visible) override;
    // Drops the workbook; nothing before Open.
    void Close() override;
    // ".WK1" worksheets only; false for any other file or one that cannot be read.
    bool StandardOpen(const QString &fileName) override;
    QVariant RunMacro(const QString &name, const QStringList &params, int noParams) override;

    // Sheet names follow the spreadsheet's rules (1 to 31 characters, none of []:*?/\, no two alike);
    // others raise EJarnComException.
    void NewWorkbook(const QStringList &sheetNames) override;
    void SaveAs(const QString &fileName);
    void CloseDocument();
    void SelectWorksheet(const QString &worksheetName);
    void Paste();

    // Cells of the active sheet; without a workbook they raise EJarnComException.
    QString getCell(int row, int column) override;
    void setCell(int row, int column, const QString &text) override;
    TDateTime getCellDT(int row, int column) override;
    void setCellDT(int row, int column, TDateTime value) override;
    long double getCellE(int row, int column) override;
    void setCellE(int row, int column, long double value) override;
    int32_t getCellI(int row, int column);
    void setCellI(int row, int column, int32_t value);

private:
    TWorksheet &ActiveSheet();
    TWorksheet &ChangedSheet();
    void ShowWorkbook();

    bool FOpened = false;
    bool FVisible = false;
    std::vector<TWorksheet> FSheets;
    size_t FActive = 0;
    // Changed since last shown to the user.
    bool FChanged = false;
};

class TExcel97ComProgram : public TExcelComProgram
{
};
