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
        auto connection = std::make_unique<TConnection>();
        connection->Writes = postgresql || i == 0;
        connection->Reads = postgresql || i != 0;
        FConnections.push_back(std::move(connection));
    }
    for (const std::unique_ptr<TConnection> &connection : FConnections)
        connection->Thread = std::thread([this, &store, &self = *connection] { Serve(store, self); });
    std::unique_lock lock(FMutex);
    FStarted.wait(lock, [&] { return FOpened == connections || !FOpenError.isEmpty(); });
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
    for (const std::unique_ptr<TConnection> &connection : FConnections)
        connection->Wake.notify_one();
    for (const std::unique_ptr<TConnection> &connection : FConnections)
        if (connection->Thread.joinable())
            connection->Thread.join();
}

void TStorePool::Run(TAccess access, std::function<void(TRecordStore &store)> work,
                     std::function<void()> done)
{
    TJob job{access, std::move(work), std::move(done)};
    std::unique_lock lock(FMutex);
    const auto idle = std::find_if(FIdle.rbegin(), FIdle.rend(), [&](const TConnection *connection) {
        return access == TAccess::Write ? connection->Writes : connection->Reads;
    });
    if (idle == FIdle.rend())
        return FJobs.push_back(std::move(job));
    TConnection &connection = **idle;
    FIdle.erase(std::next(idle).base());
    connection.Given = std::move(job);
    lock.unlock();
    connection.Wake.notify_one();
}

bool TStorePool::TakeJob(const TConnection &self, TJob &job)
{
    const auto mine = std::find_if(FJobs.begin(), FJobs.end(), [&](const TJob &waiting) {
        return waiting.Access == TAccess::Write ? self.Writes : self.Reads;
    });
    if (mine == FJobs.end())
        return false;
    job = std::move(*mine);
    FJobs.erase(mine);
    return true;
}

void TStorePool::Serve(const TRecordStore &store, TConnection &self)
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
    FStarted.notify_all();
    if (!connection)
        return;
    std::unique_lock lock(FMutex);
    while (!FStopping) {
        TJob job;
        if (!TakeJob(self, job)) {
            FIdle.push_back(&self);
            self.Wake.wait(lock, [&] { return FStopping || self.Given; });
            if (FStopping)
                break;
            job = std::move(*self.Given);
            self.Given.reset();
        }
        lock.unlock();
        job.Work(*connection);
        // What the work held goes here; what the continuation holds goes on the event loop's thread.
        job.Work = nullptr;
        QMetaObject::invokeMethod(&FContext, std::move(job.Done), Qt::QueuedConnection);
        lock.lock();
    }
    lock.unlock();
    // Closed on the thread that opened it.
    connection.reset();
}
