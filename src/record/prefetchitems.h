#pragma once
// A pass over a long timeline reaches tens of thousands of items that lie apart in memory, long out of
// the cache: it asks the processor for an item a few steps before it reaches it.

// How many items ahead a pass asks for.
constexpr int PrefetchAhead = 8;

// Asks for the first lines of an item's memory: a reading's container, with its base and both views
// inside it, is 288 bytes.
inline void PrefetchItem(const void *item)
{
    const char *bytes = static_cast<const char *>(item);
    for (int line = 0; line < 5; ++line)
        __builtin_prefetch(bytes + 64 * line);
}
