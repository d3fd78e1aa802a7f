#include "foundation/sidethreads.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include <malloc.h>

struct TSideThreads::TBatch
{
    explicit TBatch(const std::vector<std::function<void()>> &pieces) : Pieces(pieces), Count(pieces.size())
    {
    }

    // Runs pieces not yet taken until none is left. The pieces are the caller's, which waits for them:
    // they are read only while one is still to finish.
    void RunPieces()
    {
        for (size_t i = Next++; i < Count; i = Next++) {
            std::exception_ptr failure;
            try {
                Pieces[i]();
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(Mutex);
            if (failure && !Failure)
                Failure = failure;
            if (++Finished == Count)
                AllDone.notify_all();
        }
    }

    const std::vector<std::function<void()>> &Pieces;
    const size_t Count;
    std::atomic<size_t> Next = 0;
    std::mutex Mutex;
    std::condition_variable AllDone;
    size_t Finished = 0;
    std::exception_ptr Failure;
};

TSideThreads::TSideThreads(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        FThreads.emplace_back([this] { Work(); });
}

TSideThreads::~TSideThreads()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    for (std::thread &thread : FThreads)
        thread.join();
}

void TSideThreads::Run(const std::vector<std::function<void()>> &pieces)
{
    if (pieces.empty())
        return;
    const auto batch = std::make_shared<TBatch>(pieces);
    const size_t helpers = std::min<size_t>(pieces.size() - 1, FThreads.size());
    if (helpers > 0) {
        {
            const std::lock_guard lock(FMutex);
            FBatches.push_back(batch);
        }
        if (helpers == FThreads.size())
            FWake.notify_all();
        else
            for (size_t i = 0; i < helpers; ++i)
                FWake.notify_one();
    }
    batch->RunPieces();
    if (helpers > 0) {
        // Every piece is taken: no side thread need look at the batch any more.
        const std::lock_guard lock(FMutex);
        std::erase(FBatches, batch);
    }
    std::unique_lock lock(batch->Mutex);
    batch->AllDone.wait(lock, [&batch] { return batch->Finished == batch->Count; });
    if (batch->Failure)
        std::rethrow_exception(batch->Failure);
}

void TSideThreads::Work()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStopping || !FBatches.empty(); });
        if (FStopping)
            return;
        const std::shared_ptr<TBatch> batch = FBatches.front();
        lock.unlock();
        batch->RunPieces();
        lock.lock();
        // Every piece is taken.
        std::erase(FBatches, batch);
    }
}

namespace {

// Side threads take their memory from allocator pools of their own, and what they make is mostly freed on
// other threads. Left to its sliding limits, the allocator would give a pool's freed memory back to the
// system after each calculation, and the next one would fault every page of it in again (a long record's
// calculation took two to three times as long). The limits are fixed where the sliding ones end.
void KeepFreedMemoryForTheNextCalculation()
{
#ifdef __GLIBC__
    constexpr int largestFromTheHeap = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, largestFromTheHeap);
    mallopt(M_TRIM_THRESHOLD, 2 * largestFromTheHeap);
#endif
}

} // namespace

TSideThreads &SideThreads()
{
    static TSideThreads threads([] {
        KeepFreedMemoryForTheNextCalculation();
        const unsigned cores = std::thread::hardware_concurrency();
        return std::clamp(cores > 1 ? cores - 1 : 0U, 0U, 4U);
    }());
    return threads;
}
