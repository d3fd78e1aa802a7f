#pragma once
// The statement that the outlying readings were checked: OK marks every outlying reading of the
// calculation as checked and good in the record and adds the statement as a comment over the record.

#include "foundation/ui/ujarnform.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCalculateTelvo2bScore;
class TSpirometryRecord;
class TSpirometryRecordReadOnly;

class Tfcheckalloutliers : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfcheckalloutliers(QWidget *parent = nullptr);

    // Set by the caller before showing, not owned; cleared by OK. The calculation must be of the
    // record as it is: its outlying readings point into the record's timeline.
    const TCalculateTelvo2bScore *Data() const { return FData; }
    void setData(const TCalculateTelvo2bScore *data) { FData = data; }
    TSpirometryRecord *Patient() const { return FPatient; }
    void setPatient(TSpirometryRecord *patient) { FPatient = patient; }
    // The record the calculation is of when it is a copy of the patient's record as it is; the patient's
    // own record otherwise. Not owned; cleared by OK.
    void setCalculatedRecord(const TSpirometryRecordReadOnly *record) { FCalculatedRecord = record; }

    // QDialog::Accepted for OK.
    int ShowModal();

    QLineEdit *edtname;
    QPlainTextEdit *mstatement;
    QPushButton *bok;
    QPushButton *bcancel;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void OkClick();

    const TCalculateTelvo2bScore *FData = nullptr;
    TSpirometryRecord *FPatient = nullptr;
    const TSpirometryRecordReadOnly *FCalculatedRecord = nullptr;
};
