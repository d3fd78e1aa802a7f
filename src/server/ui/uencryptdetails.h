#pragma once
// "Encryption Details": the description and pass phrase of a new backup of the patient-details file on
// the record server, with the rules the pass phrase must meet; and the Backup road that uses it.

#include "foundation/ui/ujarnform.h"

class QLineEdit;
class QPushButton;
class TProgramOptions;

// The first rule the pass phrase breaks, in the order the user is told, as the message to show; empty
// when it meets them all. A capital is any character whose lower case differs; digits are "0" to "9".
QString BrokenPassphraseRule(const QString &description, const QString &passphrase,
                             const QString &confirmation, int minLength, bool capitals, bool numerals);

class Tfencryptdetails : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfencryptdetails(QWidget *parent = nullptr);

    QString Description() const;
    QString Passphrase() const;

    QLineEdit *edtDescription;
    QLineEdit *edtPassphrase;
    QLineEdit *edtConfirmPassphrase;
    QPushButton *bOK;
    QPushButton *bCancel;

    int FMinLength = 6;
    bool FCapitals = true;
    bool FNumerals = true;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void OKClick();
};

// "Backup Patient Details": the options' patient-details file, when it can be opened and exists, is
// sent encrypted under the pass phrase the user gives, with the description.
void BackupPersonalDetails(const TProgramOptions &options);
