/*
 * Keeps a workbook in memory as a list of sheets and writes it as .xlsx on request or when it is
 * shown. Cell calls reach the sheet through ActiveSheet, which raises when there is no workbook;
 * those that write go through ChangedSheet, which also marks the workbook changed, and setVisible
 * reads that mark to decide whether a file is due. NewWorkbook or a successful StandardOpen must
 * therefore come before cell access, SaveAs or SelectWorksheet. The registered opener and folder
 * are shared by all program objects.
 */
#include "integration/com.h"

#include "foundation/mainformservices.h"
#include "integration/lotusworksheet.h"
#include "integration/xlsxworkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int MaxMacroParams = 30;
constexpr qsizetype MaxSheetNameLength = 31;

TWorkbookOpener RegisteredOpener;
QString RegisteredFolder;

void CheckSheetNames(const QStringList &names)
{
    if (names.isEmpty())
        throw EJarnComException(QStringLiteral("A workbook needs at least one sheet"));
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        // Each name is compared only with those before it, ignoring case: of "Data" and "data" the
        // second is refused. An apostrophe is barred at either end but allowed inside.
        const bool allowed =
            !name.isEmpty() && name.size() <= MaxSheetNameLength &&
            std::none_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); }) &&
            !name.startsWith(QLatin1Char('\'')) && !name.endsWith(QLatin1Char('\'')) &&
            !names.mid(0, i).contains(name, Qt::CaseInsensitive);
        if (!allowed)
            throw EJarnComException(QStringLiteral("\"%1\" cannot name a worksheet").arg(name));
    }
}

QString WorkbookFolder()
{
    if (!RegisteredFolder.isEmpty())
        return RegisteredFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// "<name>.xlsx", else "<name> (2).xlsx" and so on.
QString FreeWorkbookName(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString fileName = dir.filePath(name + QStringLiteral(".xlsx"));
    // Counts from 2, the plain name being the first: with "Data.xlsx" and "Data (2).xlsx" present
    // the answer is "Data (3).xlsx".
    for (int n = 2; QFileInfo::exists(fileName); ++n)
        fileName = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(name).arg(n));
    return fileName;
}

} // namespace

EJarnComException NeedsSpreadsheetApplication(const QString &what)
{
    return EJarnComException(what + QStringLiteral(" needs a running spreadsheet application, which Telvo "
                                                   "does not drive on this system"));
}

void RegisterWorkbookOpener(TWorkbookOpener opener, const QString &folder)
{
    RegisteredOpener = std::move(opener);
    RegisteredFolder = folder;
}

void TExcelComProgram::Open()
{
    FOpened = true;
    FSheets.clear();
    FChanged = false;
}

void TExcelComProgram::setVisible(bool visible)
{
    FVisible = visible;
    // The old visibility is not compared, so passing true again while already visible writes a
    // further file if the workbook was changed in between.
    if (visible && !FSheets.empty() && FChanged)
        ShowWorkbook();
}

void TExcelComProgram::ShowWorkbook()
{
    const QString folder = WorkbookFolder();
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("The folder %1 could not be made for the workbook").arg(folder));
    const QString fileName = FreeWorkbookName(folder, FSheets.front().Name());
    WriteXlsxWorkbook(FSheets, fileName);
    // Cleared only once the file is written: if writing raises, the mark stays and the next
    // showing tries again. A missing or failing opener does not bring it back.
    FChanged = false;
    const bool opened = RegisteredOpener && RegisteredOpener(fileName);
    SetMainFormHint(
        opened ? QStringLiteral("Workbook saved as %1").arg(fileName)
               : QStringLiteral("Workbook saved as %1; no program was found to open it").arg(fileName));
}

void TExcelComProgram::Close()
{
    if (!FOpened)
        return;
    FOpened = false;
    FVisible = false;
    CloseDocument();
}

bool TExcelComProgram::StandardOpen(const QString &fileName)
{
    if (!fileName.endsWith(QStringLiteral(".WK1"), Qt::CaseInsensitive))
        return false;
    try {
        // Read into a local first, so that a file that cannot be read leaves the present workbook
        // as it was.
        TWorksheet sheet = ReadLotusWorksheetFile(fileName);
        FSheets.clear();
        FSheets.push_back(std::move(sheet));
    } catch (const Exception &) {
        return false;
    }
    FActive = 0;
    // Opened read-only: showing it writes nothing.
    FChanged = false;
    return true;
}

QVariant TExcelComProgram::RunMacro(const QString &name, const QStringList &params, int noParams)
{
    // The range check comes first: 31 of 10 texts raises ERangeError, while 31 of 31 passes it and
    // answers the empty value below.
    if (noParams < 0 || noParams > params.size())
        throw ERangeError(QStringLiteral("Range check error"));
    if (noParams > MaxMacroParams)
        return QVariant();
    throw NeedsSpreadsheetApplication(QStringLiteral("Running the macro \"%1\"").arg(name));
}

void TExcelComProgram::NewWorkbook(const QStringList &sheetNames)
{
    // Checked before the old sheets are dropped, so a refused name leaves the present workbook in
    // place.
    CheckSheetNames(sheetNames);
    FSheets.clear();
    for (const QString &name : sheetNames)
        FSheets.emplace_back(name);
    FActive = 0;
    // Set even though no cell is filled yet, so a new workbook shown at once is still written.
    FChanged = true;
}

void TExcelComProgram::SaveAs(const QString &fileName)
{
    // Called only for its exception when there is no workbook. FChanged is left alone, so a
    // workbook saved here still gets its own file when shown.
    ActiveSheet();
    WriteXlsxWorkbook(FSheets, fileName);
}

void TExcelComProgram::CloseDocument()
{
    // Changes not yet written are lost. FActive may keep an old index: ActiveSheet tests for an
    // empty list before using it, and both NewWorkbook and StandardOpen set it back to 0.
    FSheets.clear();
    FChanged = false;
}

void TExcelComProgram::SelectWorksheet(const QString &worksheetName)
{
    ActiveSheet();
    for (size_t i = 0; i < FSheets.size(); ++i)
        if (FSheets[i].Name().compare(worksheetName, Qt::CaseInsensitive) == 0) {
            FActive = i;
            return;
        }
    // Reached without touching FActive, so the sheet active before stays active.
    throw EJarnComException(QStringLiteral("The workbook has no worksheet \"%1\"").arg(worksheetName));
}

void TExcelComProgram::Paste()
{
    throw NeedsSpreadsheetApplication(QStringLiteral("Pasting into a worksheet"));
}

TWorksheet &TExcelComProgram::ActiveSheet()
{
    if (FSheets.empty())
        throw EJarnComException(QStringLiteral("No workbook is open"));
    return FSheets[FActive];
}

TWorksheet &TExcelComProgram::ChangedSheet()
{
    // Fetched before the mark is set, so a call without a workbook raises and changes nothing.
    TWorksheet &sheet = ActiveSheet();
    FChanged = true;
    return sheet;
}

QString TExcelComProgram::getCell(int row, int column)
{
    return ActiveSheet().getCell(row, column);
}

void TExcelComProgram::setCell(int row, int column, const QString &text)
{
    ChangedSheet().setText(row, column, text);
}

TDateTime TExcelComProgram::getCellDT(int row, int column)
{
    return ActiveSheet().getCellDT(row, column);
}

void TExcelComProgram::setCellDT(int row, int column, TDateTime value)
{
    ChangedSheet().setDateTime(row, column, value);
}

long double TExcelComProgram::getCellE(int row, int column)
{
    return ActiveSheet().getCellE(row, column);
}

void TExcelComProgram::setCellE(int row, int column, long double value)
{
    ChangedSheet().setNumber(row, column, static_cast<double>(value));
}

int32_t TExcelComProgram::getCellI(int row, int column)
{
    return ActiveSheet().getCellI(row, column);
}

void TExcelComProgram::setCellI(int row, int column, int32_t value)
{
    ChangedSheet().setNumber(row, column, value);
}
