/*
 * Saves the open records as a batch, one record per item. ResetBatch takes a snapshot of the
 * controller's records and zeroes the counts, ProcessItem saves the record at FIndex through
 * SaveItem inside the base class's guard, and FinishBatch reports the totals.
 */
#include "server/ui/ufsaveall.h"

#include "foundation/busycursor.h"
#include "foundation/helppages.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "shell/ucontroller.h"
#include "shell/usaveroad.h"

#include <QLabel>

Tfsaveall::Tfsaveall(QWidget *parent) : Tfperformmultipleasyncmessages(parent)
{
    setWindowTitle(QStringLiteral("Save All"));
}

void Tfsaveall::ResetBatch()
{
    // Without a controller the batch is empty. The pointers are borrowed, so the records must stay
    // open until the batch ends.
    FRecords = FController ? FController->AllRecords() : std::vector<TSpirometryRecordContainer *>();
    FCount = static_cast<int>(FRecords.size());
    FSaved = 0;
    FTriedToSave = 0;
    Tfperformmultipleasyncmessages::ResetBatch();
}

void Tfsaveall::FinishBatch()
{
    FRecords.clear();
    // With five open records, three of them modified and two of those saved, this reads "2 records
    // saved out of 3 modified records".
    ShowMessage(QString::number(FSaved) + QStringLiteral(" records saved out of ") +
                QString::number(FTriedToSave) + QStringLiteral(" modified records"));
}

void Tfsaveall::ShowItemProgress()
{
    lprogresscount->setText(QStringLiteral("Saving %1 of %2").arg(FIndex + 1).arg(FCount));
}

void Tfsaveall::ProcessItem()
{
    TSpirometryRecordContainer &record = *FRecords.at(FIndex);
    ProcessItemGuarded(record.Description(), QStringLiteral("Unexpected error when saving this record: "),
                       HelpPageUrl(BatchItemHelpPage), [this, &record] { SaveItem(record); });
}

void Tfsaveall::SaveItem(TSpirometryRecordContainer &record)
{
    // An unchanged record is listed as a success and counts as completed, but enters neither
    // FSaved nor FTriedToSave.
    if (!record.Locked()->Modified()) {
        ++FCompleted;
        AddMessageLines(QStringLiteral("No changes made since last save"),
                        AddSuccessNode(record.Description()));
        return;
    }
    // Counted before the save, so an attempt that throws is still among those tried.
    ++FTriedToSave;
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    bool saved = false;
    {
        const TBusyCursor busy;
        saved = SaveRoad().SaveRecordToDatabasesLocked(record, store, false);
    }
    // A record kept only in its local backup is unchanged too, but nothing reached the server.
    saved = saved && !record.Locked()->Modified();
    if (saved)
        ++FSaved;
    ++FCompleted;
    AddResultMessages(saved, record.Description(), store);
}

void ShowSaveAll(TFileController &controller)
{
    const TCachedForm<Tfsaveall> form = TJarnForm::CreateForm<Tfsaveall>();
    // Set before exec, because ResetBatch reads the records from this controller.
    form->setController(controller);
    form->hide();
    form->exec();
}
