#pragma once
// The comment dialog: a user name and a free text, checked before the dialog closes with OK. The opinion
// dialog and the data sheet's reading-comment dialog derive from it and add their own checks.

#include "foundation/jarntypes.h"
#include "foundation/ui/ujarnform.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// Memo texts: the record keeps line breaks as CR LF, the memo as LF.
QString MemoTextToRecord(const QString &memoText);
QString RecordTextToMemo(const QString &recordText);

// Joins a message to those before it with the separator, as the validations collect them.
void AppendMessage(QString &text, const QString &separator, const QString &message);
// What OK does with a validation: a refusal shows its text, a doubt asks the text, the separator and the
// question. True when the entries may be kept.
bool ConfirmValidation(T3S result, const QString &text, const QString &separator, const QString &question);

class TEnterComments : public TJarnForm
{
    Q_OBJECT

public:
    explicit TEnterComments(QWidget *parent = nullptr);

    QString Comments() const;
    void setComments(const QString &value);
    QString UserName() const;
    void setUserName(const QString &value);
    void setTitles(const QString &formTitle, const QString &commentTitle, const QString &userName);

    // Validates; a refusal is shown, a doubt asked. True when the entries may be kept.
    bool ConfirmEntries();
    // QDialog::Accepted for OK; the comments memo has the focus.
    int ShowModal();

    QGroupBox *gbComments;
    QLineEdit *edtName;
    QLabel *lblComments;
    QPlainTextEdit *mComments;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    // The messages and question separators of the comment and opinion dialogs.
    static const QString Separator;

protected:
    // tsYes accepts, tsNo refuses with the messages collected in text, tsNotSure asks.
    virtual T3S ValidateEntries(QString &text);
    virtual T3S CheckUserName(QString &text);
    virtual T3S CheckComments(QString &text);

    // Where a derived dialog puts its own fields, below the comments.
    QVBoxLayout *FieldsLayout;

private:
    void OkClick();
};
