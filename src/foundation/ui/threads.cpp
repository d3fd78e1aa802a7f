#include "foundation/ui/threads.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

void TJarnThread::ShowMessageSynchronized(const QString &text)
{
    RunOnMainThread([text] { ShowMessage(text); });
}

void RunOnMainThread(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
}

void WaitForFinished(QThread &thread)
{
    if (!thread.isRunning())
        return;
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    // The thread may have sent finished before the connection was made, and is finished only a moment
    // after sending it: look again now and then.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (thread.isFinished())
            loop.quit();
    });
    look.start(20);
    if (!thread.isFinished())
        loop.exec();
}
