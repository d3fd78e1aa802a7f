// The store's connections keep a lane for small work: large work holds at most half of the connections that
// could take it, and a connection takes small work before large work that waits, until a few small jobs
// have passed it. Driven with work that holds its connection until the test lets it go.

#include "recordserver/recordstore.h"
#include "recordserver/storepool.h"
#include "support/eventdeadline.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using TAccess = TStorePool::TAccess;
using TLane = TStorePool::TLane;

// What the pool's connections have begun, in order; held work waits until it is let go.
class TWorkSeen
{
public:
    std::function<void(TRecordStore &store)> Work(int id, bool held = false)
    {
        return [this, id, held](TRecordStore &) {
            std::unique_lock lock(FMutex);
            FBegun.push_back(id);
            FLargeNow += id < 0 ? 1 : 0;
            FMostLarge = std::max(FMostLarge, FLargeNow);
            FChanged.notify_all();
            FChanged.wait(lock, [&] { return !held || FLetGo; });
            FLargeNow -= id < 0 ? 1 : 0;
            ++FEnded;
            FChanged.notify_all();
        };
    }
    // Until that many have begun, or that many have ended; false past the deadline.
    bool Begun(std::size_t count)
    {
        return WaitFor([&] { return FBegun.size() >= count; });
    }
    bool Ended(std::size_t count)
    {
        return WaitFor([&] { return FEnded >= count; });
    }
    void LetGo()
    {
        const std::lock_guard lock(FMutex);
        FLetGo = true;
        FChanged.notify_all();
    }
    std::vector<int> BegunIds()
    {
        const std::lock_guard lock(FMutex);
        return FBegun;
    }
    // The most large jobs (negative ids) that ran at once.
    int MostLarge()
    {
        const std::lock_guard lock(FMutex);
        return FMostLarge;
    }

private:
    bool WaitFor(const std::function<bool()> &done)
    {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, std::chrono::milliseconds(EventDeadlineMs), done);
    }

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<int> FBegun;
    std::size_t FEnded = 0;
    int FLargeNow = 0;
    int FMostLarge = 0;
    bool FLetGo = false;
};

// A pool on a new SQLite database, and the work it is given; the held work is let go before the pool ends,
// which waits for it.
struct TPoolParts
{
    ~TPoolParts() { Seen->LetGo(); }

    QTemporaryDir Folder;
    std::unique_ptr<TRecordStore> Store =
        TRecordStore::OpenSQLite(Folder.filePath(QStringLiteral("records.sqlite")));
    std::shared_ptr<TWorkSeen> Seen = std::make_shared<TWorkSeen>();
    std::unique_ptr<TStorePool> Pool = std::make_unique<TStorePool>(*Store);
};

} // namespace

// Large reads beyond half of the reading connections wait, so that a small read finds a connection while
// every large one is held.
TEST(TStorePoolLanes, LargeWorkLeavesHalfTheConnectionsToSmallWork)
{
    TPoolParts parts;
    const int readers = TStorePool::Connections(false) - 1;
    for (int large = 1; large <= readers; ++large)
        parts.Pool->Run(TAccess::Read, parts.Seen->Work(-large, true), nullptr, TLane::Large);
    ASSERT_TRUE(parts.Seen->Begun(readers / 2));
    parts.Pool->Run(TAccess::Read, parts.Seen->Work(1), nullptr);
    EXPECT_TRUE(parts.Seen->Ended(1)) << "the small read waited for the large ones";
    EXPECT_EQ(parts.Seen->MostLarge(), readers / 2);
    parts.Seen->LetGo();
    EXPECT_TRUE(parts.Seen->Ended(readers + 1));
}

// The one SQLite writer, held by a write, then takes the small writes that wait before a large one, up to
// eight of them; the large one goes next, however many small ones wait.
TEST(TStorePoolLanes, TheWriterTakesSmallWorkFirstAndLargeWorkAfterAFewSmallJobs)
{
    TPoolParts parts;
    parts.Pool->Run(TAccess::Write, parts.Seen->Work(0, true), nullptr);
    ASSERT_TRUE(parts.Seen->Begun(1));
    parts.Pool->Run(TAccess::Write, parts.Seen->Work(-1), nullptr, TLane::Large);
    parts.Pool->Run(TAccess::Write, parts.Seen->Work(-2), nullptr, TLane::Large);
    for (int small = 1; small <= 10; ++small)
        parts.Pool->Run(TAccess::Write, parts.Seen->Work(small), nullptr);
    parts.Seen->LetGo();
    ASSERT_TRUE(parts.Seen->Ended(13));
    EXPECT_EQ(parts.Seen->BegunIds(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 9, 10, -2}));
}
