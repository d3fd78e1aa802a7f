#pragma once
// "New EPR Record" and "Save into EPR": the header dialog as a wizard that ties a record to an EPR entry
// whose readings were requested and received but not plotted yet. The user picks the entry, the dialog
// fills the header from the EPR and lists what must be confirmed (ticked) and what should be checked;
// "Finished" is refused while a very important warning is unticked.

#include "integration/ufneweprrecord_warnings.h"
#include "shell/ui/uheaderdataentry.h"

#include <memory>

class TDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TJarnCheckListBox;
class TNewRecordData;
class TSpirometryRecordReadOnly;
class TWizardStep;

class TfNewEPRRecord : public TfHeaderDataEntry
{
    Q_OBJECT

public:
    explicit TfNewEPRRecord(QWidget *parent = nullptr);
    ~TfNewEPRRecord() override;

    // The entry's record file: the EPR root and the entry's folder, then its file name and ".txf".
    QString Filename() const;
    TDateTime StartDate() const;
    int EPRRecordID() const;

    TWizardStep *wsNew;
    QWidget *tsChoosePatient;
    QTreeWidget *lvPatients;
    QWidget *tsWarnings;
    TJarnCheckListBox *clbBigDealWarnings;
    QListWidget *clbWarnings;
    TDateEdit *dtpStartDate;
    QLabel *lblStartDateNotADate;
    QLabel *lblStartDate;
    QPushButton *bprevious;
    QPushButton *bnext;

protected:
    virtual void FillFromRecordData();
    // The warnings of the entry as this dialog sees it.
    virtual TEPRWarnings Warnings() const;
    void ListWarnings();
    void showEvent(QShowEvent *event) override;
    void actnSaveExecute() override;
    void ShowPatientInfoPage() override;
    // Sets a choice box to the item of that text, letter case ignored, or to none.
    static void SetChoice(QComboBox &box, const QString &text);
    // The entry's date of birth into the picker and the record, with the age.
    void SetDateOfBirth(TDateTime dob);

    std::unique_ptr<TNewRecordData> FData;

private:
    void LoadEntries();
    void ChooseEntry();
    bool StepChanged();
    void ValidateFinish();
    // Takes the typed start date; false, with the date shown, while it is no date.
    bool StartDateReadable();
};

class TfSaveAsNewEPRRecord : public TfNewEPRRecord
{
    Q_OBJECT

public:
    explicit TfSaveAsNewEPRRecord(QWidget *parent = nullptr);

    // Raises EEPR "This peak flow record is already in the EPR" for a record in the EPR already.
    int ShowModal(TSpirometryRecordContainer &record) override;

protected:
    void FillFromRecordData() override;
    TEPRWarnings Warnings() const override;

private:
    // The record being saved, for one ShowModal.
    const TSpirometryRecordReadOnly *FExistingPatient = nullptr;
};
