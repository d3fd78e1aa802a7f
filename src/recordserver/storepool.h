#pragma once
// The store's connections for the requests, each on a thread of its own (a connection belongs to the thread
// that opened it): a request's store work runs on one of them, away from the event loop, and its
// continuation then on the event loop of the thread that made the pool.
//
// SQLite has one writer at a time: the writes go to one connection, in the order they came, and the reads
// to the others, which read beside it. The writer's commits never copy the log into the database, which
// held up the writes behind them: a reader does, once the writes have added a few megabytes to the log.
// PostgreSQL's connections take any work.
//
// Work for a large body (a record, a backup or a patient's details above LargeWorkBytes) goes in a lane of
// its own, so that the small work of other clients never waits behind a queue of large saves: large work
// holds at most half of the connections that could take it, or the one that could (SQLite's writer), and a
// connection takes small work before large work that waits, letting large work go first once a few small
// jobs have passed it.

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TRecordStore;

class TStorePool
{
public:
    enum class TAccess
    {
        Read,
        Write
    };
    enum class TLane
    {
        Small,
        Large
    };
    // Work for a request whose body carries a value above this goes in the large lane: a record of about
    // two years, a 1999-day record's save among them.
    static constexpr qsizetype LargeWorkBytes = 1024 * 1024;

    // Opens the pool's connections to the store's database; raises ERecordStoreError when one cannot be
    // opened.
    explicit TStorePool(const TRecordStore &store);
    // Drops the work not begun and waits for that running; their continuations never run.
    ~TStorePool();
    TStorePool(const TStorePool &) = delete;
    TStorePool &operator=(const TStorePool &) = delete;

    // How many connections a pool opens to such a database on this computer.
    static int Connections(bool postgresql);
    // The most descriptors that a pool's connections and the store it was opened from hold together.
    static int Descriptors(bool postgresql);

    // The work must not raise.
    void Run(TAccess access, std::function<void(TRecordStore &store)> work, std::function<void()> done,
             TLane lane = TLane::Small);

private:
    struct TJob
    {
        TAccess Access = TAccess::Read;
        TLane Lane = TLane::Small;
        std::function<void(TRecordStore &store)> Work;
        std::function<void()> Done;
    };
    struct TConnection
    {
        bool Reads = false;
        bool Writes = false;
        bool Takes(TAccess access) const { return access == TAccess::Write ? Writes : Reads; }
        // It runs large work now.
        bool Large = false;
        // Work handed to it while it waited.
        std::optional<TJob> Given;
        std::condition_variable Wake;
        std::thread Thread;
    };
    // Opens a connection on the calling thread, tells the pool whether it could, then serves until the pool
    // stops.
    void Serve(const TRecordStore &store, TConnection &self);
    // The waiting work that the connection takes next: small work first, unless large work waits that
    // enough small work has passed.
    bool TakeJob(TConnection &self, TJob &job);
    // Whether more large work of that access may run now, within its half of the connections.
    bool LargeMayRun(TAccess access) const;
    // Hands the job to a waiting connection that takes it, or queues it; the lock is held and let go.
    void Hand(TJob job, std::unique_lock<std::mutex> &lock);
    // After a write on the SQLite writer: a checkpoint is handed to a reader when the log has grown enough.
    void Wrote(qint64 bytes, std::unique_lock<std::mutex> &lock);
    void Stop();

    // Receives the continuations on the event loop's thread.
    QObject FContext;
    std::mutex FMutex;
    std::condition_variable FStarted;
    int FOpened = 0;
    QString FOpenError;
    bool FStopping = false;
    // SQLite: the bytes written since the last checkpoint began, and whether one is waiting or running.
    bool FCheckpoints = false;
    qint64 FLogBytes = 0;
    bool FCheckpointing = false;
    // The work that found no connection waiting, in the order it came.
    std::deque<TJob> FJobs;
    // Small jobs taken while large work waited for a connection that took them.
    int FSmallPassed = 0;
    std::vector<std::unique_ptr<TConnection>> FConnections;
    // The waiting connections, the one that last worked last: new work goes to it, whose database session
    // is still warm, and wakes that one thread alone.
    std::vector<TConnection *> FIdle;
};
