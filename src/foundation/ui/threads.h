#pragma once
// Worker threads. A worker reaches the user only through the main thread: it hands its message over
// and waits until the user has closed it. So the main thread must never wait() on a worker (the
// hand-over would wait for the main thread, which waits for the worker): it lets events flow until the
// worker's finished signal (WaitForFinished).

#include <QThread>

#include <functional>

class TJarnThread : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;

    // Shows the text in the simple message box on the main thread; the calling worker waits until the
    // user has closed it. On the main thread it is shown at once.
    void ShowMessageSynchronized(const QString &text);

    // Called on the main thread when the user asks the thread to stop at once (Cancel Now), after
    // requestInterruption: a descendant aborts what its run waits on, so that run returns soon. A thread
    // is never killed: whatever it holds is released as it returns.
    virtual void TidyUp() {}
};

// Runs the work on the main thread and returns when it is done; at once when called there.
void RunOnMainThread(const std::function<void()> &work);

// Lets events flow until the thread has finished; returns at once for a thread that is not running.
void WaitForFinished(QThread &thread);
