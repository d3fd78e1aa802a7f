#pragma once
// The supplemental information of the current record: its name and value pairs on the page "Values",
// and on the page "Pick Lists" the lists of allowed values per name, which the analysis options keep for
// every record. OK writes both; Cancel neither.

#include "foundation/jarnlists_strings.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/ujarnform.h"

#include <functional>

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TSpirometryRecord;
class TSpirometryRecordContainer;

class TfUserValues : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfUserValues(QWidget *parent = nullptr);

    int ShowModal() { return exec(); }

    // The editable view of the record edited, set before ShowModal; not owned.
    TSpirometryRecord *FPatient = nullptr;

    QTabWidget *pgMain;
    QTreeWidget *lvValues;
    QListWidget *lbPickListNames;
    QListWidget *lbPickListValues;
    QCheckBox *cbRestrict;
    QAction *actnAddInfo;
    QAction *actnEditInfo;
    QAction *actnRemoveInfo;
    QAction *actnAddName;
    QAction *actnEditName;
    QAction *actnRemoveName;
    QAction *actnAddValue;
    QAction *actnEditValue;
    QAction *actnRemoveValue;
    QAction *actnRestrict;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *CreateValuesPage();
    QWidget *CreatePickListsPage();
    void UpdateActions();

    void GatherValues();
    void AddOrEditInfo(bool edit);
    void RemoveInfo();

    TKeyNameValues *SelectedPickList() const;
    // Remembers the two boxes' selection and counts, makes the change, then fills the boxes again and
    // selects as the counts decide.
    void ChangePickLists(const std::function<void()> &change);
    void FillPickListNames(int selected);
    void FillPickListValues(int selected);
    void AddName();
    void EditName();
    void RemoveName();
    void AddValue();
    void EditValue();
    void RemoveValue();

    void actnSaveExecute();

    TKeyNameValuesList FKeyNameValuesList;
    TJarnStringListContainer FSuppInfo;
    int FNameIndex = -1;
    int FValueIndex = -1;
    int FNameCount = 0;
    int FValueCount = 0;
};

// Shows the dialog for the record; QDialog::Accepted for OK.
int EditSupplementalInformation(TSpirometryRecordContainer &record);
