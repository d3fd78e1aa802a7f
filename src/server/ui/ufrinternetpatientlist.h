#pragma once
// The patients of the patient-details file in a list: the frame that the server dialogs embed to let
// the user pick or tick patients.

#include "server/ui/ufrinternetlist.h"

#include <cstdint>

class TFileController;

class TfrInternetPatientList : public TfrInternetList
{
    Q_OBJECT

public:
    explicit TfrInternetPatientList(QWidget *parent = nullptr);

    // Refills the list with the patients of the options' patient-details file that the filter accepts,
    // each refreshed from its first open record, if any, so that unsaved edits show. False, after telling
    // the user, when the file is missing (the list stays as it was); true otherwise, also when the file
    // could not be read (the user has been told; the list is empty).
    bool listPatients(const TInternetDetailsFilter &filter, const TFileController *openRecords);
    TInternetListItem *AddPatient(const TInternetPersonalDetails &details);

    // Overwrite one cell; the row's details stay as they are.
    void setFirstName(QTreeWidgetItem *row, const QString &text) { row->setText(1, text); }
    void setFamilyName(QTreeWidgetItem *row, const QString &text) { row->setText(2, text); }
    void setPID(QTreeWidgetItem *row, const QString &text) { row->setText(0, text); }
    void setDOB(QTreeWidgetItem *row, const QString &text) { row->setText(3, text); }

    // The row of the server patient, or -1.
    int findPatientInList(int32_t internetpatientid) const;
    // Select, focus and show the row of the server patient, or the first row whose patient ID, first name
    // and surname all equal the texts, ignoring case; false when there is none or all three texts are
    // empty.
    bool matchPatientInList(int32_t internetpatientid);
    bool matchPatientInList(const QString &PatientId, const QString &firstname, const QString &surname);

    void clearPatients() { ClearRows(*lv); }
    bool anyPatientSelected() const { return anySelected(); }
    bool anyPatientChecked() const { return anyChecked(); }
    void copyCheckedPatients(TfrInternetPatientList &target) const { CopyCheckedRows(target); }
    // Only with a selected row (anyPatientSelected).
    int32_t selectedPatientId() const;
    TInternetPersonalDetails &selectedPatientDetails() const;
    // An owner's hook before filling.
    void setup() {}

protected:
    void FillRow(TInternetListItem &row) const override;
    void NoMatch() override;
};
