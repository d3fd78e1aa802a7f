#pragma once
// The thin bar in which a long operation shows its progress: it stands in for a control while it runs,
// estimates the time left, offers a Cancel link (which the operation polls through Cancelled) and, for
// an operation that runs in a thread, a Cancel Now link that asks the thread to stop at once.
//
// While a bar waits with DisableParent, the rest of its window is shown disabled and takes no keys,
// mouse or shortcuts; the bar and its links stay usable. Bars live on the main thread; a worker may
// step one, which hands the step over to the main thread.

#include "foundation/sysutils.h"
#include "foundation/waitbar.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;
class TJarnThread;
class TLinkLabel;

class TJarnProgressBar : public QWidget, public IWaitBar
{
    Q_OBJECT

public:
    explicit TJarnProgressBar(QWidget *parent = nullptr);
    // Ends a wait still open.
    ~TJarnProgressBar() override;

    void StartWait(int min, int max, TJarnThread *thread, bool showTimeLeft, bool showCancel) override;
    void StepIt() override { StepBy(1); }
    // Past the maximum the bar starts again from its minimum, and no time left is shown from then on
    // (the estimate cannot go on). Lets pending events run, so that the window repaints and the links
    // can be clicked during work on the main thread.
    void StepBy(int n);
    void EndWait() override;
    bool Cancelled() const override { return FCancelled; }

    // Shows the bar with the range min..max at its minimum. A thread, when given, gets the Cancel Now
    // link; showTimeLeft adds the estimate and showCancel the Cancel link.
    virtual void BeginWait(int min, int max, TJarnThread *thread, bool showTimeLeft, bool showCancel);
    bool Waiting() const { return FWaiting; }
    int Position() const { return FPosition; }

    // The rest of the window takes no input while the bar waits (true after creation).
    bool DisableParent() const { return FDisableParent; }
    void setDisableParent(bool disable) { FDisableParent = disable; }
    // A control hidden while the bar shows.
    QWidget *ControlToReplace() const { return FControlToReplace; }
    void setControlToReplace(QWidget *control) { FControlToReplace = control; }

    // Where the time of the estimate comes from (the clock by default).
    void setClock(std::function<TDateTime()> clock) { FClock = std::move(clock); }

    TLinkLabel *CancelLink() const { return FBtnCancel; }
    TLinkLabel *CancelNowLink() const { return FBtnCancelNow; }
    QLabel *TimeLeftLabel() const { return FLblTimeLeft; }
    QProgressBar *Bar() const { return FPbWait; }

protected:
    // Run around the cancel questions; a thread is left running while the user answers.
    virtual void PauseOperation() {}
    virtual void ResumeOperation() {}
    // One step without letting events run.
    void Advance(int n);
    void resizeEvent(QResizeEvent *event) override;

private:
    void CancelClick();
    void CancelNowClick();
    void ThreadStopped();
    void ArrangeControls();
    void UpdateTimeLeft();
    // Runs an answer to one of the cancel questions with the operation paused; the estimate leaves out
    // the time the question took.
    void WithOperationPaused(const std::function<void()> &question);

    TLinkLabel *FBtnCancel;
    TLinkLabel *FBtnCancelNow;
    QLabel *FLblTimeLeft;
    QProgressBar *FPbWait;
    bool FShowCancel = false;
    bool FShowCancelNow = false;
    bool FShowTimeLeft = false;
    QPointer<TJarnThread> FJarnThread;
    QMetaObject::Connection FThreadFinished;
    std::atomic<bool> FCancelled = false;
    TDateTime FirstTime = 0;
    TDateTime LastTime = 0;
    bool FDisableParent = true;
    QPointer<QWidget> FControlToReplace;
    QPointer<QWidget> FBlockedWindow;
    bool FWaiting = false;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    std::function<TDateTime()> FClock;
};

// A bar for operations of unknown length: it fills in random steps every 250 ms and starts again.
class TJarnRandomProgressBar : public TJarnProgressBar
{
    Q_OBJECT

public:
    explicit TJarnRandomProgressBar(QWidget *parent = nullptr);

    using TJarnProgressBar::StartWait;
    // No Cancel link and no time left; a thread, when given, gets the Cancel Now link.
    void StartWait(TJarnThread *CancelNowThread);
    // Fills the bar before it goes.
    void EndWait() override;
    void Pause();
    void Resume();

protected:
    void PauseOperation() override;
    void ResumeOperation() override;

private:
    QTimer *Timer;
    // Its own generator: the interpreter's process-wide one is neither used nor re-seeded.
    QRandomGenerator FRandom;
};
