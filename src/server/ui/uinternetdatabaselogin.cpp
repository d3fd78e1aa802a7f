#include "server/ui/uinternetdatabaselogin.h"

#include "foundation/helppages.h"
#include "foundation/mainformservices.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/linklabel.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "server/ui/ufsavelocalbackupstointernet.h"
#include "server/ulocalbackups.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoserverservicelocator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int LogOnHelpPage = 4488;

} // namespace

Tfinternetdatabaselogin::Tfinternetdatabaselogin(QWidget *parent)
    : TJarnForm(parent), Label1(new QLabel(tr("Email Address"), this)), edtemail(new QLineEdit(this)),
      Label2(new QLabel(tr("Password"), this)), edtpassword(new QLineEdit(this)),
      Label3(new TLinkLabel(tr("If you do not have an account yet, click here to register on the Telvo web "
                               "site."),
                            this)),
      Login(new QPushButton(tr("Login"), this)), bcancel(new QPushButton(tr("Cancel"), this)),
      bhelp(CreateHelpButton())
{
    setWindowTitle(tr("Login"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Label1->setGeometry(16, 14, 290, 18);
    edtemail->setGeometry(16, 34, 290, 24);
    Label2->setGeometry(16, 66, 290, 18);
    edtpassword->setGeometry(16, 86, 290, 24);
    edtpassword->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(edtemail);
    Label2->setBuddy(edtpassword);
    Label3->setWordWrap(true);
    Label3->setGeometry(16, 118, 290, 36);
    connect(Label3, &TLinkLabel::clicked, this, &Tfinternetdatabaselogin::Label3Click);
    Login->setDefault(true);
    connect(Login, &QPushButton::clicked, this, &Tfinternetdatabaselogin::LoginClick);
    bcancel->setAutoDefault(false);
    connect(bcancel, &QPushButton::clicked, this, &QDialog::reject);
    Login->setGeometry(70, 166, 75, 25);
    bcancel->setGeometry(151, 166, 75, 25);
    bhelp->setGeometry(232, 166, 75, 25);
    setFixedSize(322, 205);
}

QString Tfinternetdatabaselogin::EmailAddress() const
{
    return edtemail->text();
}

QString Tfinternetdatabaselogin::Password() const
{
    return edtpassword->text();
}

void Tfinternetdatabaselogin::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    setHelpUrl(HelpPageUrl(LogOnHelpPage));
    edtpassword->clear();
    edtemail->setText(FOptions ? FOptions->UserEmail : QString());
    if (edtemail->text().isEmpty())
        edtemail->setFocus();
    else
        edtpassword->setFocus();
}

void Tfinternetdatabaselogin::LoginClick()
{
    // Remembered at once, so that a failed log-on keeps it too.
    if (FOptions)
        FOptions->UserEmail = EmailAddress();
    TProcessMessageInPopup sink;
    TTelvoServerAsyncCall runner(
        sink, TTelvoServerServiceLocator::MessageFormat(), TTelvoServerServiceLocator::MessageChannel(),
        std::make_shared<TCallLogin>(EmailAddress(), Password(), TelvoClientVersion, FOptions),
        std::make_shared<TServiceAuthenticationProxy>());
    runner.callMessage(this);
    if (runner.WasCallSuccessfull()) {
        SetMainFormHint(tr("Login Successful"));
        accept();
        return;
    }
    // Only a successful log-on leaves the user logged on.
    ClearLoginInfo();
}

void Tfinternetdatabaselogin::Label3Click()
{
    if (FOptions)
        OpenHelpAddress(FOptions->TelvoWebSiteURL());
}

bool TTelvoServerLogOnRoad::LoggedOn() const
{
    return LoginInfo() != nullptr;
}

void TTelvoServerLogOnRoad::LogOn()
{
    if (!LogOnDialog() || ListLocalRecordBackups().isEmpty())
        return;
    if (ApplicationMessageBox(
            QStringLiteral("You have local backups that have not been saved on the internet. "
                           "Do you want to save these now?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        ShowSaveLocalBackups(FOptions);
}

bool TTelvoServerLogOnRoad::LogOnDialog()
{
    const TCachedForm<Tfinternetdatabaselogin> dialog = TJarnForm::CreateForm<Tfinternetdatabaselogin>();
    dialog->setOptions(&FOptions);
    const bool loggedOn = dialog->exec() == QDialog::Accepted;
    FEmailAddress = dialog->EmailAddress();
    FPassword = dialog->Password();
    return loggedOn;
}
