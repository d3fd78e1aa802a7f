#pragma once
// A date asked of the user, with a line that says what the date is for.

#include "foundation/sysutils.h"
#include "foundation/ui/ujarnform.h"

class QLabel;
class QPushButton;
class TDateEdit;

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
    TDateEdit *dtpDate;
    // Says why typed text is taken for no date; hidden while the box holds a date.
    QLabel *lblNotADate;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void FormCreate() override;

private:
    // Finishes with the typed date; stays open while the box holds text that is no date.
    void btnOkClick();
};
