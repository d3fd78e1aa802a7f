#pragma once
// "Telvo Audit Scheme": one server patient's anonymous clinical and audit details, with the identity
// that stays in the local patient-details file, loaded through the shared patient-change notifier and
// saved to the record server. The chooser lists the patients of the patient-details file and opens the
// form for one of them or for a new patient.

#include "foundation/ui/ujarnform.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "server/ui/ufchooseinternetpatient.h"
#include "server/upersonaldetailsobjects.h"

#include <cstdint>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDateEdit;
class TTypingLimitedEdit;
class TfrAgents;
class TfrJobs;

class Tfanonymouspatientdetails : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfanonymouspatientdetails(QWidget *parent = nullptr);

    // The form for the server patient (-1: a new patient), modal; Rejected without showing when the
    // patient's details cannot be loaded. Answers QDialog::Accepted or QDialog::Rejected.
    static int ShowForPatient(int32_t internetPatientId);
    // The server patient id after the last save (a new patient's is the server's).
    static int32_t LastInternetPatientId();

    QTabWidget *pcData;
    QLineEdit *edtFirstName;
    QLineEdit *edtMiddleNames;
    QLineEdit *edtFamilyName;
    TTypingLimitedEdit *PatientID;
    TDateEdit *dtpDOB;
    QLabel *lblDOBNotADate;
    QComboBox *cbRace;
    QDoubleSpinBox *neHeight;
    QComboBox *cbSex;
    QComboBox *cboamorelikelythannot;
    QComboBox *cbimprovingweekends;
    QComboBox *cbimprovingholidays;
    QComboBox *cbsmokinghistory;
    QComboBox *cbatopy;
    QComboBox *cbpreviousasthma;
    QLineEdit *edtpd20atwork;
    QLineEdit *edtpd20awayfromwork;
    TDateEdit *dtpfirstexposure;
    QLabel *lblFirstExposureNotADate;
    QComboBox *cbregion;
    QComboBox *cboccupationalhistory;
    QComboBox *cbfev1fvc;
    QComboBox *cbserialravevuris;
    QComboBox *cbspecificige;
    QComboBox *cbemploymentadvice;
    QComboBox *cbcompensationadvice;
    QComboBox *cbWorkplace;
    TfrJobs *frJobs;
    TfrAgents *frAgents;
    QLabel *lexistingjobs;
    QLabel *lexistingagents;
    QPushButton *bexistingjobs;
    QPushButton *bexistingagents;
    QAction *actnSave;
    QAction *actnAddExistingJobs;
    QAction *actnAddExistingAgents;
    QPushButton *bOk;
    QPushButton *bCancel;

    const TAnonymousPatientDetailsReadOnly &PatientDetails() const { return *FPatientDetails.Locked(); }
    const TInternetPersonalDetails &PersonalDetails() const { return FPersonalDetails; }
    bool ReadOnly() const { return FReadOnly; }

    void actnSaveExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setInternetPatientId(int32_t id) { FInternetPatientID = id; }
    void FillLists();
    bool LoadPatient();
    void ClearControls();
    void ShowDetails();
    void WriteBack();
    void UpdateFoundLabels();
    // Takes the typed dates; false, with the first that is no date shown, while one is.
    bool DatesReadable();

    TAnonymousPatientDetailsContainer FPatientDetails;
    TInternetPersonalDetails FPersonalDetails;
    int32_t FInternetPatientID = -1;
    bool FReadOnly = false;
    bool FOpenedOK = false;
};

// "View Details", "Done" and "New Patient": the patients of the patient-details file that are not
// read-only.
class Tfchoosepatientanonymousdetails : public Tfchooseinternetpatient
{
    Q_OBJECT

public:
    explicit Tfchoosepatientanonymousdetails(QWidget *parent = nullptr);

    QPushButton *bNewPatient;

protected:
    void PatientChosen(int32_t internetPatientId) override;
    bool IncludePatient(const TInternetPersonalDetails &details) override;
    void showEvent(QShowEvent *event) override;

private:
    void NewPatientClick();
    void ListAndSelect(int32_t internetPatientId);
};

// The chooser preset with the patient, when the options' patient-details file can be opened.
void ShowChoosePatientAnonymousDetails(int32_t internetPatientId);
