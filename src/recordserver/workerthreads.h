#pragma once
// Work away from the stand-in's one event loop, so that one client's costly request does not stall every
// other client: each job runs on a worker thread, and its continuation then on the event loop of the
// thread that made the workers.

#include <QObject>
#include <QThreadPool>

#include <functional>

class TWorkerThreads
{
public:
    explicit TWorkerThreads(int threads);
    // Drops the jobs not begun and waits for those running; their continuations never run.
    ~TWorkerThreads();
    TWorkerThreads(const TWorkerThreads &) = delete;
    TWorkerThreads &operator=(const TWorkerThreads &) = delete;

    void Run(std::function<void()> work, std::function<void()> done);

private:
    // Receives the continuations on the event loop's thread.
    QObject FContext;
    QThreadPool FPool;
};
