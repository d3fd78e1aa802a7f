#include "foundation/objectarena.h"

#include "foundation/sysutils.h"

#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#define TELVO_ARENA_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TELVO_ARENA_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
// The address sanitizer still sees a read past an object or of a freed one: the bytes between objects
// and those of freed objects stay poisoned.
constexpr std::size_t ArenaGap = 16;
#else
#define TELVO_ARENA_POISON(address, size) ((void)(address), (void)(size))
#define TELVO_ARENA_UNPOISON(address, size) ((void)(address), (void)(size))
constexpr std::size_t ArenaGap = 0;
#endif

namespace {

// Before each object: where it came from (nullptr for the heap), in as many bytes as keep the object
// aligned as the heap would.
constexpr std::size_t ObjectHeader = alignof(std::max_align_t);
constexpr std::size_t ArenaBlockSize = 256 * 1024;

std::size_t RoundedUp(std::size_t size)
{
    return (size + ObjectHeader - 1) / ObjectHeader * ObjectHeader;
}

thread_local TObjectArena *OpenArena = nullptr;

} // namespace

class TObjectArena
{
public:
    ~TObjectArena()
    {
        for (const auto &[block, size] : FBlocks) {
            TELVO_ARENA_UNPOISON(block, size);
            std::free(block);
        }
    }

    // Counts the block's object in: the arena lives as long as any of its objects or its owner.
    char *Allocate(std::size_t size)
    {
        const std::size_t step = RoundedUp(size) + ArenaGap;
        char *block;
        if (step > ArenaBlockSize / 4) {
            block = NewBlock(step);
        } else {
            if (step > static_cast<std::size_t>(FEnd - FNext)) {
                FNext = NewBlock(ArenaBlockSize);
                FEnd = FNext + ArenaBlockSize;
            }
            block = FNext;
            FNext += step;
        }
        TELVO_ARENA_UNPOISON(block, size);
        FReferences.fetch_add(1, std::memory_order_relaxed);
        return block;
    }
    void Free(char *block, std::size_t size)
    {
        TELVO_ARENA_POISON(block, size);
        Release();
    }
    // The last of the owner and the objects frees the arena.
    void Release()
    {
        if (FReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    char *NewBlock(std::size_t size)
    {
        char *block = static_cast<char *>(std::malloc(size));
        if (!block)
            throw std::bad_alloc();
        TELVO_ARENA_POISON(block, size);
        FBlocks.emplace_back(block, size);
        return block;
    }

    std::atomic<std::size_t> FReferences{1}; // the owner's
    std::vector<std::pair<char *, std::size_t>> FBlocks;
    char *FNext = nullptr;
    char *FEnd = nullptr;
};

namespace {

struct TObjectHeader
{
    TObjectArena *Arena;
    std::size_t Size;
};
static_assert(sizeof(TObjectHeader) <= ObjectHeader);

} // namespace

void *TObject::operator new(std::size_t size)
{
    const std::size_t whole = size + ObjectHeader;
    TObjectArena *arena = OpenArena;
    char *block = arena ? arena->Allocate(whole) : static_cast<char *>(::operator new(whole));
    *reinterpret_cast<TObjectHeader *>(block) = {arena, whole};
    return block + ObjectHeader;
}

void TObject::operator delete(void *object) noexcept
{
    if (!object)
        return;
    char *block = static_cast<char *>(object) - ObjectHeader;
    const TObjectHeader header = *reinterpret_cast<TObjectHeader *>(block);
    if (header.Arena)
        header.Arena->Free(block, header.Size);
    else
        ::operator delete(block);
}

TObjectArenaOwner::~TObjectArenaOwner()
{
    if (FArena)
        FArena->Release();
}

void TObjectArenaOwner::Renew()
{
    TObjectArena *fresh = new TObjectArena;
    if (FArena)
        FArena->Release();
    FArena = fresh;
}

TObjectArenaScope::TObjectArenaScope(TObjectArenaOwner &owner) : FPrevious(OpenArena)
{
    if (!owner.FArena)
        owner.Renew();
    OpenArena = owner.FArena;
}

TObjectArenaScope::~TObjectArenaScope()
{
    OpenArena = FPrevious;
}
