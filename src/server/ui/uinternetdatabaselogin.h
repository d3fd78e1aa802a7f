#pragma once
// The log-on dialog: the user's e-mail address and password, and the log-on to the record server while
// the dialog stays open. It closes with OK only when the server accepted the log-on; after a failure the
// user is logged off and may try again or cancel.

#include "foundation/ui/ujarnform.h"

class QLabel;
class QLineEdit;
class TLinkLabel;
class TProgramOptions;

class Tfinternetdatabaselogin : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfinternetdatabaselogin(QWidget *parent = nullptr);

    // Where the address is remembered and the web site is found; must outlive the dialog's use.
    void setOptions(TProgramOptions *options) { FOptions = options; }

    QString EmailAddress() const;
    QString Password() const;

    QLabel *Label1;
    QLineEdit *edtemail;
    QLabel *Label2;
    QLineEdit *edtpassword;
    TLinkLabel *Label3;
    QPushButton *Login;
    QPushButton *bcancel;
    QPushButton *bhelp;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoginClick();
    void Label3Click();

    TProgramOptions *FOptions = nullptr;
};

// What the user typed in the log-on dialog, and whether the log-on succeeded.
struct TLogOnResult
{
    bool LoggedOn = false;
    QString EmailAddress;
    QString Password;
};

// Shows the log-on dialog modally, taken from the form cache.
TLogOnResult ShowLogOnDialog(TProgramOptions &options);
