/*
 * Runs the research commands by joining the user's part (dialogs, file names, messages) to
 * operations that work on the records. Commands over several records take them from OpenRecords,
 * while the debug and dump commands take the window's current record. The two spreadsheet reports
 * share one helper that opens the program and deals with failures.
 */
#include "shell/ui/researchcommands.h"

#include "foundation/brackets.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/uoptions.h"
#include "shell/ucontroller.h"
#include "shell/ui/csvexportcommands.h"
#include "shell/ui/main.h"
#include "shell/ui/windowregistry.h"

#include <QFile>

#include <functional>

void RunInterpretAll(TMainForm &window, TFileController &controller)
{
    // With no dialog registered the command ends without a message.
    const auto &dialog = MainFormDialogs().InterpretationMode;
    if (!dialog)
        return;
    // The same list serves to collect the exposures and to set the result; it is not read again
    // after the dialog.
    const std::vector<TSpirometryRecordContainer *> records = OpenRecords(window);
    const std::unique_ptr<TInterpretationContainer> settings = CollectWorkExposures(records);
    if (!dialog(*settings->Editable()))
        return;
    {
        // The inner block ends the bracket before the message box opens, so updates are not held
        // back while the box waits for the user.
        const TUpdateBracket updates(controller);
        SetInterpretationKeepingExposures(records, *settings->Locked());
    }
    ShowMessage(QStringLiteral("Interpretation set for all open files."));
}

void RunTidyStartEnd(TMainForm &window, TFileController &controller)
{
    // The bracket lasts until the function returns and so spans the changes to all the records.
    const TUpdateBracket updates(controller);
    TidyAllStartsAndEnds(OpenRecords(window));
}

namespace {

// A spreadsheet program that cannot be opened is a plain message, as for any failed action, not a fault
// of the program.
void RunSpreadsheetReport(const std::function<void(ISpreadsheetProgram &)> &write)
{
    const TProgramOptions *options = RegisteredProgramOptions();
    if (!options)
        return;
    // Declared outside the try block so that the sheet is still there for the writing step and its
    // error handling.
    std::unique_ptr<ISpreadsheetProgram> sheet;
    try {
        sheet = OpenSpreadsheet(*options);
    } catch (const Exception &error) {
        ShowMessage(error.Message());
        return;
    }
    try {
        write(*sheet);
    } catch (const Exception &error) {
        // What was written stays for the user to see; when showing it is what failed, the first failure
        // is the one to tell.
        try {
            // Done before the message, so that the user has the partly written sheet at hand when
            // the error appears.
            sheet->setVisible(true);
        } catch (const Exception &) {
        }
        ShowMessage(error.Message());
    }
}

} // namespace

void RunPrePostShift(TMainForm &window)
{
    // The records are gathered only once the spreadsheet program has opened. Capturing the window
    // by reference works because the helper calls the function before it returns.
    RunSpreadsheetReport(
        [&window](ISpreadsheetProgram &sheet) { WritePrePostShift(sheet, OpenRecords(window)); });
}

void RunResearchSpreadsheet(TMainForm &window, const TFileController &controller)
{
    RunSpreadsheetReport([&](ISpreadsheetProgram &sheet) {
        // Takes the controller's records as well as the open ones, unlike the pre- and post-shift
        // report.
        WriteResearchWorkbook(sheet, OpenRecords(window), controller.AllRecords());
    });
}

void RunInfectionTest(TMainForm &window)
{
    QString fileName;
    if (!AskCSVFileName(&window, fileName))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

void RunCustomDebug(TMainForm &window, const TRandomFraction &random)
{
    TSpirometryRecordContainer *record = window.GetCurrentRecord();
    // A read-only record is left alone, just as when there is no current record.
    if (record && !record->Locked()->IsReadOnly())
        AddDebugValues(*record, random);
}

void RunDump(TMainForm &window, TCalculationDump dump)
{
    QString fileName;
    if (!AskCSVFileName(&window, fileName))
        return;
    // Every failure ends in the same short message, including the missing record thrown just
    // below; the text of the exception is not shown. Cancelling the file question returns earlier
    // and shows nothing.
    try {
        const TSpirometryRecordContainer *record = window.GetCurrentRecord();
        if (!record)
            throw Exception(QStringLiteral("No current record"));
        DumpRecord(*record, dump, fileName);
    } catch (...) {
        ShowMessage(QStringLiteral("Dump failed"));
        return;
    }
    ShowMessage(QStringLiteral("Dump successful"));
}
