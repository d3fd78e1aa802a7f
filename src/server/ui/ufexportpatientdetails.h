#pragma once
// "Export Patient Details" and "Export Patient Details for open records": the identifying details of some
// records written into a new patient-details file for a colleague, optionally anonymised and read-only.
// What both share: the options, the target file and the writing, which never touches the user's own
// patient-details file.

#include "foundation/ui/ujarnform.h"
#include "server/upersonaldetailsobjects.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TFileController;
class TProgramOptions;
class TfrInternetRecordList;

class TfExportPatientDetailsCommon : public TJarnForm
{
    Q_OBJECT

public:
    // The user's own file, which is never a target.
    void setPersonalDetailsFile(const QString &fileName) { FPersonalDetailsFile = fileName; }

    QCheckBox *cbanonymous;
    QCheckBox *cbreadonly;
    QLineEdit *edtpersonalfile;
    QPushButton *bChooseFile;
    QAction *actnExport;
    QPushButton *bOk;
    QPushButton *bCancel;

protected:
    // The dialog's own part goes into the layout between the sharing texts and the file.
    TfExportPatientDetailsCommon(QWidget *parent, const QString &caption);
    QVBoxLayout *OwnPart() const { return FOwnPart; }
    void FormCreate() override;
    // The entries to write; false stops the export (the user has been told).
    virtual bool CollectExport(TInternetPersonalDetailsList &list) = 0;

    QString FPersonalDetailsFile;

private:
    void actnExportExecute();
    // Writes the list to the target; false leaves the dialog open.
    bool WriteExport(TInternetPersonalDetailsList &list);

    QVBoxLayout *FOwnPart;
};

class Tfexportpatientdetails : public TfExportPatientDetailsCommon
{
    Q_OBJECT

public:
    explicit Tfexportpatientdetails(QWidget *parent = nullptr);

    TfrInternetRecordList *frRecords;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool CollectExport(TInternetPersonalDetailsList &list) override;
};

class TfExportPatientDetailsOpenRecords : public TfExportPatientDetailsCommon
{
    Q_OBJECT

public:
    explicit TfExportPatientDetailsOpenRecords(QWidget *parent = nullptr);

    // Takes the details of every open record that is on the record server; answers their number.
    int CollectRecords(const TFileController &controller);

    QLabel *lNumberToExport;
    TInternetPersonalDetailsList RecordsToExport;

protected:
    bool CollectExport(TInternetPersonalDetailsList &list) override;
};

void ShowExportPatientDetails(const TProgramOptions &options);
void ShowExportPatientDetailsOpenRecords(const TProgramOptions &options, const TFileController &controller);
