#pragma once
// "Save Local Backups": the batch that sends every local backup of a record whose save failed to the
// record server again, one backup per item. A backup sent successfully is deleted; one that failed stays
// for the next log-on. A backup behind a later save on the server is sent only when the user says so
// (ulocalbackupupload.h); what the user chose instead is listed as a choice, not as a failure.

#include "server/ui/ufperformmultipleasyncmessage.h"

#include <QStringList>

class TProgramOptions;

class Tfsavelocalbackups : public Tfperformmultipleasyncmessages
{
    Q_OBJECT

public:
    explicit Tfsavelocalbackups(QWidget *parent = nullptr);

    // Where the identifiers the server returns are stored.
    void setPersonalDetailsFile(const QString &fileName) { FPersonalDetailsFile = fileName; }

protected:
    void ResetBatch() override;
    void FinishBatch() override;
    void ShowItemProgress() override;
    void ProcessItem() override;
    QString SuccessCaption() override;
    QString FailureCaption() override;
    // The full paths of the backups, listed when the batch starts.
    virtual QStringList CollectItems();
    // Reads, decrypts and sends backup FIndex, asking first when the server holds a later save; raises
    // when the backup cannot be read.
    virtual void SaveItem();

private:
    // The backup's node among the user's choices, the line saying what the choice did first.
    void AddChoiceNode(const QString &caption, const QString &choice, const IStoreUserMessages &store);

    QStringList FFilenames;
    QTreeWidgetItem *FChoiceNode = nullptr;
    QString FPersonalDetailsFile;
};

// Shows the batch modally once the options' patient-details file can be opened (a missing file does not
// stop it; any other problem is shown and nothing is sent).
void ShowSaveLocalBackups(const TProgramOptions &options);
