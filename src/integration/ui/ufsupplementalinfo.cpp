/*
 * Lets the user enter a name and a value, with the value box following the name. Each change of
 * the name text runs edtNameExit, which looks the name up in the pick lists, refills the value box
 * and switches it between free text and a fixed choice. Callers set the name, the value and the
 * two borrowed pointers before ShowModal; the show fills the name box and repeats the lookup with
 * the pointers in place. OK checks the name and leaves the texts in the boxes for InfoName and
 * InfoValue to read.
 */
#include "integration/ui/ufsupplementalinfo.h"

#include "foundation/jarnlists_strings.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// An editable combo otherwise takes an item that differs only in letter case when its edit ends.
void MatchLetterCase(QComboBox &box)
{
    box.setInsertPolicy(QComboBox::NoInsert);
    // A combo has a completer only while it is editable, so this must follow setEditable(true).
    if (box.completer())
        box.completer()->setCaseSensitivity(Qt::CaseSensitive);
}

// The combo's items become the texts, its text stays as it was: an editable combo would otherwise take
// the first item.
void SetItemsKeepingText(QComboBox &box, const QStringList &items)
{
    // Clearing and filling would emit editTextChanged for passing texts, and for cbName each of
    // those would run edtNameExit.
    const QSignalBlocker blocked(box);
    const QString text = box.currentText();
    box.clear();
    box.addItems(items);
    box.setCurrentIndex(-1);
    box.setEditText(text);
}

} // namespace

TfSupplementalInfo::TfSupplementalInfo(QWidget *parent)
    : TJarnForm(parent), cbName(new QComboBox), cbValue(new QComboBox),
      btnOK(new QPushButton(QStringLiteral("OK"))), btnCancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Supplemental Information"));
    cbName->setObjectName(QStringLiteral("cbName"));
    cbValue->setObjectName(QStringLiteral("cbValue"));
    cbName->setEditable(true);
    cbValue->setEditable(true);
    for (QComboBox *box : {cbName, cbValue}) {
        MatchLetterCase(*box);
        box->setMinimumWidth(220);
    }
    btnOK->setDefault(true);
    connect(cbName, &QComboBox::editTextChanged, this, &TfSupplementalInfo::edtNameExit);
    connect(btnOK, &QPushButton::clicked, this, &TfSupplementalInfo::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *page = new QWidget;
    auto *fields = new QFormLayout(page);
    fields->setRowWrapPolicy(QFormLayout::WrapAllRows);
    fields->addRow(QStringLiteral("Name of information"), cbName);
    fields->addRow(QStringLiteral("Value of Information"), cbValue);
    auto *pages = new QTabWidget;
    pages->addTab(page, QStringLiteral("Supplemental Information"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(CreateButtonRow({btnOK, btnCancel}));
}

void TfSupplementalInfo::FormCreate()
{
    // Cleared before the texts, because setting the name can run edtNameExit, which reads
    // FPickLists.
    FNameStrings = nullptr;
    FPickLists = nullptr;
    setInfoName(QString());
    setInfoValue(QString());
}

QString TfSupplementalInfo::InfoName() const
{
    return cbName->currentText();
}

void TfSupplementalInfo::setInfoName(const QString &name)
{
    cbName->setEditText(name);
    FStartName = name;
}

QString TfSupplementalInfo::InfoValue() const
{
    return cbValue->currentText();
}

void TfSupplementalInfo::setInfoValue(const QString &value)
{
    // setEditText does nothing on a combo that is not editable, which is how a restricting pick
    // list leaves it.
    AllowFreeText();
    cbValue->setEditText(value);
}

void TfSupplementalInfo::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    cbName->setFocus();
    QStringList names;
    if (FPickLists)
        for (int i = 0; i < FPickLists->Count(); ++i)
            names << FPickLists->getByIndex(i).KeyName();
    SetItemsKeepingText(*cbName, names);
    // Called directly because the refill above blocks the name box's signals.
    edtNameExit();
}

void TfSupplementalInfo::hideEvent(QHideEvent *event)
{
    AllowFreeText();
    TJarnForm::hideEvent(event);
}

// Takes the first pick list whose name equals the typed one, letter case included. With a
// restricting list of yes and no, a kept value no stays chosen, while No matches neither and
// leaves the box empty; without restriction the kept text stays.
void TfSupplementalInfo::edtNameExit()
{
    const TKeyNameValues *pickList = nullptr;
    if (FPickLists)
        for (int i = 0; i < FPickLists->Count() && !pickList; ++i)
            if (FPickLists->getByIndex(i).KeyName() == cbName->currentText())
                pickList = &FPickLists->getByIndex(i);
    const QString kept = cbValue->currentText();
    AllowFreeText();
    QStringList values;
    if (pickList)
        for (int i = 0; i < pickList->Count(); ++i)
            values << pickList->getValue(i);
    const QSignalBlocker blocked(cbValue);
    cbValue->clear();
    cbValue->addItems(values);
    if (pickList && pickList->RestrictEntry()) {
        // This drops the line edit and its completer, which is why AllowFreeText sets the letter
        // case matching anew.
        cbValue->setEditable(false);
        cbValue->setCurrentIndex(cbValue->findText(kept, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else {
        cbValue->setCurrentIndex(-1);
        cbValue->setEditText(kept);
    }
}

void TfSupplementalInfo::AllowFreeText()
{
    if (cbValue->isEditable())
        return;
    const QString text = cbValue->currentText();
    cbValue->setEditable(true);
    MatchLetterCase(*cbValue);
    cbValue->setEditText(text);
}

// Ignores letter case, unlike the pick list lookup; without FNameStrings no name counts as
// present.
bool TfSupplementalInfo::NamePresent(const QString &name) const
{
    if (!FNameStrings)
        return false;
    for (int i = 0; i < FNameStrings->Count(); ++i)
        if (FNameStrings->getName(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A refusal returns without accept, so the dialog stays open with its texts. Opened on Height,
// HEIGHT passes as its own name, but weight is refused when Weight is among FNameStrings.
void TfSupplementalInfo::btnOKClick()
{
    const QString name = InfoName();
    // A name of blanks names nothing.
    if (name.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter the name of the information"));
        return;
    }
    // The pair's own name, also in other letter case, is not a second use of it.
    if (name.compare(FStartName, Qt::CaseInsensitive) != 0 && NamePresent(name)) {
        ShowMessage(QStringLiteral("This name is already present, please enter a different one"));
        return;
    }
    AllowFreeText();
    accept();
}
