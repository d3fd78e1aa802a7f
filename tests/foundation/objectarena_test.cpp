#include "foundation/objectarena.h"

#include "foundation/sysutils.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

// Under the address sanitizer these tests also catch an arena freed while one of its objects lives,
// and (with the leak sanitizer) one kept after its owner and its last object have gone.

namespace {

class TArenaProbe : public TObject
{
public:
    explicit TArenaProbe(int value) : Value(value), Text(QString::number(value)) {}
    int Value;
    QString Text;
};

// Larger than a block of the arena.
class TLargeArenaProbe : public TObject
{
public:
    TLargeArenaProbe() { Bytes.fill('x'); }
    std::array<char, 300 * 1024> Bytes;
};

class TRefusedArenaProbe : public TObject
{
public:
    TRefusedArenaProbe() { throw std::runtime_error("refused"); }
};

void ExpectProbes(const std::vector<std::unique_ptr<TArenaProbe>> &probes, int first)
{
    for (size_t i = 0; i < probes.size(); ++i) {
        ASSERT_EQ(probes[i]->Value, first + static_cast<int>(i));
        ASSERT_EQ(probes[i]->Text, QString::number(first + static_cast<int>(i)));
    }
}

} // namespace

TEST(ObjectArena, ObjectsMadeInAScopeOutliveTheirOwner)
{
    std::vector<std::unique_ptr<TArenaProbe>> probes;
    std::unique_ptr<TLargeArenaProbe> large;
    {
        TObjectArenaOwner owner;
        const TObjectArenaScope scope(owner);
        // Several blocks' worth, some freed while the arena is open.
        for (int i = 0; i < 20000; ++i)
            probes.push_back(std::make_unique<TArenaProbe>(i));
        large = std::make_unique<TLargeArenaProbe>();
        probes.erase(probes.begin(), probes.begin() + 100);
        EXPECT_THROW(std::make_unique<TRefusedArenaProbe>(), std::runtime_error);
    }
    ExpectProbes(probes, 100);
    EXPECT_EQ(large->Bytes.front(), 'x');
    EXPECT_EQ(large->Bytes.back(), 'x');
    probes.clear();
    large.reset();
}

TEST(ObjectArena, NestedScopesAndAFreshArenaLeaveEarlierObjectsAlone)
{
    std::vector<std::unique_ptr<TArenaProbe>> outer, inner, renewed;
    auto heap = std::make_unique<TArenaProbe>(-1);
    {
        TObjectArenaOwner outerOwner;
        {
            const TObjectArenaScope scope(outerOwner);
            outer.push_back(std::make_unique<TArenaProbe>(0));
            {
                TObjectArenaOwner innerOwner;
                const TObjectArenaScope innerScope(innerOwner);
                inner.push_back(std::make_unique<TArenaProbe>(10));
            }
            // The inner owner has gone; its object lives on, and the outer arena serves again.
            outer.push_back(std::make_unique<TArenaProbe>(1));
        }
        outerOwner.Renew();
        const TObjectArenaScope scope(outerOwner);
        renewed.push_back(std::make_unique<TArenaProbe>(20));
        outer.erase(outer.begin());
    }
    ExpectProbes(outer, 1);
    ExpectProbes(inner, 10);
    ExpectProbes(renewed, 20);
    EXPECT_EQ(heap->Value, -1);
}

TEST(ObjectArena, ObjectsFreedOnAnyThreadWhileTheirArenaIsOpenAreCountedOnce)
{
    std::vector<std::unique_ptr<TArenaProbe>> elsewhere, kept;
    TObjectArenaOwner otherOwner;
    {
        const TObjectArenaScope scope(otherOwner);
        for (int i = 0; i < 10; ++i)
            elsewhere.push_back(std::make_unique<TArenaProbe>(i));
    }
    {
        auto owner = std::make_unique<TObjectArenaOwner>();
        const TObjectArenaScope scope(*owner);
        std::vector<std::unique_ptr<TArenaProbe>> handedOver;
        for (int i = 0; i < 1000; ++i)
            handedOver.push_back(std::make_unique<TArenaProbe>(i));
        for (int i = 0; i < 5; ++i)
            kept.push_back(std::make_unique<TArenaProbe>(100 + i));
        // Freed on another thread while this thread's count of them is not yet settled, then the owner
        // goes: the arena must stay for the objects made here until the scope closes.
        std::thread([&handedOver] { handedOver.clear(); }).join();
        owner.reset();
        // Objects of another arena, freed while this one is open, count against theirs.
        elsewhere.erase(elsewhere.begin(), elsewhere.begin() + 5);
        kept.push_back(std::make_unique<TArenaProbe>(105));
        kept.erase(kept.begin());
    }
    ExpectProbes(kept, 101);
    kept.clear();
    ASSERT_EQ(elsewhere.size(), 5u);
    EXPECT_EQ(elsewhere.front()->Value, 5);
}

TEST(ObjectArena, ContainerStorageFollowsTheObjectsRule)
{
    using TValues = std::vector<int, TObjectAllocator<int>>;
    TValues grown, heap;
    {
        auto owner = std::make_unique<TObjectArenaOwner>();
        const TObjectArenaScope scope(*owner);
        // Grown past a block, so that it moves between blocks and to one of its own.
        for (int i = 0; i < 100000; ++i)
            grown.push_back(i);
        owner.reset();
    }
    // Its storage outlives the scope and the owner; growing it again takes heap storage.
    for (int i = 100000; i < 200000; ++i)
        grown.push_back(i);
    heap.assign({-1, -2});
    grown.swap(heap);
    ASSERT_EQ(heap.size(), 200000u);
    for (int i = 0; i < 200000; ++i)
        ASSERT_EQ(heap[static_cast<size_t>(i)], i);
    EXPECT_EQ(grown, (TValues{-1, -2}));
}
