#include "recordserver/workerthreads.h"

TWorkerThreads::TWorkerThreads(int threads)
{
    FPool.setMaxThreadCount(threads);
}

TWorkerThreads::~TWorkerThreads()
{
    FPool.clear();
    FPool.waitForDone();
}

void TWorkerThreads::Run(std::function<void()> work, std::function<void()> done)
{
    FPool.start([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // What the two hold goes on the event loop's thread: the job's own copies go first, here.
        work = nullptr;
        QMetaObject::invokeMethod(&FContext, std::move(done), Qt::QueuedConnection);
    });
}
