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

// The arena open on this thread, and how many of its objects this thread has made less those it has
// freed since the arena opened here: counted without a locked instruction (a calculation makes and frees
// a hundred thousand objects) and settled into the arena's shared count when the scope closes.
struct TOpenArena
{
    TObjectArena *Arena = nullptr;
    std::ptrdiff_t Count = 0;
};
thread_local TOpenArena OpenArena;

// What an open scope adds to its arena's shared count, so that objects freed on other threads while it
// is open never bring the count to zero before the scope has settled its own.
constexpr std::size_t ScopeHold = std::size_t(1) << 40;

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

    // The arena lives as long as any of its objects or its owner: the caller counts the object in.
    char *Allocate(std::size_t size)
    {
        const std::size_t step = RoundedUp(size) + ArenaGap;
        if (step > ArenaBlockSize / 4 || step > static_cast<std::size_t>(FEnd - FNext))
            return AllocateInNewBlock(size, step);
        char *block = FNext;
        FNext += step;
        TELVO_ARENA_UNPOISON(block, size);
        return block;
    }
    // Freed on a thread where the arena is not open: counted out at once.
    void Free(char *block, std::size_t size)
    {
        FreeUncounted(block, size);
        Release();
    }
    static void FreeUncounted(char *block, std::size_t size) { TELVO_ARENA_POISON(block, size); }
    // The last of the owner and the objects frees the arena.
    void Release() { Settle(-1); }
    // Adds to the count of the owner, open scopes and objects; the arena goes when it comes to zero.
    void Settle(std::ptrdiff_t change)
    {
        const std::size_t added = static_cast<std::size_t>(change);
        if (FReferences.fetch_add(added, std::memory_order_acq_rel) + added == 0)
            delete this;
    }

private:
    // Apart from the usual case, so that taking the next bytes of a block stays a few instructions.
    [[gnu::noinline]] char *AllocateInNewBlock(std::size_t size, std::size_t step)
    {
        char *block;
        if (step > ArenaBlockSize / 4) {
            block = NewBlock(step);
        } else {
            FNext = NewBlock(ArenaBlockSize);
            FEnd = FNext + ArenaBlockSize;
            block = FNext;
            FNext += step;
        }
        TELVO_ARENA_UNPOISON(block, size);
        return block;
    }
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
    TObjectArena *arena = OpenArena.Arena;
    char *block;
    if (arena) {
        block = arena->Allocate(whole);
        ++OpenArena.Count;
    } else {
        block = static_cast<char *>(::operator new(whole));
    }
    *reinterpret_cast<TObjectHeader *>(block) = {arena, whole};
    return block + ObjectHeader;
}

void TObject::operator delete(void *object) noexcept
{
    if (!object)
        return;
    char *block = static_cast<char *>(object) - ObjectHeader;
    const TObjectHeader header = *reinterpret_cast<TObjectHeader *>(block);
    if (!header.Arena) {
        ::operator delete(block);
    } else if (header.Arena == OpenArena.Arena) {
        TObjectArena::FreeUncounted(block, header.Size);
        --OpenArena.Count;
    } else {
        header.Arena->Free(block, header.Size);
    }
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

TObjectArenaScope::TObjectArenaScope(TObjectArenaOwner &owner) : FPrevious(OpenArena.Arena)
{
    if (!owner.FArena)
        owner.Renew();
    // The arena open before keeps its own scope's hold while this one is open.
    if (FPrevious)
        FPrevious->Settle(OpenArena.Count);
    owner.FArena->Settle(static_cast<std::ptrdiff_t>(ScopeHold));
    OpenArena = {owner.FArena, 0};
}

TObjectArenaScope::~TObjectArenaScope()
{
    const TOpenArena closing = OpenArena;
    OpenArena = {FPrevious, 0};
    closing.Arena->Settle(closing.Count - static_cast<std::ptrdiff_t>(ScopeHold));
}

bool ObjectArenaOpen()
{
    return OpenArena.Arena != nullptr;
}
