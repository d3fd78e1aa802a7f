#pragma once
// "Import Patient Details": merges another patient-details file into the user's own (the options' file).
// Patients and records the user lacks are added; those both files hold with different details are listed
// as conflicts, and the user ticks the ones to take from the other file. The user's file is rewritten
// whole, under the save lock, and replaced only once the new one is complete.

#include "foundation/ui/ujarnform.h"
#include "server/upersonaldetailsobjects.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TProgramOptions;
class TWizardStep;
class TfrInternetPatientList;
class TfrInternetRecordList;

class Tfimportpatientdetails : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfimportpatientdetails(QWidget *parent = nullptr);
    ~Tfimportpatientdetails() override;

    // The user's own file.
    void setPersonalDetailsFile(const QString &fileName);

    TWizardStep *wizard;
    QTabWidget *pcexport;
    QLineEdit *edtpersonalfile;
    QPushButton *bChooseFile;
    QLabel *lExistingPatientDetailsFilename;
    TfrInternetRecordList *frRecordConflicts;
    TfrInternetPatientList *frPatientConflicts;
    TfrInternetPatientList *frPatientResults;
    TfrInternetRecordList *frRecordResults;
    QPushButton *bPrevious;
    QPushButton *bNext;
    QPushButton *bFinish;
    QPushButton *bCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *ChooseFilePage();
    QWidget *RecordConflictsPage();
    QWidget *PatientConflictsPage();
    QWidget *ResultsPage();
    bool StepChanged();
    void Validate();
    // Step 0 to 1: both files read and the conflicts listed.
    bool PrepareConflicts();
    // Step 2 to 3: the user's file rewritten with what was taken.
    bool Import();
    void FreeLists();

    QString FPersonalDetailsFile;
    std::unique_ptr<TInternetPersonalDetailsList> patientDetailsToImport;
    std::unique_ptr<TInternetPersonalDetailsList> recordDetailsToImport;
    std::unique_ptr<TInternetPersonalDetailsList> currentPatientDetails;
    std::unique_ptr<TInternetPersonalDetailsList> currentRecordDetails;
};

// The wizard, modally.
void ShowImportPatientDetails(const TProgramOptions &options);
