#include "recordserver/storepool.h"

#include "recordserver/recordstore.h"

#include <QThread>

#include <algorithm>

#include <pthread.h>

namespace {

// What a write adds to the log besides the texts it stores: its rows and their indexes' pages.
constexpr qint64 RowBytes = 16 * 1024;
// SQLite by default copies its log into the database on the commit that takes it past 4 MB: a little
// earlier here, where the bytes are guessed.
constexpr qint64 CheckpointBytes = 2 * 1024 * 1024;
// Small jobs that may pass waiting large work, one after another: a large save waits for a few
// milliseconds of them at most, however many small ones come.
constexpr int MostSmallPassing = 8;

} // namespace

int TStorePool::Connections(bool postgresql)
{
    const int cores = QThread::idealThreadCount();
    // PostgreSQL works in processes of its own and waits on the disk at each commit: more connections than
    // cores keep its cores and its group commits busy. SQLite: one writer and a reader or two a core.
    return postgresql ? std::clamp(2 * cores, 4, 16) : 1 + std::clamp(cores, 2, 8);
}

int TStorePool::Descriptors(bool postgresql)
{
    // PostgreSQL: a socket. SQLite: the database and its write-ahead log, and a temporary file while a
    // statement sorts or spills; the shared-memory file is one for all.
    return (Connections(postgresql) + 1) * (postgresql ? 1 : 3) + (postgresql ? 0 : 1);
}

TStorePool::TStorePool(const TRecordStore &store)
{
    const bool postgresql = store.IsPostgreSQL();
    FCheckpoints = !postgresql;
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
                     std::function<void()> done, TLane lane)
{
    std::unique_lock lock(FMutex);
    Hand(TJob{access, lane, std::move(work), std::move(done)}, lock);
}

bool TStorePool::LargeMayRun(TAccess access) const
{
    int taking = 0;
    int large = 0;
    for (const std::unique_ptr<TConnection> &connection : FConnections)
        if (connection->Takes(access)) {
            ++taking;
            large += connection->Large ? 1 : 0;
        }
    return large < std::max(1, taking / 2);
}

void TStorePool::Hand(TJob job, std::unique_lock<std::mutex> &lock)
{
    const auto idle = std::find_if(FIdle.rbegin(), FIdle.rend(), [&](const TConnection *connection) {
        return connection->Takes(job.Access);
    });
    if (idle == FIdle.rend() || (job.Lane == TLane::Large && !LargeMayRun(job.Access))) {
        FJobs.push_back(std::move(job));
        return lock.unlock();
    }
    TConnection &connection = **idle;
    FIdle.erase(std::next(idle).base());
    connection.Large = job.Lane == TLane::Large;
    connection.Given = std::move(job);
    lock.unlock();
    connection.Wake.notify_one();
}

void TStorePool::Wrote(qint64 bytes, std::unique_lock<std::mutex> &lock)
{
    FLogBytes += RowBytes + bytes;
    if (FLogBytes < CheckpointBytes || FCheckpointing)
        return;
    FLogBytes = 0;
    FCheckpointing = true;
    const auto checkpoint = [this](TRecordStore &store) {
        // One that fails (another connection's under way) leaves the log to the next.
        try {
            store.Checkpoint();
        } catch (const ERecordStoreError &) {
        }
        const std::lock_guard done(FMutex);
        FCheckpointing = false;
    };
    Hand(TJob{TAccess::Read, TLane::Small, checkpoint, nullptr}, lock);
    lock.lock();
}

bool TStorePool::TakeJob(TConnection &self, TJob &job)
{
    const auto first = [&](TLane lane) {
        return std::find_if(FJobs.begin(), FJobs.end(), [&](const TJob &waiting) {
            return waiting.Lane == lane && self.Takes(waiting.Access);
        });
    };
    const auto small = first(TLane::Small);
    auto large = first(TLane::Large);
    if (large != FJobs.end() && !LargeMayRun(large->Access))
        large = FJobs.end();
    const bool largeTurn = large != FJobs.end() && (small == FJobs.end() || FSmallPassed >= MostSmallPassing);
    const auto mine = largeTurn ? large : small;
    if (mine == FJobs.end())
        return false;
    if (large != FJobs.end())
        FSmallPassed = largeTurn ? 0 : FSmallPassed + 1;
    self.Large = largeTurn;
    job = std::move(*mine);
    FJobs.erase(mine);
    return true;
}

void TStorePool::Serve(const TRecordStore &store, TConnection &self)
{
    // Named for the profilers: SQLite's one writer apart from its readers.
    pthread_setname_np(pthread_self(), !self.Reads    ? "store writer"
                                       : !self.Writes ? "store reader"
                                                      : "store");
    std::unique_ptr<TRecordStore> connection;
    {
        QString error;
        try {
            connection = store.Connect();
            if (FCheckpoints && self.Writes)
                connection->LeaveCheckpointsToOthers();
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
        if (job.Done)
            QMetaObject::invokeMethod(&FContext, std::move(job.Done), Qt::QueuedConnection);
        const qint64 written = connection->TakeBytesWritten();
        lock.lock();
        self.Large = false;
        if (FCheckpoints && self.Writes && !FStopping)
            Wrote(written, lock);
    }
    lock.unlock();
    // Closed on the thread that opened it.
    connection.reset();
}
