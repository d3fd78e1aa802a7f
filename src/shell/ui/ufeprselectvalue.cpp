/*
 * Lets the user pick a string from a sorted list or type a new one, with two radio buttons
 * deciding which of the two counts. setValues comes before ShowModal, which refills the controls;
 * changes in them then run UpdateControls, which enables OK only when the chosen side has a value.
 * Done stores that value and accepts.
 */
#include "shell/ui/ufeprselectvalue.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Tfeprselectvalue::Tfeprselectvalue(QWidget *parent)
    : TJarnForm(parent), rbexisting(new QRadioButton), rbnew(new QRadioButton), clbExisting(new QListWidget),
      edtNew(new QLineEdit), actnDone(new QAction(QStringLiteral("&Ok"), this)),
      btnOk(new QPushButton(actnDone->text())), btnCancel(new QPushButton(QStringLiteral("&Cancel")))
{
    rbexisting->setObjectName(QStringLiteral("rbexisting"));
    rbnew->setObjectName(QStringLiteral("rbnew"));
    clbExisting->setObjectName(QStringLiteral("clbExisting"));
    edtNew->setObjectName(QStringLiteral("edtNew"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, actnDone, &QAction::trigger);
    // A push button does not follow an action by itself, so the enabled state is passed on here,
    // while clicks go the other way through trigger.
    connect(actnDone, &QAction::changed, btnOk, [this] { btnOk->setEnabled(actnDone->isEnabled()); });
    connect(actnDone, &QAction::triggered, this, &Tfeprselectvalue::Done);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QRadioButton *button : {rbexisting, rbnew})
        connect(button, &QRadioButton::toggled, this, &Tfeprselectvalue::UpdateControls);
    connect(clbExisting, &QListWidget::currentRowChanged, this, &Tfeprselectvalue::UpdateControls);
    connect(edtNew, &QLineEdit::textChanged, this, &Tfeprselectvalue::UpdateControls);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rbexisting);
    layout->addWidget(clbExisting, 1);
    layout->addWidget(rbnew);
    layout->addWidget(edtNew);
    layout->addLayout(buttons);
    resize(300, 320);
}

void Tfeprselectvalue::setValues(const QStringList &values, const QString &title)
{
    FValues = values;
    // The sort is case-sensitive: "Zinc" comes before "apple".
    FValues.sort();
    FValueTitle = title;
}

int Tfeprselectvalue::ShowModal()
{
    // The form is cached, so an earlier choice is dropped here and Value() is empty after Cancel.
    FValue.clear();
    edtNew->clear();
    rbexisting->setChecked(true);
    clbExisting->clear();
    clbExisting->addItems(FValues);
    setWindowTitle(QStringLiteral("Choose ") + FValueTitle);
    rbnew->setText(QStringLiteral("Or enter a new ") + FValueTitle);
    rbexisting->setText(QStringLiteral("Choose a ") + FValueTitle);
    // Called directly because a second showing may change no control and so send no signal.
    UpdateControls();
    return exec();
}

void Tfeprselectvalue::UpdateControls()
{
    const bool existing = rbexisting->isChecked();
    clbExisting->setEnabled(existing);
    edtNew->setEnabled(!existing);
    // An empty list has no current item, so OK stays disabled until the user switches to a new
    // value and types something.
    actnDone->setEnabled(existing ? clbExisting->currentItem() != nullptr : !edtNew->text().isEmpty());
}

void Tfeprselectvalue::Done()
{
    // Checked afresh, because currentItem() is dereferenced below and is null without a current
    // row.
    UpdateControls();
    if (!actnDone->isEnabled())
        return;
    FValue = rbexisting->isChecked() ? clbExisting->currentItem()->text() : edtNew->text();
    accept();
}

// On Cancel the caller's value is left untouched.
bool ChooseEPRValue(const QStringList &values, const QString &title, QString &value)
{
    TCachedForm<Tfeprselectvalue> form = TJarnForm::CreateForm<Tfeprselectvalue>();
    form->setValues(values, title);
    if (form->ShowModal() != QDialog::Accepted)
        return false;
    value = form->Value();
    return true;
}
