#pragma once
// Walks over long lists of objects: the objects lie wherever they were made (those of a sorted
// list anywhere), each on a page of its own, and a walk that waits on each in turn spends most
// of its time there. At every batch-th step the walk asks for the next batch of objects a little
// ahead, all at once, so that their loads and page walks overlap.
#include <cstddef>

namespace ns {

inline constexpr size_t prefetchAhead = 32;
inline constexpr size_t prefetchBatch = 16;

// At step i of a walk over `count` elements, asks for address(k) of the batch ahead; forWrite
// when the walk writes to them (a retain or release does).
template <bool forWrite = false, class Address>
inline void prefetchBatchAhead(size_t i, size_t count, Address address) {
    if (i % prefetchBatch != 0) return;
    for (size_t k = i + prefetchAhead; k < i + prefetchAhead + prefetchBatch && k < count; ++k) {
        const void* p = address(k);
        __builtin_prefetch(p, forWrite ? 1 : 0);
        // A prefetch has no effect the compiler sees, so it would take a function made only of
        // them for one without effects and drop the call before inlining it: this marks one.
        asm volatile("" : : "r"(p));
    }
}

} // namespace ns
