#include "foundation/object_pool.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

#include "foundation/failing_allocator.h"

namespace tarvox {
namespace {

// Each test uses pool types of its own: pools are per type and live for the whole process.
struct Pair : TAutoPoolClass<Pair, 32> {
    void* prefix;
    void* uri;
};

struct Wide : TAutoPoolClass<Wide, 4> {
    std::uint64_t a, b, c;
};

struct Threaded : TAutoPoolClass<Threaded, 16> {
    int value;
};

struct Starved : TAutoPoolClass<Starved, 8> {
    int value;
};

TEST(ObjectPool, SlotsComeInAddressOrderFromOneBlock) {
    // Slots given back earlier in the process are handed out first; take them until the pool
    // has to make a block, whose first slot is then the one just taken.
    const std::uint32_t blocksBefore = Pair::BlockCount();
    std::vector<void*> recycled;
    char* first = nullptr;
    for (std::uint32_t i = 0; i <= blocksBefore * Pair::SlotsPerBlock(); ++i) {
        void* slot = Pair::Allocate();
        ASSERT_NE(slot, nullptr);
        if (Pair::BlockCount() != blocksBefore) {
            first = static_cast<char*>(slot);
            break;
        }
        recycled.push_back(slot);
    }
    ASSERT_NE(first, nullptr) << "every slot of the existing blocks was taken, yet no block was made";
    EXPECT_EQ(Pair::BlockCount(), blocksBefore + 1);

    std::vector<char*> slots{first};
    for (std::uint32_t i = 1; i < Pair::SlotsPerBlock(); ++i) {
        slots.push_back(static_cast<char*>(Pair::Allocate()));
        ASSERT_NE(slots.back(), nullptr);
        EXPECT_EQ(Pair::BlockCount(), blocksBefore + 1);
    }
    for (std::size_t i = 1; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i] - slots[i - 1], static_cast<std::ptrdiff_t>(sizeof(Pair)));
    }
    // Fresh slots are zero.
    for (char* slot : slots) {
        for (std::size_t b = 0; b < sizeof(Pair); ++b) ASSERT_EQ(slot[b], 0);
    }
    void* next = Pair::Allocate();
    EXPECT_EQ(Pair::BlockCount(), blocksBefore + 2);
    Pair::Free(next);
    for (char* slot : slots) Pair::Free(slot);
    for (void* slot : recycled) Pair::Free(slot);
}

TEST(ObjectPool, AFreedSlotIsTheNextOneHandedOut) {
    Wide* first = new Wide{};
    Wide* second = new Wide{};
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    first->a = 7;
    delete first;
    Wide* again = new Wide{};
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->a, 0u);  // value-initialised by the new-expression
    delete again;
    delete second;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % alignof(Wide), 0u);
}

TEST(ObjectPool, AFailedBlockGivesNull) {
    test::FailingAllocator failing;
    EXPECT_EQ(Starved::Allocate(), nullptr);
    EXPECT_EQ(new Starved{}, nullptr);
    EXPECT_EQ(Starved::BlockCount(), 0u);
}

TEST(ObjectPool, ThreadsGetDistinctSlots) {
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::vector<std::vector<Threaded*>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&got, t] {
            for (int i = 0; i < kEach; ++i) {
                Threaded* cell = new Threaded{};
                cell->value = t;
                got[static_cast<std::size_t>(t)].push_back(cell);
                if (i % 3 == 0) {
                    delete got[static_cast<std::size_t>(t)].back();
                    got[static_cast<std::size_t>(t)].pop_back();
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    std::set<Threaded*> distinct;
    for (int t = 0; t < kThreads; ++t) {
        for (Threaded* cell : got[static_cast<std::size_t>(t)]) {
            EXPECT_EQ(cell->value, t);
            distinct.insert(cell);
        }
    }
    std::size_t total = 0;
    for (const auto& list : got) total += list.size();
    EXPECT_EQ(distinct.size(), total);
    for (const auto& list : got) {
        for (Threaded* cell : list) delete cell;
    }
}

}  // namespace
}  // namespace tarvox
