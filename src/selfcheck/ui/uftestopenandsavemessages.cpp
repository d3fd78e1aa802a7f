/*
 * Opens each record listed in the patient-details file from the record server and saves it back.
 * The base batch calls FetchEntry and SaveEntry by turns, and frecord carries the opened record
 * between them: it is filled only by a successful open and emptied by the save. When a save is
 * refused, the record is backed up locally and the backup's message joins the results.
 */
#include "selfcheck/ui/uftestopenandsavemessages.h"

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "selfcheck/utestscript.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"

Tftestopenandsavemessages::Tftestopenandsavemessages(QWidget *parent) : TTestFetchAndSaveBatch(parent)
{
    setWindowTitle(QStringLiteral("Test Open And Save Telvo Server Records"));
}

Tftestopenandsavemessages::~Tftestopenandsavemessages() = default;

void Tftestopenandsavemessages::ResetBatch()
{
    TProcessMessageInPopup sink;
    fpersonaldetails = LoadPersonalDetailsList(OptionsPersonalDetailsFile(), sink);
    // Entry k takes items 2k and 2k + 1, so 5 entries make 10 items.
    FCount = fpersonaldetails ? 2 * fpersonaldetails->Count() : 0;
    // A batch restarted between an open and its save would otherwise keep the old record.
    frecord.reset();
    TTestFetchAndSaveBatch::ResetBatch();
}

bool Tftestopenandsavemessages::FetchEntry(int entry)
{
    frecord.reset();
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    // Opened into a local first: frecord takes it over only on success, so a partly filled record
    // is not kept for saving.
    auto record = std::make_unique<TSpirometryRecordContainer>();
    const bool success = RunTelvoCall(
        this, store,
        std::make_shared<TCallOpenSpirometryRecord>(*fpersonaldetails->getByIndex(entry), *record));
    Outcome(success);
    // Must come before the move below, which leaves record null.
    AddResultMessages(success, record->Description(), store);
    if (success)
        frecord = std::move(record);
    return success;
}

bool Tftestopenandsavemessages::SaveEntry(int)
{
    // Needs a successful FetchEntry just before, as the record is used without a null check.
    // Moving it out leaves frecord empty however the save ends.
    const std::unique_ptr<TSpirometryRecordContainer> record = std::move(frecord);
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    const bool success = RunTelvoCall(
        this, store, std::make_shared<TCallSaveSpirometryRecord>(*record, OptionsPersonalDetailsFile()));
    Outcome(success);
    if (!success) {
        QString message;
        SaveLocalRecordBackup(*record->Saveable(), message);
        // Added before AddResultMessages, so that it is listed with the messages of the failed
        // save.
        store.processUserMessage(QString(), message, QString());
    }
    AddResultMessages(success, record->Description(), store);
    return success;
}

QString Tftestopenandsavemessages::EntryName(int entry) const
{
    return QString::number(fpersonaldetails->getByIndex(entry)->InternetRecordId);
}

void Tftestopenandsavemessages::FreeEntries()
{
    fpersonaldetails.reset();
    frecord.reset();
}

Tftestopenandsavemessages *CreateTestOpenAndSaveMessagesForm(QWidget *mainwindow)
{
    auto *form = new Tftestopenandsavemessages;
    ShowTestBatchWindow(mainwindow, form);
    return form;
}
