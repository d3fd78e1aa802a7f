#pragma once
// The connection checker: three tests, one after the other, that stop at the first failure with a
// message naming the likely cause. Can the program reach the internet at all (a well-known public web
// site), can it reach the system's web site, and can it exchange a SOAP message with the record server.

#include "foundation/connectionchecker.h"
#include "foundation/ui/ujarnform.h"

class QLabel;
class QNetworkAccessManager;
class QTabWidget;
class TLinkLabel;
class TProgramOptions;

class TfTelvoServerConnectionChecker : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfTelvoServerConnectionChecker(QWidget *parent = nullptr);
    ~TfTelvoServerConnectionChecker() override;

    // Where the two web sites are configured; must outlive the form's use.
    void setOptions(TProgramOptions *options) { FOptions = options; }

    // Runs the tests as the "Check Connection" button does.
    void bcheckClick();

    QTabWidget *PageControl1;
    QWidget *tsStatus;
    QLabel *lcurrentoperation;
    QLabel *lcheckinternet;
    QLabel *lcheckwebsite;
    QLabel *lcheckunencryptedmessage;
    TLinkLabel *Label1;
    TLinkLabel *ltelvoservertest;
    QPushButton *bcheck;
    QPushButton *bcancel;
    QPushButton *Button1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void resetChecks();
    void runChecks();
    bool checkInternet();
    bool checkWebsite();
    bool checkServer();
    // Fetches the page, following redirects, while the event loop runs; true when it ends with code 200.
    bool Fetch(const QString &url);
    void ShowOperation(const QString &text);
    void Label1Click();
    void ltelvoservertestClick();

    TProgramOptions *FOptions = nullptr;
    QNetworkAccessManager *FManager;
    bool FChecking = false;
};

// The checker behind the message-and-link dialog's button; the start-up registers it.
class TConnectionCheckerWindow : public IConnectionChecker
{
public:
    explicit TConnectionCheckerWindow(TProgramOptions &options) : FOptions(options) {}
    // Takes the form from the cache, centred on the main window, and shows it modally.
    void ShowConnectionChecker() override;

private:
    TProgramOptions &FOptions;
};

// The main window's server check: the liveness call over the SOAP pair with every message shown, then
// "Telvo Server Online" in a message box when the server answered with nothing to show. The wait form
// is centred on the window given.
void QueryServerAlive(QWidget *mainWindow);
