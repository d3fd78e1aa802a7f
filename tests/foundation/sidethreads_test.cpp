/*
 * Checks that TSideThreads runs every piece handed to Run exactly once and that Run returns only
 * when all of them are done. The tests vary the number of threads and pieces, let a piece throw,
 * and let several callers share one object. Atomic counters record the runs, as pieces may run on
 * different threads.
 */
#include "foundation/sidethreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The pieces hold references into counts, so the vector must outlive them and keep its size.
std::vector<std::function<void()>> Counting(std::vector<std::atomic<int>> &counts)
{
    std::vector<std::function<void()>> pieces;
    for (std::atomic<int> &count : counts)
        pieces.emplace_back([&count] { ++count; });
    return pieces;
}

} // namespace

TEST(SideThreads, EveryPieceRunsOnceWhateverTheThreads)
{
    // With 0 threads only the caller is left to run the pieces. Each object serves four runs in
    // turn, the first of them without any piece.
    for (const unsigned threads : {0U, 1U, 3U}) {
        TSideThreads side(threads);
        for (const size_t pieceCount : {size_t{0}, size_t{1}, size_t{2}, size_t{9}}) {
            std::vector<std::atomic<int>> counts(pieceCount);
            side.Run(Counting(counts));
            for (const std::atomic<int> &count : counts)
                EXPECT_EQ(count, 1) << threads << " threads, " << pieceCount << " pieces";
        }
    }
}

TEST(SideThreads, WhatAPieceRaisesIsRaisedOnceAllAreDone)
{
    TSideThreads side(2);
    std::atomic<int> finished = 0;
    const std::vector<std::function<void()>> pieces{
        [] { throw std::runtime_error("first"); },
        [&finished] { ++finished; },
        [&finished] { ++finished; },
    };
    // The exception must come out after the other two pieces have ended, so finished can be
    // checked at once without waiting.
    EXPECT_THROW(side.Run(pieces), std::runtime_error);
    EXPECT_EQ(finished, 2);
    // The threads serve the next caller as before.
    std::vector<std::atomic<int>> counts(4);
    side.Run(Counting(counts));
    for (const std::atomic<int> &count : counts)
        EXPECT_EQ(count, 1);
}

TEST(SideThreads, CallersAtOnceNeverWaitOnEachOther)
{
    // More callers than side threads, each keeping its pieces busy until all callers have started:
    // a caller whose pieces no side thread is free for runs them itself.
    TSideThreads side(1);
    constexpr int callers = 4;
    std::atomic<int> started = 0;
    std::vector<std::atomic<int>> counts(callers * 3);
    std::vector<std::thread> threads;
    // c is captured by value because the loop goes on changing it; the rest is captured by
    // reference and stays alive until the joins below.
    for (int c = 0; c < callers; ++c)
        threads.emplace_back([&, c] {
            std::vector<std::function<void()>> pieces;
            for (int p = 0; p < 3; ++p)
                pieces.emplace_back([&, index = c * 3 + p] {
                    ++counts[static_cast<size_t>(index)];
                    // Picks the first piece of each caller: with three pieces each, these are
                    // indexes 0, 3, 6 and 9. Each waits until started reaches 4, so a caller stuck
                    // behind another would hang the test instead of failing it.
                    if (index % 3 == 0) {
                        ++started;
                        while (started < callers)
                            std::this_thread::yield();
                    }
                });
            side.Run(pieces);
        });
    // All threads must be joined before the counts are read, and a std::thread destroyed while
    // joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const std::atomic<int> &count : counts)
        EXPECT_EQ(count, 1);
}
