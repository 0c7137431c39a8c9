/*
 * Hands out equal-sized blocks from slabs aligned to their own size, each starting with its own
 * bookkeeping. Allocation serves the first slab in the list of those with room, and refills an
 * empty list from the spare or the system. Freeing masks the block's address to find its slab,
 * then puts the block on that slab's free list or retires a slab that became empty. One spin lock
 * guards the lists and counters.
 */
#include "SlabPool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <utility>

namespace ns {

struct SlabPool::Slab {
    Slab* prev = nullptr;
    Slab* next = nullptr;
    FreeBlock* free = nullptr; // blocks given back
    size_t used = 0;           // blocks handed out
    size_t carved = 0;         // blocks ever handed out from the slab's start
    bool partial = false;      // in the partial list
};

#if defined(NS_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SLAB_POISON(p, n) ((void)(p), (void)(n))
#define SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
constexpr size_t blockAlignment = 16;
} // namespace

// Rounded up to 16, so the first block after the header is aligned and the later ones stay so.
const size_t SlabPool::headerSize = (sizeof(Slab) + blockAlignment - 1) / blockAlignment * blockAlignment;

class SlabPool::Lock {
public:
    explicit Lock(const SlabPool& pool) : flag_(pool.locked_) {
        // While the flag is taken, waiters read it and yield, which spares the cache line the
        // repeated writes of test_and_set.
        while (flag_.test_and_set(std::memory_order_acquire))
            while (flag_.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
    ~Lock() { flag_.clear(std::memory_order_release); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    std::atomic_flag& flag_;
};

namespace {
size_t roundedBlockSize(size_t blockSize) {
    blockSize = std::max(blockSize, sizeof(void*)); // a free block holds the free list's link
    return (blockSize + blockAlignment - 1) / blockAlignment * blockAlignment;
}
} // namespace

SlabPool::SlabPool(size_t blockSize, size_t slabSize) : blockSize_(roundedBlockSize(blockSize)), slabSize_(slabSize) {
    if (blockSize_ > defaultSlabSize / 4) throw std::bad_alloc();
    // The mask in deallocate needs a power of two. Zero passes that test but fails the size check
    // after it.
    if (slabSize_ & (slabSize_ - 1) || slabSize_ < headerSize + blockSize_) throw std::bad_alloc();
    blocksPerSlab_ = (slabSize_ - headerSize) / blockSize_;
}

size_t SlabPool::slabSizeForOneBlock(size_t blockSize) noexcept {
    // For 40 bytes the block rounds to 48; with a 48-byte header that makes 96, and the slab size
    // is 128.
    return std::bit_ceil(headerSize + roundedBlockSize(blockSize));
}

SlabPool::~SlabPool() {
    SLAB_UNPOISON(spare_, spare_ ? slabSize_ : 0);
    if (spare_) std::free(spare_);
    for (Slab* slab = partial_; slab;) {
        Slab* next = slab->next;
        if (slab->used == 0) {
            SLAB_UNPOISON(slab, slabSize_);
            std::free(slab);
        }
        slab = next;
    }
}

SlabPool::Slab* SlabPool::newSlab() {
    void* memory = std::aligned_alloc(slabSize_, slabSize_);
    if (!memory) throw std::bad_alloc();
    ++slabs_;
    Slab* slab = new (memory) Slab();
    SLAB_POISON(reinterpret_cast<char*>(slab) + headerSize, slabSize_ - headerSize); // nothing carved yet
    return slab;
}

void SlabPool::pushPartial(Slab* slab) noexcept {
    slab->partial = true;
    slab->prev = nullptr;
    slab->next = partial_;
    if (partial_) partial_->prev = slab;
    partial_ = slab;
}

void SlabPool::unlinkPartial(Slab* slab) noexcept {
    if (slab->prev) slab->prev->next = slab->next;
    else partial_ = slab->next;
    if (slab->next) slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
    slab->partial = false;
}

void* SlabPool::allocate() {
    Lock lock(*this);
    if (!partial_) {
        Slab* slab = std::exchange(spare_, nullptr);
        // If newSlab throws, the list is still empty and the lock's destructor clears the flag.
        pushPartial(slab ? slab : newSlab());
    }
    Slab* slab = partial_;
    void* block;
    if (slab->free) {
        block = slab->free;
        // The link lies inside the poisoned block, so unpoisoning comes before reading it.
        SLAB_UNPOISON(block, blockSize_);
        slab->free = slab->free->next;
    } else {
        block = reinterpret_cast<char*>(slab) + headerSize + slab->carved++ * blockSize_;
        SLAB_UNPOISON(block, blockSize_);
    }
    // A full slab leaves the list, so the head has room whenever the list is not empty.
    if (++slab->used == blocksPerSlab_) unlinkPartial(slab);
    return block;
}

void SlabPool::deallocate(void* block) noexcept {
    if (!block) return;
    // With 64 KiB slabs this clears the low 16 bits: a block at 0x12345670 belongs to the slab at
    // 0x12340000.
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{slabSize_} - 1));
    Lock lock(*this);
    if (--slab->used == 0) {
        // A slab of one block was full until now and so is in no list.
        if (slab->partial) unlinkPartial(slab);
        if (!spare_) {
            // Kept empty and carved anew, so the next burst's blocks lie in order again.
            slab->free = nullptr;
            slab->carved = 0;
            SLAB_POISON(reinterpret_cast<char*>(slab) + headerSize, slabSize_ - headerSize);
            spare_ = slab;
            return;
        }
        SLAB_UNPOISON(slab, slabSize_);
        slab->~Slab();
        std::free(slab);
        --slabs_;
        return;
    }
    // A freed block stays unreadable under AddressSanitizer until it is handed out again, so a
    // use after free is caught here as with malloc's blocks.
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = slab->free;
    slab->free = freed;
    SLAB_POISON(block, blockSize_);
    // A slab that was full has room again and goes to the front of the list.
    if (!slab->partial) pushPartial(slab);
}

size_t SlabPool::slabCount() const noexcept {
    // The count includes full slabs and the spare, though neither is in the partial list.
    Lock lock(*this);
    return slabs_;
}

} // namespace ns
