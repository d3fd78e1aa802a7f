#pragma once
// An arena for the many small objects of one piece of work (a record's calculation makes tens of
// thousands and frees them together). While an arena is open on a thread, every TObject made there
// takes the next free bytes of the arena's current block instead of a heap allocation, and freeing it
// costs nothing; the blocks go back to the heap at once, when the arena's owner has let go of it and
// its last object has been freed. An object that outlives its owner thus keeps the arena's memory,
// never loses its own.

#include <atomic>
#include <cstddef>

class TObjectArena;

// Owns one arena at a time.
class TObjectArenaOwner
{
public:
    TObjectArenaOwner() = default;
    ~TObjectArenaOwner();
    TObjectArenaOwner(const TObjectArenaOwner &) = delete;
    TObjectArenaOwner &operator=(const TObjectArenaOwner &) = delete;

    // Lets go of the arena held so far and takes a fresh one: memory freed by the objects of the last
    // piece of work is not kept for the next.
    void Renew();

private:
    friend class TObjectArenaScope;
    TObjectArena *FArena = nullptr;
};

// Opens the owner's arena on this thread while it lives; the arena open before it opens again after.
class TObjectArenaScope
{
public:
    explicit TObjectArenaScope(TObjectArenaOwner &owner);
    ~TObjectArenaScope();
    TObjectArenaScope(const TObjectArenaScope &) = delete;
    TObjectArenaScope &operator=(const TObjectArenaScope &) = delete;

private:
    TObjectArena *FPrevious;
};

// Whether an arena is open on this thread: work split over threads opens arenas of its own on them.
bool ObjectArenaOpen();
