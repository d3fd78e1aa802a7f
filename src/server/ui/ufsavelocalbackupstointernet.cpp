/*
 * Runs the stored local backups through the shared batch form, one upload per item, and sorts each
 * outcome into saved, failed or put aside by the user's choice. The list of files is taken at the
 * start of the batch and FIndex walks through it. Only real uploads raise FCompleted, which the
 * closing message sets against the number of files found. The patient-details file must be set
 * before the form runs, since each upload is given its name.
 */
#include "server/ui/ufsavelocalbackupstointernet.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "server/ui/ulocalbackupupload.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"

#include <QFileInfo>
#include <QLabel>

Tfsavelocalbackups::Tfsavelocalbackups(QWidget *parent) : Tfperformmultipleasyncmessages(parent)
{
    setWindowTitle(tr("Save Local Backups"));
}

void Tfsavelocalbackups::ResetBatch()
{
    // The roots went with the tree's last use.
    FChoiceNode = nullptr;
    // The files are listed once and the batch works from this copy, so FIndex keeps pointing at
    // the right backup even though files disappear as they are sent.
    FFilenames = CollectItems();
    FCount = static_cast<int>(FFilenames.size());
    Tfperformmultipleasyncmessages::ResetBatch();
}

void Tfsavelocalbackups::FinishBatch()
{
    // With five backups, three sent, one left for later and one failed, this reads 3 out of 5:
    // choices and failures both count only in the total.
    ShowMessage(QString::number(FCompleted) +
                QStringLiteral(" local backups saved to the Telvo server out of ") + QString::number(FCount));
    FFilenames.clear();
}

void Tfsavelocalbackups::ShowItemProgress()
{
    lprogresscount->setText(QStringLiteral("Saving %1 of %2").arg(FIndex + 1).arg(FCount));
}

void Tfsavelocalbackups::ProcessItem()
{
    // The file's base name is the record's server identifier.
    ProcessItemGuarded(QFileInfo(FFilenames.at(FIndex)).completeBaseName(),
                       QStringLiteral("Unexpected error when saving this record: "), QString(),
                       [this] { SaveItem(); });
}

QString Tfsavelocalbackups::SuccessCaption()
{
    return QStringLiteral("Local backups saved successfully");
}

QString Tfsavelocalbackups::FailureCaption()
{
    return QStringLiteral("Local backups that could not be saved");
}

QStringList Tfsavelocalbackups::CollectItems()
{
    return ListLocalRecordBackups();
}

void Tfsavelocalbackups::SaveItem()
{
    const QString fileName = FFilenames.at(FIndex);
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of saving"));
    QString description;
    {
        // The description is read before the upload, because a backup that has been sent is
        // deleted. Messages from this read go to a store of their own, dropped with the block, so
        // they do not mix with the results of saving. A backup that cannot be read leaves by
        // exception here, before anything is sent.
        TProcessUserMessagesStoreInMemory quiet(QStringLiteral("Results of loading"));
        description = ReadServerRecordBackup(fileName, quiet)->Description();
    }
    const TBackupUploadResult result = UploadLocalBackup(fileName, FPersonalDetailsFile, store, this);
    switch (result) {
    case TBackupUploadResult::Uploaded:
        ++FCompleted;
        AddResultMessages(true, description, store);
        break;
    case TBackupUploadResult::ServerCopyKept:
        AddChoiceNode(description,
                      QStringLiteral("You kept the later save on the Telvo Server: the backup was deleted."),
                      store);
        break;
    case TBackupUploadResult::OpenedAsOwnRecord:
        AddChoiceNode(
            description,
            QStringLiteral("You opened the backup as a record of its own; it stays on this computer "
                           "until it is saved or deleted."),
            store);
        break;
    case TBackupUploadResult::LeftForLater:
        AddChoiceNode(description,
                      QStringLiteral("You chose to decide later: the backup stays on this computer and is "
                                     "offered again at the next log-on."),
                      store);
        break;
    case TBackupUploadResult::Kept:
        // A failed item needs at least one line to explain it, so a general one is added when the
        // upload left no message.
        if (store.UserMessages().isEmpty())
            store.processUserMessage(
                QString(),
                QStringLiteral("The backup stays on this computer; it is offered again at the next log-on."),
                QString());
        AddResultMessages(false, description, store);
        break;
    }
}

void Tfsavelocalbackups::AddChoiceNode(const QString &caption, const QString &choice,
                                       const IStoreUserMessages &store)
{
    // FChoiceNode is null for the first choice of a batch, as ResetBatch clears it; a node kept
    // from an earlier run would point into a tree that has since been emptied.
    QTreeWidgetItem *node =
        AddRootChild(FChoiceNode, QStringLiteral("Local backups not saved, as you chose"), caption);
    AddMessageLines(choice, node);
    for (const TStoreUserMessage &message : store.UserMessages())
        if (!message.MessageText().isEmpty())
            AddMessageLines(message.MessageText(), node);
}

void ShowSaveLocalBackups(const TProgramOptions &options)
{
    TProcessMessageInPopup popup;
    if (!CanOpenPersonalDetailsFile(options.InternetPersonalDetailsFilename(), popup))
        return;
    const TCachedForm<Tfsavelocalbackups> form = TJarnForm::CreateForm<Tfsavelocalbackups>();
    // Set before exec, because the batch hands this name to each upload.
    form->setPersonalDetailsFile(options.InternetPersonalDetailsFilename());
    form->hide();
    form->exec();
}
