/*
 * Asks whether a value is new, another spelling of a known one, or to be removed, and returns the
 * answer as a TConfirmedValue. ConfirmValue resets the dialog, fills the list and runs it modally.
 * Meanwhile the radio buttons and the list drive UpdateActions, which decides whether Confirm can
 * be used. Only the confirm action sets FConfirmed, and the answer is read from the widgets after
 * that.
 */
#include "integration/ui/ufconfirmnewvalue.h"

#include "foundation/strings_text.h"
#include "foundation/ui/jarnlistbox.h"
#include "shell/ui/actionbutton.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfConfirmNewValue::TfConfirmNewValue(QWidget *parent)
    : TJarnForm(parent), PageControl1(new QTabWidget), edtValue(new QLineEdit), rbExisting(new QRadioButton),
      clbValues(new TJarnListBox), rbSimilarItems(new QRadioButton(QStringLiteral("Similar Items"))),
      rbAllItems(new QRadioButton(QStringLiteral("All Items"))), rbNew(new QRadioButton),
      rbRemove(new QRadioButton), actnConfirm(NewAction(this, QStringLiteral("Confirm"))),
      btnConfirm(new QPushButton(QStringLiteral("Confirm"))),
      Button2(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Confirm new value"));
    setFixedSize(490, 456);
    edtValue->setReadOnly(true);
    clbValues->setAutoChangeHint(true);
    clbValues->setSortingEnabled(true);

    auto *rgFilter = new QGroupBox(QStringLiteral("Show"));
    auto *filterLayout = new QHBoxLayout(rgFilter);
    filterLayout->addWidget(rbSimilarItems);
    filterLayout->addWidget(rbAllItems);
    auto *filters = new QButtonGroup(this);
    filters->addButton(rbSimilarItems);
    filters->addButton(rbAllItems);
    // The three choices are one group, the filter another.
    auto *choices = new QButtonGroup(this);
    // ConfirmValue unticks the choices through their group pointer, so each of the three has to
    // belong to a group.
    for (QRadioButton *choice : {rbExisting, rbNew, rbRemove})
        choices->addButton(choice);

    auto *tsMain = new QWidget;
    auto *page = new QVBoxLayout(tsMain);
    page->addWidget(edtValue);
    page->addWidget(rbExisting);
    page->addWidget(clbValues, 1);
    page->addWidget(rgFilter);
    page->addWidget(rbNew);
    page->addWidget(rbRemove);
    PageControl1->addTab(tsMain, QStringLiteral("Confirm"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(CreateButtonRow({btnConfirm, Button2}));

    // The clicked signal comes from the user and not from setChecked, so ConfirmValue has to call
    // FillList itself after it switches the filter.
    connect(rbSimilarItems, &QRadioButton::clicked, this, &TfConfirmNewValue::FillList);
    connect(rbAllItems, &QRadioButton::clicked, this, &TfConfirmNewValue::FillList);
    // Clicking a value also picks the choice it belongs to, which saves the user a second click.
    connect(clbValues, &QListWidget::itemClicked, this, [this] { rbExisting->setChecked(true); });
    for (QRadioButton *choice : {rbExisting, rbNew, rbRemove})
        connect(choice, &QRadioButton::toggled, this, &TfConfirmNewValue::UpdateActions);
    connect(clbValues, &QListWidget::currentRowChanged, this, &TfConfirmNewValue::UpdateActions);
    connect(actnConfirm, &QAction::triggered, this, [this] {
        FConfirmed = true;
        accept();
    });
    connect(btnConfirm, &QPushButton::clicked, actnConfirm, &QAction::trigger);
    // The button follows the action's enabled state through this signal, so UpdateActions needs to
    // set the action alone.
    connect(actnConfirm, &QAction::changed, btnConfirm,
            [this] { btnConfirm->setEnabled(actnConfirm->isEnabled()); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfConfirmNewValue::FormCreate()
{
    FValue.clear();
    FTableValues.clear();
    FConfirmed = false;
}

void TfConfirmNewValue::FillList()
{
    // Clearing drops the current item as well, so the action has to be worked out again once the
    // list is refilled.
    clbValues->clear();
    for (const QString &value : std::as_const(FTableValues))
        if (rbAllItems->isChecked() || PersonNamesMatch(FValue, value))
            clbValues->addItem(value);
    clbValues->sortItems();
    UpdateActions();
}

void TfConfirmNewValue::UpdateActions()
{
    // An existing spelling needs a current item, because ConfirmValue reads that item's text
    // without a null check.
    actnConfirm->setEnabled(rbRemove->isChecked() || rbNew->isChecked() ||
                            (rbExisting->isChecked() && clbValues->currentItem()));
}

TConfirmedValue TfConfirmNewValue::ConfirmValue(const QString &val, const QString &valuedesc,
                                                const QStringList &tableValues, bool allowremove)
{
    // All state from an earlier question is set again here, because the same form can be used for
    // several questions.
    FValue = val;
    FTableValues = tableValues;
    FConfirmed = false;
    setWindowTitle(QStringLiteral("Confirm new ") + valuedesc);
    for (QRadioButton *choice : {rbExisting, rbNew, rbRemove}) {
        // A group keeps one button checked unless it lets go for a moment.
        choice->group()->setExclusive(false);
        // Unticking all three leaves the user without a preset answer, so Confirm stays disabled
        // until a choice is made.
        choice->setChecked(false);
        choice->group()->setExclusive(true);
    }
    rbNew->setText(QStringLiteral("This is a new ") + valuedesc);
    rbExisting->setText(QStringLiteral("This is a different spelling of an existing ") + valuedesc);
    rbRemove->setText(QStringLiteral("Remove this ") + valuedesc);
    rbRemove->setVisible(allowremove);
    // The filter must be set before FillList reads it; its group unticks the other filter button.
    rbSimilarItems->setChecked(true);
    edtValue->setText(FValue);
    FillList();
    // With 12 known values and none similar, the first fill gives 0 rows and this second one 12.
    // If there are no known values the list stays empty, and an existing spelling cannot be
    // confirmed.
    if (clbValues->count() == 0) {
        rbAllItems->setChecked(true);
        FillList();
    }
    exec();
    // Closing the window by its frame or Escape cancels: nothing goes into the EPR unasked.
    if (!FConfirmed)
        return {FValue, true, false};
    // In the result the second member marks a cancel and the third a removal; a removal carries an
    // empty text. When removal is not allowed, the button was unticked and hidden above, so it is
    // not offered.
    if (rbRemove->isChecked())
        return {QString(), false, true};
    if (rbExisting->isChecked())
        return {clbValues->currentItem()->text(), false, false};
    // Confirm needs one of the three choices, so what remains is a new value, returned unchanged.
    return {val, false, false};
}
