#pragma once
// "Save to different patient": moves a record to another server patient of the patient-details file.
// The user picks the patient and confirms; OK writes that patient's identity and server patient id into
// the record, which the caller then saves. Picking the record's own patient offers nothing to confirm. A new
// record whose first save is unsettled (sent, no answer) is saved as itself before it takes another patient,
// and keeps its patient when that save fails.

#include "foundation/ui/ujarnform.h"

class QAction;
class QCheckBox;
class QLabel;
class QTabWidget;
class TSpirometryRecordContainer;
class TfrInternetPatientList;

class TfSaveAsDifferentInternetPatient : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfSaveAsDifferentInternetPatient(QWidget *parent = nullptr);

    // The record to move, not owned; its present server patient is preset.
    void setRecord(TSpirometryRecordContainer &record);
    // In, the record's server patient; out, the one chosen.
    int InternetPatientId() const { return FInternetPatientId; }

    QTabWidget *pcPatients;
    QWidget *pfrpatients;
    TfrInternetPatientList *frPatients;
    QLabel *lsamepatient;
    QCheckBox *cbconfirm;
    // The confirmation's caption, word-wrapped beside the box.
    QLabel *lconfirm;
    QAction *actnOk;
    QPushButton *OK;
    QPushButton *Cancel;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void RowSelected();
    void UpdateActions();
    void actnOkExecute();

    TSpirometryRecordContainer *FSerialSpirometryRecord = nullptr;
    int FInternetPatientId = -1;
};

// The options' patient-details file must open and exist (else Cancel, after its message, without the
// dialog); then the dialog for the record. QDialog::Accepted when the record took another patient.
int SaveAsDifferentInternetPatient(TSpirometryRecordContainer &record);

// The File action: the dialog for the record, then, when it took another patient, its save as by Save.
void SaveToDifferentInternetPatient(TSpirometryRecordContainer &record);
