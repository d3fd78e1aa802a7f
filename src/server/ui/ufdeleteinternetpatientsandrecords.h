#pragma once
// "Remove patients / records from the patient details file": the identifying entries of the ticked
// patients and records go from the user's patient-details file, after a confirmation that lists them.
// Nothing changes on the record server: only the link to the identities on this computer goes.

#include "foundation/ui/ujarnform.h"
#include "server/upersonaldetailsobjects.h"

class QAction;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class QWidget;
class TProgramOptions;
class TfrInternetList;
class TfrInternetPatientList;
class TfrInternetRecordList;

class Tfdeleteinternetpatientsandrecordsconfirm : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfdeleteinternetpatientsandrecordsconfirm(QWidget *parent = nullptr);

    // The labels name the numbers of the frames' rows.
    void ShowCounts();

    QLabel *lpatientcaption;
    QLabel *lrecordcaption;
    TfrInternetPatientList *frPatients;
    TfrInternetRecordList *frRecords;
    QPushButton *bCancel;
    QPushButton *bRemove;

protected:
    void hideEvent(QHideEvent *event) override;
};

class Tfdeleteinternetpatientsandrecords : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfdeleteinternetpatientsandrecords(QWidget *parent = nullptr);

    void setPersonalDetailsFile(const QString &fileName) { FPersonalDetailsFile = fileName; }

    QWidget *ppatients;
    QWidget *precords;
    TfrInternetPatientList *frPatients;
    TfrInternetRecordList *frRecords;
    QAction *actnDelete;
    QPushButton *bDelete;
    QPushButton *bCancel;
    TInternetPersonalDetailsList PatientDetails;
    TInternetPersonalDetailsList RecordDetails;
    int patientsdeleted = 0;
    int recordsdeleted = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillLists();
    void ItemChanged(TfrInternetList *frame, QTreeWidgetItem *row);
    void PatientTicked(QTreeWidgetItem *row);
    void RecordTicked(QTreeWidgetItem *row);
    void UpdateActions();
    void actnDeleteExecute();
    // Removes the ticked entries by their ids; false when the file could not be changed.
    bool RemoveTicked();

    QString FPersonalDetailsFile;
    bool FIgnoreCheckNotifications = false;
};

void ShowDeleteInternetPatientsAndRecords(const TProgramOptions &options);
