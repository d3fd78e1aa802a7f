#pragma once
// "Choose Patient": the patients of the patient-details file, from which the user chooses one; the
// dialog hands back the server patient id. The main window shows it when the patient panel is clicked;
// the audit details derive their own chooser from it.

#include "foundation/ui/ujarnform.h"

#include <cstdint>

class QAction;
class QPushButton;
class QWidget;
class TInternetPersonalDetails;
class TfrInternetPatientList;

class Tfchooseinternetpatient : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfchooseinternetpatient(QWidget *parent = nullptr);

    // In, the patient to select (-1 for none); out, the patient chosen, or -1 when the preset one was not
    // in the list.
    int32_t FInternetPatientId = -1;

    QWidget *pfrpatients;
    TfrInternetPatientList *frPatients;
    QAction *actnOk;
    QPushButton *bOk;
    QPushButton *bCancel;

protected:
    // What choosing does: the base closes with OK.
    virtual void PatientChosen(int32_t internetPatientId);
    // Which patients the list shows: the base shows all.
    virtual bool IncludePatient(const TInternetPersonalDetails &details);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void UpdateActions();
    void actnOkExecute();
};

// The dialog preset with the patient, once the options' patient-details file can be opened and exists
// (problems shown in popups; otherwise Rejected without a dialog). The id is passed back whatever the
// result. Answers QDialog::Accepted or QDialog::Rejected.
int ChooseInternetPatient(int &internetPatientId);
// The patient panel's click: the dialog preset with the notifier's current patient; on OK the notifier
// follows the patient chosen.
void ChooseNotifiersPatient();
