/*
 * Tests the way to the server in three steps, each needing more than the last: a general internet
 * page, the program's own website, then a small message to the server. A button click runs them in
 * order and stops at the first failure, which is explained in a message box; each step passed
 * shows its own line on the page. The web steps share one fetch that waits in a local event loop,
 * so the window still receives events meanwhile, and FChecking guards against a second start. A
 * separate function sends the same server message without the form.
 */
#include "server/ui/uftelvoserverconnectionchecker.h"

#include "foundation/helppages.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/linklabel.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "foundation/uusermessagesuppress.h"
#include "server/ui/uroasyncwait.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoserverservicelocator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr int CheckerHelpPage = 4855;
constexpr int ServerAddressHelpPage = 4647;
// The leading slash makes this relative to the site's root: resolved against a website address
// whose path is /en/start, it keeps the scheme and host and replaces the whole path.
const QString ServerTestPage = QStringLiteral("/telvo_server_test_cgi.aspx");
const QString LineBreak = QStringLiteral("\r\n\r\n");

// Gives only the host, for messages and labels. An address without a scheme, such as "host/page",
// is parsed as a bare path and gives an empty host.
QString HostOf(const QString &url)
{
    return QUrl(url).host();
}

// The program's file name, without its folder.
QString ProgramFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QLabel *ResultLabel(const QString &text, QWidget *parent, int top)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(16, top, 400, 20);
    return label;
}

} // namespace

TfTelvoServerConnectionChecker::TfTelvoServerConnectionChecker(QWidget *parent)
    : TJarnForm(parent), PageControl1(new QTabWidget(this)), tsStatus(new QWidget),
      lcurrentoperation(new QLabel(tsStatus)), lcheckinternet(ResultLabel(QString(), tsStatus, 52)),
      lcheckwebsite(ResultLabel(QString(), tsStatus, 78)),
      lcheckunencryptedmessage(
          ResultLabel(tr("Successfully sent and received a message to the Telvo Server"), tsStatus, 104)),
      Label1(new TLinkLabel(tr("URL of the Telvo Server"), tsStatus)),
      ltelvoservertest(new TLinkLabel(tr("Telvo Server Test"), tsStatus)),
      bcheck(new QPushButton(tr("Check Connection"), this)), bcancel(new QPushButton(tr("Cancel"), this)),
      Button1(CreateHelpButton()), FManager(new QNetworkAccessManager(this))
{
    setWindowTitle(tr("Connection Checker"));
    // CustomizeWindowHint turns off the default title bar set, leaving just the title and the
    // close button named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    PageControl1->addTab(tsStatus, tr("Status"));
    PageControl1->setGeometry(8, 8, 438, 270);
    // Two lines: the closing words run wider than the page in bold.
    lcurrentoperation->setGeometry(16, 10, 400, 36);
    lcurrentoperation->setWordWrap(true);
    QFont bold = lcurrentoperation->font();
    bold.setBold(true);
    lcurrentoperation->setFont(bold);
    Label1->setGeometry(16, 170, 300, 20);
    ltelvoservertest->setGeometry(16, 196, 300, 20);
    connect(Label1, &TLinkLabel::clicked, this, &TfTelvoServerConnectionChecker::Label1Click);
    connect(ltelvoservertest, &TLinkLabel::clicked, this,
            &TfTelvoServerConnectionChecker::ltelvoservertestClick);
    bcheck->setDefault(true);
    connect(bcheck, &QPushButton::clicked, this, &TfTelvoServerConnectionChecker::bcheckClick);
    // Push buttons in a dialog become the default when they take the focus. With this off, Enter
    // keeps meaning "Check Connection" even after tabbing to Cancel.
    bcancel->setAutoDefault(false);
    connect(bcancel, &QPushButton::clicked, this, &QDialog::reject);
    bcheck->setGeometry(8, 292, 130, 25);
    bcancel->setGeometry(290, 292, 75, 25);
    Button1->setGeometry(371, 292, 75, 25);
    // The widgets sit at fixed coordinates and no layout would move them, so the window must not
    // be resized.
    setFixedSize(454, 326);
}

TfTelvoServerConnectionChecker::~TfTelvoServerConnectionChecker() = default;

void TfTelvoServerConnectionChecker::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    setHelpUrl(HelpPageUrl(CheckerHelpPage));
    // Clears the result lines of an earlier showing.
    resetChecks();
}

void TfTelvoServerConnectionChecker::closeEvent(QCloseEvent *event)
{
    // A check under way finishes first: its fetch runs inside this form.
    if (FChecking)
        event->ignore();
    else
        TJarnForm::closeEvent(event);
}

void TfTelvoServerConnectionChecker::resetChecks()
{
    lcurrentoperation->setText(tr("Please click on \"Check Connection\" to begin"));
    lcheckinternet->hide();
    lcheckwebsite->hide();
    lcheckunencryptedmessage->hide();
}

void TfTelvoServerConnectionChecker::bcheckClick()
{
    // Fetch runs an event loop inside the check, so another click can arrive before the first one
    // has returned. It is dropped here, as a nested run would reset the lines of the one in
    // progress.
    if (FChecking)
        return;
    FChecking = true;
    BeginBusy();
    runChecks();
    EndBusy();
    FChecking = false;
}

void TfTelvoServerConnectionChecker::runChecks()
{
    resetChecks();
    // The first failure ends the run. If the website step fails, the internet line stays visible,
    // the other two stay hidden, and the bold line still names the step that was being tried.
    if (!checkInternet() || !checkWebsite() || !checkServer())
        return;
    const QString passed = tr("All tests passed, you should be able to access the Telvo Server");
    lcurrentoperation->setText(passed);
    ShowMessage(passed);
}

void TfTelvoServerConnectionChecker::ShowOperation(const QString &text)
{
    lcurrentoperation->setText(text);
    // Paints at once: the text would otherwise wait for the event loop to come round again, by
    // which time the step may be over.
    lcurrentoperation->repaint();
}

bool TfTelvoServerConnectionChecker::checkInternet()
{
    const QString site = FOptions ? FOptions->InternetTestSiteURL() : QString();
    ShowOperation(tr("Checking internet connection ..."));
    // Without options there is no address to fetch, and the step counts as failed.
    if (!Fetch(site)) {
        ShowMessage(QStringLiteral("This program can't connect to ") + HostOf(site) +
                    QStringLiteral(". This probably means that this program has been specifically disallowed "
                                   "access to the internet by your firewall or that you do not have internet "
                                   "connection") +
                    LineBreak +
                    QStringLiteral("Please check that you can connect to the internet and check that this "
                                   "program (") +
                    ProgramFileName() + QStringLiteral(") is allowed internet access in your firewall."));
        return false;
    }
    lcheckinternet->setText(tr("Successfully connected to the internet (at %1)").arg(HostOf(site)));
    lcheckinternet->show();
    return true;
}

bool TfTelvoServerConnectionChecker::checkWebsite()
{
    const QString site = FOptions ? FOptions->TelvoWebSiteURL() : QString();
    const QString host = HostOf(site);
    ShowOperation(tr("Checking access to %1 ...").arg(host));
    // The internet step has passed by now, so a failure here points to this one host and not to
    // the connection as a whole, which is why the message names it.
    if (!Fetch(site)) {
        ShowMessage(QStringLiteral("This program can't connect to ") + host +
                    QStringLiteral(". This probably means that your firewall is disallowing access to our "
                                   "website.") +
                    LineBreak + QStringLiteral("Please check that this program (") + ProgramFileName() +
                    QStringLiteral(") is allowed internet access to ") + host +
                    QStringLiteral(" in your firewall."));
        return false;
    }
    lcheckwebsite->setText(tr("Successfully connected to %1").arg(host));
    lcheckwebsite->show();
    return true;
}

bool TfTelvoServerConnectionChecker::checkServer()
{
    ShowOperation(tr("Checking sending a simple message to the Telvo Server ..."));
    // The call gets a processor of its own rather than a popup, because this step words its
    // failure itself below.
    TProcessMessageSupress quiet;
    TTelvoServerAsyncCall call(quiet, TTelvoServerServiceLocator::MessageFormatSOAP(),
                               TTelvoServerServiceLocator::MessageChannelSOAP(),
                               std::make_shared<TCallCheckServerOnline>(),
                               std::make_shared<TServiceAuthenticationProxy>());
    // The result is read straight after this, so the answer must be in, or the call given up, when
    // it returns.
    call.callMessage(this);
    if (!call.WasCallSuccessfull()) {
        ShowMessage(
            QStringLiteral("This program can't send a messages to the Telvo Server. This probably means "
                           "that your firewall is disallowing SOAP access") +
            LineBreak + QStringLiteral("Please check that this program (") + ProgramFileName() +
            QStringLiteral(") is allowed SOAP access (Simple Object Access Protocol)."));
        return false;
    }
    lcheckunencryptedmessage->show();
    return true;
}

bool TfTelvoServerConnectionChecker::Fetch(const QString &url)
{
    const QUrl address(url);
    // An address without a host cannot be requested; it fails here without touching the network.
    if (!address.isValid() || address.host().isEmpty())
        return false;
    QNetworkRequest request(address);
    // Redirects are followed unless they lead from https to http. A site that sends http on to
    // https therefore passes on its final answer, while a step down ends as an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // In milliseconds: a transfer that stalls for 30 seconds is aborted. The abort also emits
    // finished, which is what lets the loop below end when the other side never answers.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = FManager->get(request);
    // A reply that has already finished does not signal again, and a loop entered then would have
    // nothing to end it.
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Both must hold: no network error and a status of exactly 200. A 204 fails although it is no
    // error, and a missing status reads as 0.
    const bool passed = reply->error() == QNetworkReply::NoError &&
                        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    // The manager owns its replies and lives as long as the form, so without this each check would
    // leave its replies behind until then.
    reply->deleteLater();
    return passed;
}

void TfTelvoServerConnectionChecker::Label1Click()
{
    OpenHelpAddress(HelpPageUrl(ServerAddressHelpPage), windowTitle());
}

void TfTelvoServerConnectionChecker::ltelvoservertestClick()
{
    // The test page lives on the configured website, so without options there is no address to
    // open and the click does nothing.
    if (FOptions)
        OpenHelpAddress(QUrl(FOptions->TelvoWebSiteURL()).resolved(QUrl(ServerTestPage)).toString());
}

void TConnectionCheckerWindow::ShowConnectionChecker()
{
    const TCachedForm<TfTelvoServerConnectionChecker> form =
        TJarnForm::CreateForm<TfTelvoServerConnectionChecker>();
    // Must come before exec, since the checks take their addresses from these options.
    form->setOptions(&FOptions);
    if (const QWidget *main = ApplicationMainWindow()) {
        const QRect area = main->frameGeometry();
        // Centres the form on the main window, frame included. For a centre of (800, 500) and the
        // fixed size of 454 by 326, the top left corner goes to (573, 337). Without a main window
        // the form is not moved.
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    }
    form->exec();
}

void QueryServerAlive(QWidget *mainWindow)
{
    TProcessMessageInPopup popup;
    TTelvoServerAsyncCall call(popup, TTelvoServerServiceLocator::MessageFormatSOAP(),
                               TTelvoServerServiceLocator::MessageChannelSOAP(),
                               std::make_shared<TCallCheckServerOnline>(),
                               std::make_shared<TServiceAuthenticationProxy>());
    call.callMessage(mainWindow);
    // Success is announced here only when the call has not already shown it, so the user does not
    // get the same news twice. A failed call adds nothing here, as its messages go to the popup
    // processor.
    if (call.WasCallSuccessfull() && !call.SuccessMessageProcessed())
        ShowMessage(call.MessageProcessor().successCaption());
}
