/*
 * Carries out three commands that tie the main window to the EPR: opening chosen records, starting
 * a new one and saving the current one as a new entry. Each shows a modal dialog, ends silently
 * unless it is accepted, and then passes the dialog's answers to the record or window. All three
 * bodies run inside one wrapper that turns an exception into a message box.
 */
#include "integration/ui/eprcommands.h"

#include "foundation/mainformservices.h"
#include "foundation/sysutils.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "integration/ui/ufneweprrecord.h"
#include "integration/ui/ufopenepr.h"
#include "record/uobjects_record.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/usaveroad.h"

#include <functional>

namespace {

// Catches what derives from std::exception and lets anything else through. Steps finished before
// the error are not undone.
void ReportedEPRCommand(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &error) {
        ShowMessage(ExceptionMessage(error));
    }
}

} // namespace

void RunOpenFromEPR(TMainForm &window, TFileController &controller)
{
    ReportedEPRCommand([&window, &controller] {
        const TCachedForm<TfOpenEPRRecord> dialog = TJarnForm::CreateForm<TfOpenEPRRecord>();
        if (dialog->ShowModal() != QDialog::Accepted)
            return;
        const QList<int> ids = dialog->RecordIDs();
        window.OpenFiles(dialog->Filenames(), controller.DstList(), &ids, {loNoAddToMRU});
        // Searches the window's records by EPR record id after opening. The first match in the
        // window's order becomes current, which need not be the first chosen; without a match the
        // current record stays as it was.
        for (int i = 0; i < window.getNumRecords(); ++i) {
            TSpirometryRecordContainer *record = window.GetRecord(i);
            if (ids.contains(record->Locked()->Demographic()->EPRRecordID())) {
                window.setCurrentRecord(record);
                window.ShowRecordWindow(TRecordWindowCommand::Report);
                return;
            }
        }
    });
}

void RunNewEPRRecord(TMainForm &window)
{
    ReportedEPRCommand([&window] {
        // Owned here until the window takes it over, so a cancelled dialog or an exception before
        // then discards the record.
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->Editable()->Demographic()->setInInternetDatabase(true);
        const TCachedForm<TfNewEPRRecord> dialog = TJarnForm::CreateForm<TfNewEPRRecord>();
        if (dialog->ShowModal(*record) != QDialog::Accepted)
            return;
        record->Editable()->setFilename(dialog->Filename());
        record->Editable()->setCheckOverwrite(true);
        record->Editable()->Demographic()->setEPRRecordID(dialog->EPRRecordID());
        record->Editable()->Demographic()->setChosenStartDate(dialog->StartDate());
        // Must come last: the move leaves the local pointer empty, and the file name, EPR id and
        // start date have to be set before the window receives the record.
        window.OpenNewRecord(std::move(record), dialog->StartDate());
    });
}

void RunSaveAsNewEPRRecord(TMainForm &window)
{
    ReportedEPRCommand([&window] {
        // The window keeps ownership of this record; with none current the command ends without a
        // message.
        TSpirometryRecordContainer *record = window.GetCurrentRecord();
        if (!record)
            return;
        const TCachedForm<TfSaveAsNewEPRRecord> dialog = TJarnForm::CreateForm<TfSaveAsNewEPRRecord>();
        if (dialog->ShowModal(*record) != QDialog::Accepted)
            return;
        // The new file name has to be in place before SaveRecord is called on the record below.
        record->Editable()->setFilename(dialog->Filename());
        record->Editable()->setCheckOverwrite(true);
        // The main window's own save, run directly: its Save action stays disabled for a record of the EPR
        // while the EPR is not in use, so triggering it would save nothing and say nothing.
        SetMainFormHint(QString());
        SaveRecord(*record, false);
    });
}
