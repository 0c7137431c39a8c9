/*
 * Stores each string's sort keys as a linked list, newest first, that threads extend without a
 * lock. A key is one block, a header followed by its bytes, from a pool for its size or from the
 * heap. The same size calculation picks the place on allocating and on freeing, so the two must
 * stay in step.
 */
#include "CollationKeys.h"

#include "SlabPool.h"

#include <cstring>
#include <mutex>
#include <new>

namespace ns {

namespace {
constexpr size_t keyClassStep = 16;
constexpr size_t keyClasses = 8; // blocks of 16 to 128 bytes

// Rounds up to a step: 44 bytes give class 2, blocks of 48. 129 bytes give class 8, which is past
// the last pool and means the heap.
size_t keyClassOf(size_t bytes) { return (bytes + keyClassStep - 1) / keyClassStep - 1; }

SlabPool& keyPool(size_t keyClass) {
    static SlabPool* pools[keyClasses] = {}; // keys may go after main returns, with their strings
    static std::once_flag made;
    std::call_once(made, [] {
        for (size_t c = 0; c < keyClasses; ++c) pools[c] = new SlabPool((c + 1) * keyClassStep);
    });
    return *pools[keyClass];
}

size_t sizeOf(size_t bytes) { return sizeof(CollationKey) + bytes; }
} // namespace

const CollationKey* CollationKeys::keep(const String& s, uint64_t collator, const CollationKey* seen, std::string_view bytes) {
    static_assert(alignof(CollationKey) <= 16);
    const size_t keyClass = keyClassOf(sizeOf(bytes.size()));
    void* block = keyClass < keyClasses ? keyPool(keyClass).allocate() : ::operator new(sizeOf(bytes.size()));
    auto* key = new (block) CollationKey(collator, seen, bytes.size());
    std::memcpy(key + 1, bytes.data(), bytes.size());

    const CollationKey* head = seen;
    // A failed exchange loads the present head into `head`, so the new key is linked to it before
    // the next try.
    while (!s.collationKeys_.compare_exchange_weak(head, key, std::memory_order_acq_rel, std::memory_order_acquire)) {
        if (head && head->collator_ == collator) { // another thread made the same key first
            key->~CollationKey();
            if (keyClass < keyClasses) keyPool(keyClass).deallocate(key);
            else ::operator delete(key);
            return head;
        }
        key->older_ = head;
    }
    return key;
}

void CollationKeys::drop(const String& s) noexcept {
    for (const CollationKey* k = s.collationKeys_.load(std::memory_order_acquire); k;) {
        // Read before the block is freed.
        const CollationKey* older = k->older_;
        const size_t keyClass = keyClassOf(sizeOf(k->size_));
        k->~CollationKey();
        if (keyClass < keyClasses) keyPool(keyClass).deallocate(const_cast<CollationKey*>(k));
        else ::operator delete(const_cast<CollationKey*>(k));
        k = older;
    }
}

} // namespace ns
