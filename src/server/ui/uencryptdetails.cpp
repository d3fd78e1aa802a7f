/*
 * Lets the user back up the patient-details file to the record server under a pass phrase of their
 * choosing. BackupPersonalDetails is the way in: it wraps SendBackup, which opens the file, runs
 * the Tfencryptdetails dialog and hands description, document and pass phrase to a server call.
 * The dialog closes with OK only once BrokenPassphraseRule returns an empty text, so SendBackup
 * takes the pass phrase without testing it again. Progress and server messages go through one
 * popup object that lives as long as the whole operation.
 */
#include "server/ui/uencryptdetails.h"

#include "foundation/helppages.h"
#include "foundation/mainformservices.h"
#include "foundation/strings_text.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "foundation/ushowmessageandurl.h"
#include "server/ui/upersonaldetailsdialogs.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoservermessages_backups.h"
#include "server/utelvoserverservicelocator.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <pugixml.hpp>

#include <algorithm>

namespace {

constexpr int EncryptHelpPage = 4491;
constexpr int BackupFailureHelpPage = 4473;

bool HasDigit(const QString &text)
{
    // QChar::isDigit would also accept the digits of other scripts, so the range is spelt out.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

QString BrokenPassphraseRule(const QString &description, const QString &passphrase,
                             const QString &confirmation, int minLength, bool capitals, bool numerals)
{
    if (passphrase.isEmpty())
        return QStringLiteral("Please enter a passphrase");
    // The required difference is a fifth of the longer text, rounded up: an 11-character
    // description with an 8-character pass phrase gives (11 + 4) / 5 = 3, while 10 characters give
    // 2. The pass phrase is not empty here, so the threshold is at least 1 and a difference of 0
    // is refused.
    const int longer = int(std::max(description.size(), passphrase.size()));
    const int threshold = (longer + 4) / 5;
    if (TextDifference(description, passphrase) < threshold)
        return QStringLiteral(
            "The passphrase and the description are too similar, please provide a more cryptic "
            "passphrase.");
    if (passphrase.size() < minLength)
        return QStringLiteral("The passphrase must be at least %1 characters long.").arg(minLength);
    if (capitals && passphrase == passphrase.toLower())
        return QStringLiteral("The passphrase must contain at least one capital letter.");
    if (numerals && !HasDigit(passphrase))
        return QStringLiteral("The passphrase must contain at least one number.");
    // Tested after the rules on content, so that the user retypes the confirmation only for a pass
    // phrase that has met them.
    if (confirmation != passphrase)
        return QStringLiteral("The confirmation passphrase does not match, please check");
    // The encryption is keyed by the pass phrase's Windows-1252 bytes: a character without one would
    // become "?" and match other pass phrases.
    bool lossless = true;
    // The converted bytes are dropped; only the flag is wanted.
    TextToAnsi(passphrase, &lossless);
    if (!lossless)
        return QStringLiteral(
            "The passphrase contains a character that cannot be used in a passphrase, please "
            "choose another.");
    return QString();
}

Tfencryptdetails::Tfencryptdetails(QWidget *parent)
    : TJarnForm(parent), edtDescription(new QLineEdit(this)), edtPassphrase(new QLineEdit(this)),
      edtConfirmPassphrase(new QLineEdit(this)), bOK(new QPushButton(tr("&OK"), this)),
      bCancel(new QPushButton(tr("&Cancel"), this))
{
    setWindowTitle(tr("Encryption Details"));
    edtPassphrase->setEchoMode(QLineEdit::Password);
    edtConfirmPassphrase->setEchoMode(QLineEdit::Password);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        WrappedLabel(tr("The description can be used to remind yourself what is being backed up and "
                        "can be useful when restoring. The passphrase and the description must be "
                        "significantly different and you should avoid leaving clues to the pass "
                        "phrase in the description for reasons of data protection."),
                     this));
    auto *fields = new QFormLayout;
    fields->addRow(WrappedLabel(tr("Description (for you to remember)"), this), edtDescription);
    fields->addRow(WrappedLabel(tr("Pass phrase to encrypt"), this), edtPassphrase);
    fields->addRow(WrappedLabel(tr("Confirm the Pass phrase to encrypt"), this), edtConfirmPassphrase);
    layout->addLayout(fields);
    // The 6, the capital and the number are fixed wording. They do not follow FMinLength,
    // FCapitals and FNumerals, so a change to those needs a change here too.
    layout->addWidget(WrappedLabel(
        tr("The passphrase must be at least 6 characters long and contain a captial letter and a number."),
        this));
    layout->addWidget(
        WrappedLabel(tr("You will need to remember the pass phrase to decrypt this data later. Without "
                        "it there is no way to decrypt the data."),
                     this));
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, this, &Tfencryptdetails::OKClick);
    // Without this, Qt would make Cancel the default button whenever it has the focus, and Enter
    // would then dismiss the dialog.
    bCancel->setAutoDefault(false);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(CreateButtonRow({bOK, bCancel}));
    resize(480, 320);
}

QString Tfencryptdetails::Description() const
{
    return edtDescription->text();
}

QString Tfencryptdetails::Passphrase() const
{
    return edtPassphrase->text();
}

void Tfencryptdetails::FormCreate()
{
    FMinLength = 6;
    FCapitals = true;
    FNumerals = true;
}

// Both pass phrase boxes start empty at each showing; the description is left as it was.
void Tfencryptdetails::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    edtPassphrase->clear();
    edtConfirmPassphrase->clear();
}

// A broken rule leaves the dialog open with the entries in place, so the user can correct them.
void Tfencryptdetails::OKClick()
{
    const QString broken = BrokenPassphraseRule(Description(), Passphrase(), edtConfirmPassphrase->text(),
                                                FMinLength, FCapitals, FNumerals);
    if (!broken.isEmpty()) {
        ShowMessage(broken);
        return;
    }
    accept();
}

namespace {

// Each early return ends the backup before anything is sent. The file is opened before the dialog
// is shown, so the user is not asked for a pass phrase when there is nothing to back up.
void SendBackup(const TProgramOptions &options)
{
    const QString fileName = options.InternetPersonalDetailsFilename();
    TProcessMessageInPopup popup;
    if (!CanOpenPersonalDetailsFile(fileName, popup) || !PersonalDetailsFileExists(fileName, popup))
        return;
    const std::unique_ptr<pugi::xml_document> document = OpenPersonalDetailsFile(fileName, popup);
    if (!document)
        return;
    const TCachedForm<Tfencryptdetails> dialog = TJarnForm::CreateForm<Tfencryptdetails>();
    dialog->setHelpUrl(HelpPageUrl(EncryptHelpPage));
    if (dialog->exec() != QDialog::Accepted)
        return;
    // Both texts are copied out before the boxes are emptied, because Passphrase() reads the box
    // itself. Clearing first would send an empty pass phrase; clearing at all keeps it from
    // staying in the form during the call.
    const QString description = dialog->Description();
    const QString passphrase = dialog->Passphrase();
    dialog->edtPassphrase->clear();
    dialog->edtConfirmPassphrase->clear();
    // The call is given the document by reference; the document is declared earlier in this
    // function and so outlives the runner.
    TTelvoServerAsyncCall runner(
        popup, TTelvoServerServiceLocator::MessageFormat(), TTelvoServerServiceLocator::MessageChannel(),
        std::make_shared<TCallBackupPersonalDetails>(description, *document, passphrase),
        std::make_shared<TServiceTelvoProxy>());
    runner.callMessage(QApplication::activeWindow());
    // Unless the server said so itself, the user is told that the backup is there.
    if (runner.WasCallSuccessfull() && !runner.SuccessMessageProcessed())
        ShowMessage(runner.MessageProcessor().successCaption());
}

} // namespace

// Covers the whole road, dialog and file reading included: a standard exception ends in a message
// with a help page and does not reach the caller.
void BackupPersonalDetails(const TProgramOptions &options)
{
    try {
        SendBackup(options);
    } catch (const std::exception &e) {
        ShowMessageAndUrl(QStringLiteral("Could not backup patient details"),
                          QStringLiteral("Unexpected error: ") + ExceptionMessage(e),
                          HelpPageUrl(BackupFailureHelpPage), false);
    }
}
