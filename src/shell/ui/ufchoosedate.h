#pragma once
// A date asked of the user, with a line that says what the date is for.

#include "foundation/sysutils.h"
#include "foundation/ui/ujarnform.h"

class QDateEdit;
class QLabel;
class QPushButton;

class TfChooseDate : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfChooseDate(QWidget *parent = nullptr);

    // The chosen day, at midnight.
    TDateTime Date() const;
    void setDate(TDateTime value);
    void SetExplanation(const QString &text);

    QLabel *lblExplanation;
    QDateEdit *dtpDate;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void FormCreate() override;
};
