#pragma once
// Asks about a value that an EPR lookup table lacks: a new value, a different spelling of one of the
// table's values, or (for list values) one to remove from the record. Closing the window any way but
// Confirm cancels the save.

#include "foundation/ui/ujarnform.h"
#include "integration/eprquestions.h"

class QAction;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TJarnListBox;

class TfConfirmNewValue : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfConfirmNewValue(QWidget *parent = nullptr);

    // Shows the dialog for one value of the kind valuedesc; tableValues are the table's names.
    TConfirmedValue ConfirmValue(const QString &val, const QString &valuedesc, const QStringList &tableValues,
                                 bool allowremove);

    QTabWidget *PageControl1;
    QLineEdit *edtValue;
    QRadioButton *rbExisting;
    TJarnListBox *clbValues;
    // The two items of the "Show" group.
    QRadioButton *rbSimilarItems;
    QRadioButton *rbAllItems;
    QRadioButton *rbNew;
    QRadioButton *rbRemove;
    QAction *actnConfirm;
    QPushButton *btnConfirm;
    QPushButton *Button2;

protected:
    void FormCreate() override;

private:
    void FillList();
    void UpdateActions();

    QString FValue;
    QStringList FTableValues;
    bool FConfirmed = false;
};
