#pragma once
// Storage for objects of one size that are made by the thousand and go together, such as the
// buttons of a sheet that lists every folder: blocks carved one after another from slabs of
// 64 KiB, so objects made in turn lie side by side and a walk over them reads memory in order,
// and freeing them is a push onto their slab's list, not malloc's work. A slab whose blocks are
// all free goes back to the system, except one kept for the next burst.
//
// Under AddressSanitizer the blocks not handed out (freed, or never carved yet) are poisoned, as
// LLVM's BumpPtrAllocator poisons its slabs' free space: reading one is reported as reading
// freed heap memory would be.
//
// Thread-safe: a spin lock guards a few loads and stores. A pool for objects of the runtime
// lives until the process ends (they may go in static destructors after main returns).
#include <atomic>
#include <cstddef>
#include <new>

// Whether AddressSanitizer checks this build (GCC says so by a macro, Clang by a feature): the
// one test of it, for the pool and its users.
#if defined(__SANITIZE_ADDRESS__)
#define NS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NS_ADDRESS_SANITIZER 1
#endif
#endif

namespace ns {

class SlabPool {
public:
    static constexpr size_t defaultSlabSize = 64 * 1024;

    // Blocks of blockSize bytes (rounded up to 16, at most a quarter of a default slab), from
    // slabs of slabSize bytes (a power of two), which must hold at least one block.
    explicit SlabPool(size_t blockSize, size_t slabSize = defaultSlabSize);
    // Gives back the spare and every empty slab; a slab with a block still out is left alone.
    ~SlabPool();
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    size_t blockSize() const noexcept { return blockSize_; }
    size_t slabSize() const noexcept { return slabSize_; }
    // The smallest slab size that holds one block of blockSize bytes.
    static size_t slabSizeForOneBlock(size_t blockSize) noexcept;

    // A block of blockSize bytes, aligned to 16; throws std::bad_alloc when the system has none.
    void* allocate();
    // Gives back a block that allocate() returned.
    void deallocate(void* block) noexcept;

    // Slabs held (for tests).
    size_t slabCount() const noexcept;

private:
    struct Slab;
    // The slab's own fields, before its first block.
    static const size_t headerSize;
    struct FreeBlock {
        FreeBlock* next;
    };
    class Lock;

    Slab* newSlab();
    void unlinkPartial(Slab* slab) noexcept;
    void pushPartial(Slab* slab) noexcept;

    size_t blockSize_;
    size_t slabSize_;
    size_t blocksPerSlab_;
    Slab* partial_ = nullptr; // slabs with a free or uncarved block
    Slab* spare_ = nullptr;   // one empty slab, kept
    size_t slabs_ = 0;
    mutable std::atomic_flag locked_;
};

// The storage of a class whose objects come by the thousand, for its operator new and delete:
// one pool of the class's own size, which lives until the process ends (objects may go in
// static destructors after main returns). A subclass of another size uses the heap. Instantiate
// it in one source file only, so that a process holds one pool per class.
//
// Under AddressSanitizer the objects take the same path, from slabs of one block each: a slab
// is one allocation to LeakSanitizer, which then judges each object by itself and reports one
// that is never freed (in a slab of many, a live neighbour would keep it reachable).
template <class T>
struct PooledStorage {
    static void* allocate(size_t size) { return size == sizeof(T) ? pool().allocate() : ::operator new(size); }
    static void deallocate(void* block, size_t size) noexcept {
        if (size == sizeof(T)) pool().deallocate(block);
        else ::operator delete(block); // unsized: not every compiler declares the sized form by default
    }

private:
    static SlabPool& pool() {
#if defined(NS_ADDRESS_SANITIZER)
        static SlabPool* pool = new SlabPool(sizeof(T), SlabPool::slabSizeForOneBlock(sizeof(T)));
#else
        static SlabPool* pool = new SlabPool(sizeof(T));
#endif
        return *pool;
    }
};

} // namespace ns
