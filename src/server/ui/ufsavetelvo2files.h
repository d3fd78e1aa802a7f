#pragma once
// Upload of the record files of the earlier beta version: every ".tdf" record of one folder (or ".td1",
// for readings that were linearised, with its day file beside it) is read, saved to the record server
// and renamed with ".old" appended, so that a later run does not send it again. The set-up dialog asks
// for the folder first.

#include "server/ui/ufperformmultipleasyncmessage.h"

#include <QList>

class QLineEdit;
class QPushButton;

class Tfsavetelvo2filessetup : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfsavetelvo2filessetup(QWidget *parent = nullptr);

    QLineEdit *edtfolder;
    QPushButton *sbchoosefolder;
    QPushButton *OK;
    QPushButton *Cancel;

private:
    void ChooseFolder();
    void OKClick();
};

// The set-up dialog; folder takes the folder typed whatever the result.
int ShowSaveTelvo2FilesSetup(QString &folder);

class Tfsavetelvo2files : public Tfperformmultipleasyncmessages
{
    Q_OBJECT

public:
    explicit Tfsavetelvo2files(QWidget *parent = nullptr);

    const QString &Directory() const { return FDirectory; }
    void setDirectory(const QString &folder) { FDirectory = folder; }
    // Where the identifiers the server returns are stored.
    void setPersonalDetailsFile(const QString &fileName) { FPersonalDetailsFile = fileName; }

protected:
    void ResetBatch() override;
    void FinishBatch() override;
    void ShowItemProgress() override;
    void ProcessItem() override;
    QString SuccessCaption() override { return QStringLiteral("Files saved successfully"); }
    QString FailureCaption() override { return QStringLiteral("Files that could not be saved"); }
    void showEvent(QShowEvent *event) override;

    // One record: its name without folder and extension, and the files found for it (empty when none).
    struct TItem
    {
        QString Stub;
        QString TDF;
        QString TD1;
    };
    // The records of the folder: each ".tdf" file, then each ".td1" file joined to the ".tdf" of the
    // same name (exactly first, then ignoring letter case) or on its own. Extensions in any case.
    virtual QList<TItem> CollectItems() const;
    // Reads, saves and renames the record of item FIndex; raises when it cannot be read.
    virtual void SaveItem();

private:
    // Both files of a saved record take ".old", or neither does; false when they could not.
    static bool RenameSaved(const TItem &item);

    QString FDirectory;
    QString FPersonalDetailsFile;
    QList<TItem> FItems;
};

// Runs the batch modally over the folder's files.
void ShowSaveTelvo2Files(const QString &folder, const QString &personalDetailsFile);

// The Tools action: the patient-details file must open, the set-up dialog give a folder, and the file
// exist or the user agree to its creation; then the batch runs over the folder.
void SaveTelvo2BetaFiles(const QString &personalDetailsFile);
