/*
 * Opens chosen server records one after another in a progress window and adds those that pass to
 * the controller. OpenRecordsFromTelvoServer lets the user choose and passes the list to
 * OpenInternetRecordsWithProgress, which first offers to upload waiting backups, then runs the
 * batch. For each entry ProcessItem calls OpenRecord, which fetches the record and gives it to
 * Admit to be checked and handed over. Messages are gathered per record, and FinishBatch joins
 * them into one outcome, shown after the window has closed. The form keeps only pointers to the
 * list and the controller, so both must outlive the batch.
 */
#include "server/ui/ufopeninternetprogress.h"

#include "foundation/helppages.h"
#include "foundation/sysutils.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "server/ui/ufopeninternet.h"
#include "server/ui/ulocalbackupupload.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoserverservicelocator.h"
#include "shell/ucontroller.h"

#include <QFile>
#include <QLabel>

namespace {

// A record that cannot be read is one of the batch's failures, reported beneath its node, not a box of
// its own in the middle of the batch.
class TCallOpenSpirometryRecordInBatch : public TCallOpenSpirometryRecord
{
public:
    using TCallOpenSpirometryRecord::TCallOpenSpirometryRecord;

    bool processRequest(IProcessUserMessage &UserMessageProcessor) override
    {
        try {
            return TCallOpenSpirometryRecord::processRequest(UserMessageProcessor);
        } catch (const std::exception &e) {
            // The exception stops here and becomes a message and a false result, so one unreadable
            // record does not break off the rest of the batch.
            UserMessageProcessor.processUserMessage(
                failureCaption(), QStringLiteral("Unexpected Error: ") + ExceptionMessage(e),
                failureUrlReceiveRequest());
            return false;
        }
    }
};

const QString WaitingBackupQuestion = QStringLiteral(
    "Changes to the record %1 are kept in a backup on this computer only: its last save to the Telvo Server "
    "failed, and the copy on the Telvo Server does not have them.\r\n\r\n"
    "Yes: save the backup to the Telvo Server first, then open the saved record.\r\n"
    "No: open the copy on the Telvo Server; the backup stays on this computer.");

// Sends the backup's record as the log-on's upload does, asking first when the server holds a later
// save; a failure is shown and the backup stays.
void SaveWaitingBackup(const QString &fileName, const QString &personalDetailsFile)
{
    TProcessMessageInPopup popup;
    // An exception let out of here would end the loop over the waiting backups and keep the chosen
    // records from being opened at all.
    try {
        UploadLocalBackup(fileName, personalDetailsFile, popup, nullptr);
    } catch (const std::exception &e) {
        popup.processUserMessage(QStringLiteral("Failed to save record"),
                                 QStringLiteral("Unexpected error when saving the backup: ") +
                                     ExceptionMessage(e),
                                 HelpPageUrl(BatchItemHelpPage));
    }
}

// A record whose last changes wait in a backup would otherwise open as the server's older copy, without a
// word: the user chooses which one opens.
void OfferWaitingBackups(const TInternetPersonalDetailsList &list)
{
    const TProgramOptions *options = RegisteredProgramOptions();
    for (int i = 0; i < list.Count(); ++i) {
        const TInternetPersonalDetails &entry = *list.getByIndex(i);
        const QString fileName = LocalRecordBackupFileName(entry.InternetRecordId);
        // A negative id marks an entry without a server record id, which cannot have a backup of
        // its own.
        if (entry.InternetRecordId < 0 || !QFile::exists(fileName))
            continue;
        // The upload finishes before the batch starts, so the record fetched later already holds
        // the saved changes. If it fails, the batch still goes on and opens the server's copy.
        if (ApplicationMessageBox(WaitingBackupQuestion.arg(entry.DescribeRecord()),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes)
            SaveWaitingBackup(fileName, options ? options->InternetPersonalDetailsFilename() : QString());
    }
}

} // namespace

Tfopeninternetprogress::Tfopeninternetprogress(QWidget *parent) : Tfperformmultipleasyncmessages(parent)
{
    setWindowTitle(tr("Opening Records"));
}

// Must be called before each run of the cached form, as it replaces the pointers of the run
// before. The options are copied, but the list and controller are not.
void Tfopeninternetprogress::setRecordsToOpen(const TInternetPersonalDetailsList &records,
                                              const TTelvoLoadingOptions &options,
                                              TFileController &controller)
{
    FRecordsToOpen = &records;
    FLoadingOptions = options;
    FController = &controller;
}

void Tfopeninternetprogress::ResetBatch()
{
    // Without a list the batch counts as empty, so no item is reached while FRecordsToOpen and
    // FController are null.
    FCount = FRecordsToOpen ? FRecordsToOpen->Count() : 0;
    Tfperformmultipleasyncmessages::ResetBatch();
}

void Tfopeninternetprogress::FinishBatch()
{
    if (FController)
        FController->UpdateFiles();
    // The form is reused, so the text of the last batch has to go first. It stays empty when
    // nothing failed and no remark was made, and the caller then shows no message.
    FOutcome.clear();
    const QStringList failed = ResultLines(false);
    const QStringList remarks = ResultLines(true);
    // FCompleted counts the admitted records: with 5 chosen and 3 admitted, the text starts "2 of
    // 5 records could not be opened:".
    if (!failed.isEmpty())
        FOutcome = tr("%1 of %2 records could not be opened:").arg(FCount - FCompleted).arg(FCount) +
                   QStringLiteral("\n\n") + failed.join(QStringLiteral("\n\n"));
    if (!remarks.isEmpty())
        FOutcome += (FOutcome.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                    tr("Opened, with these remarks:") + QStringLiteral("\n\n") +
                    remarks.join(QStringLiteral("\n\n"));
    // The records are in the program: the window goes by itself, and what went wrong is said once.
    done(QDialog::Accepted);
}

void Tfopeninternetprogress::ShowItemProgress()
{
    // FIndex counts from zero, so the first of five reads "Opening 1 of 5".
    lprogresscount->setText(QStringLiteral("Opening ") + QString::number(FIndex + 1) +
                            QStringLiteral(" of ") + QString::number(FCount));
}

void Tfopeninternetprogress::ProcessItem()
{
    TInternetPersonalDetails &entry = *FRecordsToOpen->getByIndex(FIndex);
    ProcessItemGuarded(entry.DescribeRecord(), QStringLiteral("Unexpected error when opening this record: "),
                       HelpPageUrl(BatchItemHelpPage), [this, &entry] { OpenRecord(entry); });
}

// Fetches one record, then tries to admit it. Everything said on the way is collected in store and
// filed under the record's description, as a failure or as a remark by whether it was admitted.
// FCompleted grows only for admitted records.
void Tfopeninternetprogress::OpenRecord(TInternetPersonalDetails &entry)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    TTelvoServerAsyncCall runner(store, TTelvoServerServiceLocator::MessageFormat(),
                                 TTelvoServerServiceLocator::MessageChannel(),
                                 std::make_shared<TCallOpenSpirometryRecordInBatch>(entry, *record),
                                 std::make_shared<TServiceTelvoProxy>());
    runner.callMessage(this);
    const bool opened = runner.WasCallSuccessfull();
    // A record the patient-details file does not know has no patient to put back: saved again it would
    // go to a new server patient, so it opens read only.
    TTelvoLoadingOptions options = FLoadingOptions;
    // Changes a copy of the options, so that one unknown patient does not make the records after
    // it read only as well.
    if (entry.InternetPatientId < 0)
        options.insert(loReadOnly);
    // The lists of this computer show the days the record has now, whoever saved it last.
    if (opened) {
        const TProgramOptions *programOptions = RegisteredProgramOptions();
        UpdatePersonalDetailsRecordDays(programOptions ? programOptions->InternetPersonalDetailsFilename()
                                                       : QString(),
                                        CurrentServerAccount(), *record->Locked(), store);
    }
    // Must be read before Admit, which moves the record out and leaves the pointer null on
    // success. A record that did not open is described from its list entry instead.
    const QString description = opened ? record->Description() : entry.DescribeRecord();
    const bool admitted = opened && Admit(record, options, store);
    AddResultMessages(admitted, description, store);
    if (admitted)
        ++FCompleted;
}

// Takes the pointer by reference so that ownership passes only on success; when refused, the
// record stays with OpenRecord and is freed there. The options are applied before the controller
// gets the record, so it never holds one with half of them set.
bool Tfopeninternetprogress::Admit(std::unique_ptr<TSpirometryRecordContainer> &record,
                                   const TTelvoLoadingOptions &options, IProcessUserMessage &store)
{
    if (!FController->CanAdd(*record, store, options))
        return false;
    try {
        record->EditableIgnoringReadOnly()->ApplyLoadingOptions(options);
    } catch (const std::exception &) {
        store.processUserMessage(QString(), QStringLiteral("Unable to apply loading options to the patient."),
                                 HelpPageUrl(BatchItemHelpPage));
        return false;
    }
    FController->AddToDst(std::move(record));
    return true;
}

int OpenInternetRecordsWithProgress(TFileController &controller, const TInternetPersonalDetailsList &list,
                                    const TTelvoLoadingOptions &options)
{
    OfferWaitingBackups(list);
    const TCachedForm<Tfopeninternetprogress> form = TJarnForm::CreateForm<Tfopeninternetprogress>();
    form->setRecordsToOpen(list, options, controller);
    form->hide();
    form->exec();
    // Read after exec() has returned, while form still holds the cached dialog, so the message
    // comes up once the progress window is gone.
    if (!form->Outcome().isEmpty())
        ShowMessage(form->Outcome());
    return form->SuccessCount();
}

// Returns an empty list when the details file fails its checks, the user cancels or no record
// opens.
QList<int> OpenRecordsFromTelvoServer(TFileController &controller)
{
    const TProgramOptions *options = RegisteredProgramOptions();
    const QString fileName = options ? options->InternetPersonalDetailsFilename() : QString();
    TProcessMessageInPopup popup;
    if (!CanOpenPersonalDetailsFile(fileName, popup) || !PersonalDetailsFileExists(fileName, popup))
        return {};
    const TCachedForm<Tfopeninternet> dialog = TJarnForm::CreateForm<Tfopeninternet>();
    if (dialog->exec() != QDialog::Accepted)
        return {};
    // The list belongs to the dialog, so dialog must stay in scope until the ids have been read;
    // the batch works on this same list.
    const TInternetPersonalDetailsList &chosen = dialog->GetPersonalDetails();
    if (OpenInternetRecordsWithProgress(controller, chosen, {loNoAddToMRU}) == 0)
        return {};
    QList<int> ids;
    for (int i = 0; i < chosen.Count(); ++i)
        ids << chosen.getByIndex(i)->InternetRecordId;
    return ids;
}
