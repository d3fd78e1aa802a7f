#pragma once
// "New Internet Record": the wizard shown before the first save of a record that has no server patient.
// The user says whether the record is of a new patient or of one who has records on the server already;
// for an existing patient the identity and several header values of that patient's latest record are
// carried into the record, each difference listed as a warning, and the very important ones must be
// ticked. The other steps are the pages of the header dialog.
//
// Choosing another patient, or going back to "This is the first record I have entered for this
// patient", first undoes what the patient chosen before brought in. Passing "Choose Patient" again with
// the same patient applies nothing again: what was typed on the later pages stays.
//
// Each page puts the caret in its first field as it shows, and Enter presses Next (Finished on the last
// page). Cancel, Escape or the window's close button ask before what was typed is dropped; a date of
// birth that is no date keeps the wizard on "Patient Info" until it is corrected or emptied.

#include "shell/ui/uheaderdataentry.h"

#include <QDate>

#include <memory>

class TDateEdit;
class QListWidget;
class QRadioButton;
class TFileController;
class TInternetPersonalDetails;
class TWizardStep;
class TfrInternetPatientList;

class TfNewInternetRecord : public TfHeaderDataEntry
{
    Q_OBJECT

public:
    explicit TfNewInternetRecord(QWidget *parent = nullptr);
    ~TfNewInternetRecord() override;

    // Shows the start-date picker; set before ShowModal.
    bool ShowStartDate() const { return FShowStartDate; }
    void setShowStartDate(bool value) { FShowStartDate = value; }
    // The date part of the start-date picker, read after OK.
    TDateTime StartDate() const;
    // The open records, whose values the patient list shows in place of the file's (a previous record's
    // workplace and height among them); may be nullptr. Set before ShowModal.
    void setOpenRecords(const TFileController *openRecords) { FOpenRecords = openRecords; }

public slots:
    // Asks first when something was typed.
    void reject() override;

public:
    TWizardStep *wsNew;
    QPushButton *bprevious;
    QPushButton *bnext;
    QWidget *tsChoosePatient;
    QLabel *lblsd;
    TDateEdit *dtpStartDate;
    QLabel *lblStartDateNotADate;
    QRadioButton *rbnewpatient;
    QRadioButton *rbexistingpatient;
    QWidget *pfrpatients;
    TfrInternetPatientList *frPatients;
    QWidget *tsWarnings;
    // Very important warnings, each of which the user must tick.
    QListWidget *clbBigDealWarnings;
    QListWidget *clbWarnings;

protected:
    // The identity of the chosen patient (FData) against the record given to the dialog.
    virtual void ApplyChosenPatient();
    // The values of the chosen patient's latest record against the record given to the dialog.
    virtual void ApplyLatestRecord(const TSpirometryRecordContainer &latest);

    void actnSaveExecute() override;
    bool CanSave() const override;
    void ShowPatientInfoPage() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *MakeChoosePatientPage();
    QWidget *MakeWarningsPage();
    void WizardShow();
    // Puts the dialog back as it was before any patient was applied.
    void rbnewpatientClick();
    bool wsNewStepChanged();
    // Takes the typed start date; false, with the date shown, while it is no date.
    bool StartDateReadable();
    // Whether the selected patient is the one applied: applied again, it would put back what the user
    // changed on the later pages since.
    bool SelectedPatientApplied() const;
    // Undoes the patient applied before, then applies the selected one and its latest record.
    void ApplySelectedPatient();
    void FetchAndApplyLatestRecord();
    void UpdateFinish();
    // The current page's default button and the caret in its first field.
    void ShowStep();
    // Whether the user typed or chose anything the wizard would drop.
    bool SomethingTyped();
    void AddWarning(QListWidget &list, const QString &text);

    // The chosen patient's details: a row of the patient list, not owned.
    TInternetPersonalDetails *FData = nullptr;
    bool FShowStartDate = false;
    const TFileController *FOpenRecords = nullptr;
    std::unique_ptr<TSpirometryRecordContainer> FPrePatientChosenDetails;
    // The start date the picker was given on show.
    QDate FShownStartDate;
};

// Shows the wizard from the form cache for the record; QDialog::Accepted when the user finished it,
// and then startDate is the start date given.
int ShowNewInternetRecord(TSpirometryRecordContainer &record, bool showStartDate, TDateTime &startDate,
                          const TFileController *openRecords);
