// ns::SlabPool: blocks side by side, slabs given back once empty, safe across threads.
#include "SlabPool.h"

#include "String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

using ns::SlabPool;

TEST(SlabPool, BlocksMadeInTurnLieSideBySideAndAreDistinct) {
    // 40 is rounded up to the next multiple of 16, so the stride checked below is 48.
    SlabPool pool(40);
    EXPECT_EQ(pool.blockSize(), 48u);
    std::vector<void*> blocks;
    // 3000 blocks of 48 bytes take 144,000 bytes, more than two slabs of 65,536 can hold.
    for (int i = 0; i < 3000; ++i) blocks.push_back(pool.allocate()); // more than one slab
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    size_t adjacent = 0;
    for (size_t i = 1; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 16, 0u);
        adjacent += static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]) == 48;
    }
    // Of the 2999 neighbouring pairs, one is broken at each change of slab, so n slabs break n - 1
    // pairs; the bound leaves room for one more.
    EXPECT_GE(adjacent, blocks.size() - 1 - pool.slabCount()) << "only a new slab breaks the run";
    for (void* b : blocks) pool.deallocate(b);
    EXPECT_EQ(pool.slabCount(), 1u) << "empty slabs go back, but for one spare";
}

TEST(SlabPool, FreedBlocksAreUsedAgainBeforeNewSlabs) {
    SlabPool pool(64);
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(pool.allocate());
    void* freed = blocks[50];
    pool.deallocate(freed);
    // The block freed last comes back, so `blocks` still names exactly 100 live blocks and the
    // loop below frees each once.
    EXPECT_EQ(pool.allocate(), freed);
    EXPECT_EQ(pool.slabCount(), 1u);
    for (void* b : blocks) pool.deallocate(b);
}

TEST(SlabPool, RefusesBlocksTooLargeForItsSlabs) {
    EXPECT_THROW(SlabPool(SlabPool::defaultSlabSize), std::bad_alloc);
    EXPECT_THROW(SlabPool(64, 64), std::bad_alloc) << "a slab that holds no block";
    EXPECT_THROW(SlabPool(64, 3000), std::bad_alloc) << "not a power of two";
    EXPECT_NO_THROW(SlabPool(1)) << "a tiny block still holds the free list's link";
}

// Made on some threads and freed on others, as actions built off the main thread may be.
TEST(SlabPool, ThreadsShareAPool) {
    SlabPool pool(32);
    constexpr int threads = 4, perThread = 20000;
    // Sized before the threads start: each maker then appends only to its own made[t], which needs
    // no lock.
    std::vector<std::vector<void*>> made(threads);
    std::vector<std::thread> makers;
    for (int t = 0; t < threads; ++t)
        makers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // The numbers written are distinct across the threads, so a block handed out twice
                // would lose its first number and fail the check after the join.
                auto* p = static_cast<int*>(pool.allocate());
                *p = t * perThread + i;
                made[t].push_back(p);
            }
        });
    for (auto& m : makers) m.join();
    std::set<void*> all;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < perThread; ++i) {
            EXPECT_EQ(*static_cast<int*>(made[t][i]), t * perThread + i);
            all.insert(made[t][i]);
        }
    EXPECT_EQ(all.size(), size_t{threads} * perThread);
    std::vector<std::thread> freers;
    for (int t = 0; t < threads; ++t)
        freers.emplace_back([&, t] {
            // Each thread frees its neighbour's blocks: thread 0 those of thread 1, and thread 3
            // those of thread 0.
            for (void* p : made[(t + 1) % threads]) pool.deallocate(p);
        });
    for (auto& f : freers) f.join();
    EXPECT_EQ(pool.slabCount(), 1u);
}

// The slabs pooled classes take under AddressSanitizer: each block is a slab of its own, and the
// pool's path is the same.
TEST(SlabPool, SlabsOfOneBlockEach) {
    const size_t slabSize = SlabPool::slabSizeForOneBlock(40);
    SlabPool pool(40, slabSize);
    EXPECT_EQ(slabSize & (slabSize - 1), 0u);
    std::vector<void*> blocks;
    for (int i = 0; i < 50; ++i) blocks.push_back(pool.allocate());
    std::set<uintptr_t> slabs;
    for (void* b : blocks) slabs.insert(reinterpret_cast<uintptr_t>(b) & ~(uintptr_t{slabSize} - 1));
    EXPECT_EQ(slabs.size(), blocks.size());
    EXPECT_EQ(pool.slabCount(), blocks.size());
    void* freed = blocks.back();
    blocks.pop_back();
    pool.deallocate(freed);
    EXPECT_EQ(pool.allocate(), freed) << "the spare slab is used first";
    blocks.push_back(freed);
    for (void* b : blocks) pool.deallocate(b);
    EXPECT_EQ(pool.slabCount(), 1u);
}

} // namespace

#if defined(NS_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

namespace {

TEST(SlabPool, BlocksNotHandedOutAreUnreadableUnderAddressSanitizer) {
    SlabPool pool(48);
    char* a = static_cast<char*>(pool.allocate());
    char* b = static_cast<char*>(pool.allocate());
    EXPECT_FALSE(__asan_region_is_poisoned(a, 48));
    EXPECT_TRUE(__asan_address_is_poisoned(b + 48)) << "the slab's blocks not carved yet";
    pool.deallocate(a);
    EXPECT_TRUE(__asan_address_is_poisoned(a)) << "a freed block";
    EXPECT_EQ(pool.allocate(), a);
    EXPECT_FALSE(__asan_region_is_poisoned(a, 48)) << "handed out again";
    pool.deallocate(a);
    pool.deallocate(b);
}

// Strings (and alert actions) come from their pools under the sanitizer too, yet a string
// nobody holds any more is reported as the heap's own leak would be.
TEST(PooledStorage, LeakSanitizerReportsALeakedString) {
    ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "no leak before";
    uintptr_t hidden = 0; // the leaked string's address, hidden from LeakSanitizer's scan
    std::thread([&] {
        objc::Ref<ns::String> s = ns::str(std::string(40, 'x'));
        s->retain(); // one reference too many, as a cycle or a missed release leaves
        hidden = ~reinterpret_cast<uintptr_t>(s.get());
    }).join();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 1) << "the leaked string is reported";
    reinterpret_cast<const ns::String*>(~hidden)->release();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "and no more once it is freed";
}

} // namespace
#endif
