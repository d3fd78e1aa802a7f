/*
 * Edits a record's name and value pairs on one tab and the pick lists of the options on another,
 * using working copies until OK. showEvent copies the pick lists into FKeyNameValuesList and the
 * pairs into the rows of lvValues, so FPatient has to be set before the show. Pairs are entered
 * through TfSupplementalInfo, which borrows the working pick lists and the names gathered from the
 * rows. Adding, renaming or deleting in the pick lists goes through ChangePickLists, which refills
 * both list boxes and chooses their rows again. actnSaveExecute writes the copies back.
 */
#include "integration/ui/ufuservalues.h"

#include "integration/picklistselection.h"
#include "integration/ui/ufsupplementalinfo.h"
#include "record/uobjects_record.h"
#include "shell/ui/actionbutton.h"
#include "shell/ui/inputquery.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The trimmed answer to an input box, or nothing when it was cancelled.
bool AskTrimmed(const QString &caption, const QString &prompt, QString &value)
{
    // An empty answer still returns true; AddName and AddValue turn it down themselves.
    if (!InputQuery(caption, prompt, value))
        return false;
    value = value.trimmed();
    return true;
}

QVBoxLayout *ActionColumn(std::initializer_list<QAction *> actions)
{
    auto *column = new QVBoxLayout;
    for (QAction *action : actions)
        column->addWidget(ActionButton(action));
    column->addStretch();
    return column;
}

} // namespace

TfUserValues::TfUserValues(QWidget *parent)
    : TJarnForm(parent), pgMain(new QTabWidget), lvValues(new QTreeWidget), lbPickListNames(new QListWidget),
      lbPickListValues(new QListWidget), cbRestrict(new QCheckBox),
      actnAddInfo(NewAction(this, QStringLiteral("Add"))),
      actnEditInfo(NewAction(this, QStringLiteral("Edit"))),
      actnRemoveInfo(NewAction(this, QStringLiteral("Remove"))),
      actnAddName(NewAction(this, QStringLiteral("Add"))),
      actnEditName(NewAction(this, QStringLiteral("Edit"))),
      actnRemoveName(NewAction(this, QStringLiteral("Remove"))),
      actnAddValue(NewAction(this, QStringLiteral("Add"))),
      actnEditValue(NewAction(this, QStringLiteral("Edit"))),
      actnRemoveValue(NewAction(this, QStringLiteral("Remove"))),
      actnRestrict(NewAction(this, QStringLiteral("Restrict entry to values in the pick list"))),
      btnOK(new QPushButton(QStringLiteral("OK"))), btnCancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Supplemental Information"));
    pgMain->addTab(CreateValuesPage(), QStringLiteral("Values"));
    pgMain->addTab(CreatePickListsPage(), QStringLiteral("Pick Lists"));
    btnOK->setDefault(true);

    connect(actnAddInfo, &QAction::triggered, this, [this] { AddOrEditInfo(false); });
    connect(actnEditInfo, &QAction::triggered, this, [this] { AddOrEditInfo(true); });
    connect(actnRemoveInfo, &QAction::triggered, this, &TfUserValues::RemoveInfo);
    connect(actnAddName, &QAction::triggered, this, &TfUserValues::AddName);
    connect(actnEditName, &QAction::triggered, this, &TfUserValues::EditName);
    connect(actnRemoveName, &QAction::triggered, this, &TfUserValues::RemoveName);
    connect(actnAddValue, &QAction::triggered, this, &TfUserValues::AddValue);
    connect(actnEditValue, &QAction::triggered, this, &TfUserValues::EditValue);
    connect(actnRemoveValue, &QAction::triggered, this, &TfUserValues::RemoveValue);
    // setChecked does not emit clicked, so FillPickListValues can show a list's setting without
    // writing it back.
    connect(cbRestrict, &QCheckBox::clicked, this, [this](bool checked) {
        if (TKeyNameValues *pickList = SelectedPickList())
            pickList->setRestrictEntry(checked);
    });
    connect(actnRestrict, &QAction::changed, cbRestrict,
            [this] { cbRestrict->setEnabled(actnRestrict->isEnabled()); });
    // Also fires while FillPickListNames refills the box, so a caller that wants a value row other
    // than the first must call FillPickListValues afterwards.
    connect(lbPickListNames, &QListWidget::currentRowChanged, this, [this] { FillPickListValues(0); });
    connect(lvValues, &QTreeWidget::itemSelectionChanged, this, &TfUserValues::UpdateActions);
    connect(lvValues, &QTreeWidget::itemDoubleClicked, actnEditInfo, &QAction::trigger);
    connect(lbPickListNames, &QListWidget::itemSelectionChanged, this, &TfUserValues::UpdateActions);
    connect(lbPickListValues, &QListWidget::itemSelectionChanged, this, &TfUserValues::UpdateActions);
    connect(btnOK, &QPushButton::clicked, this, &TfUserValues::actnSaveExecute);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgMain);
    layout->addLayout(CreateButtonRow({btnOK, btnCancel}));
    resize(460, 360);
}

QWidget *TfUserValues::CreateValuesPage()
{
    lvValues->setObjectName(QStringLiteral("lvValues"));
    lvValues->setRootIsDecorated(false);
    // Several rows can be selected: Remove takes all of them, Edit the first.
    lvValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvValues->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    lvValues->setColumnWidth(0, 105);
    lvValues->setColumnWidth(1, 179);
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(lvValues, 1);
    layout->addLayout(ActionColumn({actnAddInfo, actnEditInfo, actnRemoveInfo}));
    return page;
}

QWidget *TfUserValues::CreatePickListsPage()
{
    lbPickListNames->setObjectName(QStringLiteral("lbPickListNames"));
    lbPickListValues->setObjectName(QStringLiteral("lbPickListValues"));
    cbRestrict->setObjectName(QStringLiteral("cbRestrict"));
    cbRestrict->setText(actnRestrict->text());
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Name of information")), 0, 0);
    layout->addWidget(lbPickListNames, 1, 0);
    layout->addLayout(ActionColumn({actnAddName, actnEditName, actnRemoveName}), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Pick List of values for this name")), 0, 2);
    layout->addWidget(lbPickListValues, 1, 2);
    layout->addLayout(ActionColumn({actnAddValue, actnEditValue, actnRemoveValue}), 1, 3);
    layout->addWidget(cbRestrict, 2, 0, 1, 4);
    return page;
}

void TfUserValues::FormCreate()
{
    // Without a record the pairs page stays empty and OK writes only the pick lists.
    FPatient = nullptr;
}

void TfUserValues::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    // A copy, so that Cancel leaves the options as they were.
    FKeyNameValuesList.Copy(TelvoOptions().KeyNameValues());
    FillPickListNames(FKeyNameValuesList.Count() > 0 ? 0 : -1);
    // Needed besides the row signal, which does not fire when the current row stays at -1, as with
    // no pick lists; the value box and the check box are then brought up to date here.
    FillPickListValues(0);
    lvValues->clear();
    if (FPatient) {
        const TJarnStringListReadOnly &info = *FPatient->Demographic()->SupplementalInformation();
        for (int i = 0; i < info.Count(); ++i)
            new QTreeWidgetItem(lvValues, {info.getName(i), info.getValue(i)});
    }
    pgMain->setCurrentIndex(0);
    lvValues->setFocus();
    UpdateActions();
}

// Edit and Remove follow the selection, and the value actions also need a selected pick list to
// work on. Adding a pair or a name needs no selection, so those two actions are not touched.
void TfUserValues::UpdateActions()
{
    const bool row = !lvValues->selectedItems().isEmpty();
    actnEditInfo->setEnabled(row);
    actnRemoveInfo->setEnabled(row);
    const bool name = SelectedPickList() != nullptr;
    for (QAction *action : {actnEditName, actnRemoveName, actnAddValue, actnRestrict})
        action->setEnabled(name);
    const bool value = name && lbPickListValues->currentRow() >= 0;
    actnEditValue->setEnabled(value);
    actnRemoveValue->setEnabled(value);
}

// The rows are the working copy of the pairs, and FSuppInfo matches them only after this has run.
// Both readers of FSuppInfo call it first: AddOrEditInfo for the names in use, actnSaveExecute for
// the comparison and the write.
void TfUserValues::GatherValues()
{
    TJarnStringList &pairs = *FSuppInfo.Editable();
    pairs.Clear();
    for (int i = 0; i < lvValues->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lvValues->topLevelItem(i);
        pairs.AddnameValuePair(row->text(0), row->text(1));
    }
}

void TfUserValues::AddOrEditInfo(bool edit)
{
    // The first selected row, as the list's selection names one.
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; edit && !row && i < lvValues->topLevelItemCount(); ++i)
        if (lvValues->topLevelItem(i)->isSelected())
            row = lvValues->topLevelItem(i);
    if (edit && !row)
        return;
    GatherValues();
    const TCachedForm<TfSupplementalInfo> dialog = TJarnForm::CreateForm<TfSupplementalInfo>();
    // The edited pair's own name is among FNameStrings too; setInfoName makes it the start name,
    // which OK lets through. When adding, the start name is empty, so every name already present
    // is refused.
    dialog->setInfoName(row ? row->text(0) : QString());
    dialog->setInfoValue(row ? row->text(1) : QString());
    dialog->FNameStrings = FSuppInfo.Locked();
    dialog->FPickLists = &FKeyNameValuesList;
    if (dialog->ShowModal() != QDialog::Accepted)
        return;
    // The new row is made only after OK, so a cancelled Add leaves no empty row.
    if (!row)
        row = new QTreeWidgetItem(lvValues);
    row->setText(0, dialog->InfoName());
    row->setText(1, dialog->InfoValue());
}

void TfUserValues::RemoveInfo()
{
    qDeleteAll(lvValues->selectedItems());
    UpdateActions();
}

// Rows of lbPickListNames match positions in FKeyNameValuesList, except between a change to the
// list and the refill of the box. Hence the range test: with three rows shown and the last list
// just deleted, row 2 is no position in a list of 2. The current row can also be deselected, which
// counts as no pick list. The result points into FKeyNameValuesList, so it must not be used once
// that entry is deleted.
TKeyNameValues *TfUserValues::SelectedPickList() const
{
    const int index = lbPickListNames->currentRow();
    if (index < 0 || index >= FKeyNameValuesList.Count() || !lbPickListNames->item(index)->isSelected())
        return nullptr;
    return &FKeyNameValuesList.getByIndex(index);
}

// Rows and counts are noted before the change, because the refill loses the rows and the selection
// functions take old and new counts. Removing the third of three names, for example, passes row 2,
// old count 3 and new count 2 to PickListNameSelection. The change runs at once, while the boxes
// still show the old rows, so callers may capture locals by reference.
void TfUserValues::ChangePickLists(const std::function<void()> &change)
{
    FNameIndex = lbPickListNames->currentRow();
    FNameCount = lbPickListNames->count();
    FValueIndex = lbPickListValues->currentRow();
    FValueCount = lbPickListValues->count();
    change();
    const int names = FKeyNameValuesList.Count();
    FillPickListNames(PickListNameSelection(FNameIndex, FNameCount, names));
    const TKeyNameValues *pickList = SelectedPickList();
    const int values = pickList ? pickList->Count() : 0;
    // Must follow the name refill, whose row signal selects the first value.
    FillPickListValues(PickListValueSelection(FNameCount, names, FValueIndex, FValueCount, values));
}

void TfUserValues::FillPickListNames(int selected)
{
    lbPickListNames->clear();
    for (int i = 0; i < FKeyNameValuesList.Count(); ++i)
        lbPickListNames->addItem(FKeyNameValuesList.getByIndex(i).KeyName());
    lbPickListNames->setCurrentRow(selected);
}

void TfUserValues::FillPickListValues(int selected)
{
    const TKeyNameValues *pickList = SelectedPickList();
    lbPickListValues->clear();
    if (pickList)
        for (int i = 0; i < pickList->Count(); ++i)
            lbPickListValues->addItem(pickList->getValue(i));
    // A row past the end becomes none: 0 for a list without values gives -1, and a passed -1 stays
    // -1.
    lbPickListValues->setCurrentRow(selected < lbPickListValues->count() ? selected : -1);
    cbRestrict->setChecked(pickList && pickList->RestrictEntry());
    UpdateActions();
}

void TfUserValues::AddName()
{
    QString name;
    if (!AskTrimmed(QStringLiteral("New Pick List"), QStringLiteral("Name of Information:"), name) ||
        name.isEmpty())
        return;
    ChangePickLists([this, &name] {
        auto pickList = std::make_unique<TKeyNameValues>();
        pickList->setKeyName(name);
        FKeyNameValuesList.Add(std::move(pickList));
    });
}

void TfUserValues::EditName()
{
    TKeyNameValues *pickList = SelectedPickList();
    if (!pickList)
        return;
    QString name = pickList->KeyName();
    if (!AskTrimmed(QStringLiteral("Change Pick List name"), QStringLiteral("Name of Information:"), name))
        return;
    ChangePickLists([pickList, &name] { pickList->setKeyName(name); });
}

void TfUserValues::RemoveName()
{
    if (!SelectedPickList())
        return;
    // The row is read inside the change, before the boxes are refilled, and the test above has
    // shown that it is a position in the list.
    ChangePickLists([this] { FKeyNameValuesList.Delete(lbPickListNames->currentRow()); });
}

void TfUserValues::AddValue()
{
    TKeyNameValues *pickList = SelectedPickList();
    QString value;
    if (!pickList ||
        !AskTrimmed(QStringLiteral("New Pick List Value"), QStringLiteral("Value of Information:"), value) ||
        value.isEmpty())
        return;
    ChangePickLists([pickList, &value] { pickList->AddValue(value); });
}

void TfUserValues::EditValue()
{
    TKeyNameValues *pickList = SelectedPickList();
    // Value rows match positions in the pick list, because FillPickListValues adds them in order;
    // -1 means none is chosen.
    const int index = lbPickListValues->currentRow();
    if (!pickList || index < 0)
        return;
    QString value = pickList->getValue(index);
    if (!AskTrimmed(QStringLiteral("Change Pick List Value"), QStringLiteral("Value of Information:"), value))
        return;
    ChangePickLists([pickList, index, &value] { pickList->setValue(index, value); });
}

void TfUserValues::RemoveValue()
{
    TKeyNameValues *pickList = SelectedPickList();
    const int index = lbPickListValues->currentRow();
    if (!pickList || index < 0)
        return;
    ChangePickLists([pickList, index] { pickList->DeleteValue(index); });
}

void TfUserValues::actnSaveExecute()
{
    // Pick lists go to the options on every OK, with or without a record.
    TelvoOptions().KeyNameValues().Copy(FKeyNameValuesList);
    // Must precede the comparison, which would otherwise see the pairs of an earlier gathering.
    GatherValues();
    // Unchanged pairs leave the record unchanged, so that looking does not ask for a save.
    if (FPatient && !FPatient->Demographic()->SupplementalInformation()->EqualTo(*FSuppInfo.Locked()))
        FPatient->Demographic()->setSupplementalInformation(*FSuppInfo.Locked());
    accept();
}

// Passes on what ShowModal returns. The record has to outlive the call, since the dialog works on
// it through FPatient until it closes.
int EditSupplementalInformation(TSpirometryRecordContainer &record)
{
    const TCachedForm<TfUserValues> dialog = TJarnForm::CreateForm<TfUserValues>();
    dialog->FPatient = record.Editable();
    return dialog->ShowModal();
}
