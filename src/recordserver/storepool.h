#pragma once
// The store's connections for the requests, each on a thread of its own (a connection belongs to the thread
// that opened it): a request's store work runs on one of them, away from the event loop, and its
// continuation then on the event loop of the thread that made the pool.
//
// SQLite has one writer at a time: the writes go to one connection, in the order they came, and the reads
// to the others, which read beside it. PostgreSQL's connections take any work.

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

    // Opens the pool's connections to the store's database; raises ERecordStoreError when one cannot be
    // opened.
    explicit TStorePool(const TRecordStore &store);
    // Drops the work not begun and waits for that running; their continuations never run.
    ~TStorePool();
    TStorePool(const TStorePool &) = delete;
    TStorePool &operator=(const TStorePool &) = delete;

    // How many connections a pool opens to such a database on this computer.
    static int Connections(bool postgresql);

    // The work must not raise.
    void Run(TAccess access, std::function<void(TRecordStore &store)> work, std::function<void()> done);

private:
    struct TJob
    {
        TAccess Access = TAccess::Read;
        std::function<void(TRecordStore &store)> Work;
        std::function<void()> Done;
    };
    struct TConnection
    {
        bool Reads = false;
        bool Writes = false;
        // Work handed to it while it waited.
        std::optional<TJob> Given;
        std::condition_variable Wake;
        std::thread Thread;
    };
    // Opens a connection on the calling thread, tells the pool whether it could, then serves until the pool
    // stops.
    void Serve(const TRecordStore &store, TConnection &self);
    // The first waiting work that the connection takes.
    bool TakeJob(const TConnection &self, TJob &job);
    void Stop();

    // Receives the continuations on the event loop's thread.
    QObject FContext;
    std::mutex FMutex;
    std::condition_variable FStarted;
    int FOpened = 0;
    QString FOpenError;
    bool FStopping = false;
    // The work that found no connection waiting, in the order it came.
    std::deque<TJob> FJobs;
    std::vector<std::unique_ptr<TConnection>> FConnections;
    // The waiting connections, the one that last worked last: new work goes to it, whose database session
    // is still warm, and wakes that one thread alone.
    std::vector<TConnection *> FIdle;
};
