#pragma once
// The wait form: a small frameless window that holds the user, application-modal, while a request to the
// record server travels. Nothing shows for the first second, then a busy animation, and from the fifth
// second a progress line too. The user cannot end a wait: the channel's time-out bounds it. Timers keep
// running meanwhile, so a batch may start a second request, whose wait then ends first.

#include "foundation/ui/ujarnform.h"
#include "server/utelvoservercallasync.h"

#include <QWidget>

class QLabel;
class QTimer;

// A ring of dots that turns while it runs.
class TBusyAnimation : public QWidget
{
    Q_OBJECT

public:
    explicit TBusyAnimation(QWidget *parent = nullptr);
    void Start();
    void Stop();
    bool Running() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *FTimer;
    int FStep = 0;
};

class Tfroasyncwait : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfroasyncwait(QWidget *parent = nullptr);
    ~Tfroasyncwait() override;

    // Holds the user until the proxy's answer has arrived (true) or its request has ended without one
    // (false). A request that has already ended shows nothing. Centred by the design size on the parent
    // form when one is given, else on the main window.
    bool WaitFor(IROAsyncInterface &proxy, QWidget *parentform);

    // The binary channel's progress: the bytes sent or received so far, of total.
    void ShowTransferProgress(bool sending, qint64 transferred, qint64 total);

    // The design size, before the form shrinks on show.
    static constexpr int DesignWidth = 294;
    static constexpr int DesignHeight = 202;

    TBusyAnimation *Image1;
    QLabel *lprogress;
    QTimer *Timer2;
    QTimer *Timer3;

public slots:
    // Ends the wait only once it is over.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Timer2Timer();
    void Timer3Timer();
    void EndWait();
    void SetFormHeight(int height);

    IROAsyncInterface *proxy = nullptr;
    bool fcanclose = true;
    bool FCursorShown = false;
};

// The wait form behind the runner of every request; the start-up registers it. Errors that broke off
// the handling of an answer go to a plain message box.
class TWaitFormServerWait : public ITelvoServerWait
{
public:
    bool WaitForAnswer(IROAsyncInterface &proxy, QObject *parentform) override;
    void ShowError(const QString &message) override;
};

// The progress of the binary channel, shown on the innermost wait form that is open; the start-up hooks
// it to the binary channel. Ignored off the main thread.
void ShowTransferProgressOnWaitForm(bool sending, qint64 transferred, qint64 total);

// The main window of the application: the visible QMainWindow among the top-level windows, or nullptr.
QWidget *ApplicationMainWindow();
