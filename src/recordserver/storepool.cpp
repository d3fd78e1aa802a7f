#include "recordserver/storepool.h"

#include "recordserver/recordstore.h"

#include <QThread>

#include <algorithm>

int TStorePool::Connections(bool postgresql)
{
    const int cores = QThread::idealThreadCount();
    // PostgreSQL works in processes of its own and waits on the disk at each commit: more connections than
    // cores keep its cores and its group commits busy. SQLite: one writer and a reader or two a core.
    return postgresql ? std::clamp(2 * cores, 4, 16) : 1 + std::clamp(cores, 2, 8);
}

TStorePool::TStorePool(const TRecordStore &store)
{
    const bool postgresql = store.IsPostgreSQL();
    const int connections = Connections(postgresql);
    for (int i = 0; i < connections; ++i) {
        const bool writes = postgresql || i == 0;
        const bool reads = postgresql || i != 0;
        FThreads.emplace_back([this, &store, reads, writes] { Serve(store, reads, writes); });
    }
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return FOpened == connections || !FOpenError.isEmpty(); });
    if (FOpenError.isEmpty())
        return;
    const QString error = FOpenError;
    lock.unlock();
    Stop();
    throw ERecordStoreError(error);
}

TStorePool::~TStorePool()
{
    Stop();
}

void TStorePool::Stop()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        FJobs.clear();
    }
    FChanged.notify_all();
    for (std::thread &thread : FThreads)
        if (thread.joinable())
            thread.join();
}

void TStorePool::Run(TAccess access, std::function<void(TRecordStore &store)> work,
                     std::function<void()> done)
{
    {
        std::lock_guard lock(FMutex);
        FJobs.push_back({access, std::move(work), std::move(done)});
    }
    FChanged.notify_all();
}

bool TStorePool::TakeJob(bool reads, bool writes, TJob &job)
{
    const auto mine = std::find_if(FJobs.begin(), FJobs.end(), [&](const TJob &waiting) {
        return waiting.Access == TAccess::Write ? writes : reads;
    });
    if (mine == FJobs.end())
        return false;
    job = std::move(*mine);
    FJobs.erase(mine);
    return true;
}

void TStorePool::Serve(const TRecordStore &store, bool reads, bool writes)
{
    std::unique_ptr<TRecordStore> connection;
    {
        QString error;
        try {
            connection = store.Connect();
        } catch (const Exception &e) {
            error = e.Message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        std::lock_guard lock(FMutex);
        if (connection)
            ++FOpened;
        else if (FOpenError.isEmpty())
            FOpenError = error;
    }
    FChanged.notify_all();
    if (!connection)
        return;
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [&] { return FStopping || TakeJob(reads, writes, job); });
            if (FStopping)
                break;
        }
        job.Work(*connection);
        // What the work held goes here; what the continuation holds goes on the event loop's thread.
        job.Work = nullptr;
        QMetaObject::invokeMethod(&FContext, std::move(job.Done), Qt::QueuedConnection);
    }
    // Closed on the thread that opened it.
    connection.reset();
}
