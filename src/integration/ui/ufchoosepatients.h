#pragma once
// The chooser of the patients to open from a meter program's file or database: a list of names with a
// tick box each, all ticked at first, and OK and Cancel.

#include "integration/choosepatients.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TfChoosePatients : public QDialog
{
    Q_OBJECT

public:
    TfChoosePatients(const QString &caption, const QString &title, const QStringList &names,
                     QWidget *parent = nullptr);

    // The ticked names, in list order.
    QStringList CheckedNames() const;

    QLabel *lblTitle;
    QListWidget *clbPatientNames;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

// The chooser the process registers: one modal TfChoosePatients per question, over the active window.
class TChoosePatientsDialog : public IChoosePatients
{
public:
    std::optional<QStringList> ChoosePatients(const QString &caption, const QString &title,
                                              const QStringList &names) override;
};
