#pragma once
// "Restore Personal Details file": the user's backups of the patient-details file on the record server;
// the chosen one is fetched, decrypted with the pass phrase the user gives and saved to a file the user
// chooses, exactly as it was backed up. It is never merged into the patient-details file in use.

#include "foundation/ui/ujarnform.h"
#include "server/utelvoservermessages_backups.h"

class QAction;
class QPushButton;
class QTreeWidget;
class TProgramOptions;

// Restores a backup, then lets the user save it; declining to save still counts as success.
class TCallRestorePersonalDetailsAndSave : public TCallRestorePersonalDetails
{
public:
    // The save dialog starts in the folder of the patient-details file in use, at the suggested name.
    TCallRestorePersonalDetailsAndSave(int32_t backupid, const QString &passphrase,
                                       const QString &suggestedName, const QString &personalDetailsFile);

    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;

private:
    QString FSuggestedName;
    QString FPersonalDetailsFile;
};

class Tfrestorepersonaldetails : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfrestorepersonaldetails(QWidget *parent = nullptr);

    // The patient-details file in use, whose folder the save dialog starts in.
    void setPersonalDetailsFile(const QString &fileName) { FPersonalDetailsFile = fileName; }
    // "dd-mm-yyyy - description.tpd" of a row's date "dd/mm/yyyy" and description.
    static QString SuggestedFileName(const QString &date, const QString &description);

    QTreeWidget *lvbackups;
    QAction *actnRestore;
    QPushButton *bRestore;
    QPushButton *bCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ListBackups();
    void UpdateActions();
    void actnRestoreExecute();

    QString FPersonalDetailsFile;
};

// Asks for the pass phrase of a backup, masked; false when cancelled.
bool AskBackupPassphrase(QString &passphrase);
// The restore dialog, modally.
void ShowRestorePersonalDetails(const TProgramOptions &options);
