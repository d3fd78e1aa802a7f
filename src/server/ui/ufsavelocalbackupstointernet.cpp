#include "server/ui/ufsavelocalbackupstointernet.h"

#include "foundation/busycursor.h"
#include "foundation/fileio.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoservermessages_records.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

Tfsavelocalbackups::Tfsavelocalbackups(QWidget *parent) : Tfperformmultipleasyncmessages(parent)
{
    setWindowTitle(tr("Save Local Backups"));
}

void Tfsavelocalbackups::ResetBatch()
{
    FFilenames = CollectItems();
    FCount = static_cast<int>(FFilenames.size());
    Tfperformmultipleasyncmessages::ResetBatch();
}

void Tfsavelocalbackups::FinishBatch()
{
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
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    const std::unique_ptr<TSpirometryRecordContainer> record = ReadServerRecordBackup(fileName, store);
    bool saved = false;
    {
        const TBusyCursor busy;
        saved = RunTelvoCall(this, store,
                             std::make_shared<TCallSaveSpirometryRecord>(*record, FPersonalDetailsFile));
    }
    if (saved) {
        ++FCompleted;
        // The save deletes the backup of the record's own id; a file named otherwise would be sent
        // again at every log-on.
        if (QFile::exists(fileName))
            DeleteFileForced(fileName);
    }
    AddResultMessages(saved, record->Description(), store);
}

void ShowSaveLocalBackups(const TProgramOptions &options)
{
    TProcessMessageInPopup popup;
    if (!CanOpenPersonalDetailsFile(options.InternetPersonalDetailsFilename(), popup))
        return;
    const TCachedForm<Tfsavelocalbackups> form = TJarnForm::CreateForm<Tfsavelocalbackups>();
    form->setPersonalDetailsFile(options.InternetPersonalDetailsFilename());
    form->hide();
    form->exec();
}
