#pragma once
// Threads kept for short pieces of work that one caller splits to finish sooner: a few milliseconds of
// a long record's calculation, where starting a thread for each piece would cost a good part of what
// the split saves. The caller runs pieces too, and takes back any piece no side thread has started, so
// a caller never waits for a side thread that is busy with another caller's work.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TSideThreads
{
public:
    explicit TSideThreads(unsigned threads);
    ~TSideThreads();
    TSideThreads(const TSideThreads &) = delete;
    TSideThreads &operator=(const TSideThreads &) = delete;

    // Runs every piece, on this thread and on the side threads at once, and returns when all are done.
    // When pieces raised, the first of them to raise is raised again here, once all are done.
    void Run(const std::vector<std::function<void()>> &pieces);
    unsigned Count() const { return static_cast<unsigned>(FThreads.size()); }

private:
    struct TBatch;
    void Work();

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::shared_ptr<TBatch>> FBatches;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

// The side threads of the process: one fewer than the machine's cores, at most four, none on one core.
TSideThreads &SideThreads();
