/*
 * Asks the user which of a list of names to take. Each question builds its own modal dialog, and
 * the ticked names are collected after OK. Cancelling gives no value at all, which callers can
 * tell from the empty list that OK gives when nothing is ticked.
 */
#include "integration/ui/ufchoosepatients.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfChoosePatients::TfChoosePatients(const QString &caption, const QString &title, const QStringList &names,
                                   QWidget *parent)
    : QDialog(parent), lblTitle(new QLabel(title, this)), clbPatientNames(new QListWidget(this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(caption);
    for (const QString &name : names) {
        // Passing the list to the constructor adds the item and makes the list its owner.
        auto *item = new QListWidgetItem(name, clbPatientNames);
        // The flags leave out editing, so the names come back exactly as they were given.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(clbPatientNames);
    layout->addLayout(buttons);
}

QStringList TfChoosePatients::CheckedNames() const
{
    QStringList checked;
    // The result holds texts, not positions: for Ann, Bob, Ann with the first unticked it is Bob,
    // Ann.
    for (int i = 0; i < clbPatientNames->count(); ++i) {
        const QListWidgetItem *item = clbPatientNames->item(i);
        if (item->checkState() == Qt::Checked)
            checked << item->text();
    }
    return checked;
}

std::optional<QStringList> TChoosePatientsDialog::ChoosePatients(const QString &caption, const QString &title,
                                                                 const QStringList &names)
{
    TfChoosePatients dialog(caption, title, names, QApplication::activeWindow());
    // Escape and the window frame reject a dialog too, so they count as Cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.CheckedNames();
}
