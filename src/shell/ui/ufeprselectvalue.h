#pragma once
// The EPR value picker: a value from a table of the electronic patient record, or a new one typed in.
// The caller gives the table's values (the EPR subsystem reads them) and a title such as "Job".

#include "foundation/ui/ujarnform.h"

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class Tfeprselectvalue : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfeprselectvalue(QWidget *parent = nullptr);

    // The values offered, sorted when shown, and the title of the value.
    void setValues(const QStringList &values, const QString &title);
    // QDialog::Accepted for OK; the choice is then in Value.
    int ShowModal();
    const QString &Value() const { return FValue; }

    QRadioButton *rbexisting;
    QRadioButton *rbnew;
    QListWidget *clbExisting;
    QLineEdit *edtNew;
    QAction *actnDone;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    void UpdateControls();
    void Done();

    QStringList FValues;
    QString FValueTitle;
    QString FValue;
};

// Shows the picker over the values; true with the value chosen or typed.
bool ChooseEPRValue(const QStringList &values, const QString &title, QString &value);
