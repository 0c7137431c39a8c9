#pragma once
// Foundation's own record of the collation keys sorts made of strings' texts (see
// Collation::keptSortKeys); nothing outside Foundation uses it. A string's text never changes,
// so a key once made stays right for as long as the string lives: sorting the same strings again
// compares kept keys. Each string leads to its keys, newest first; keys of collators replaced
// since stay behind the newest until the string goes, so a reader never holds a freed key.
//
// Keys come from slab pools by size, up to the size of most names' keys: the keys a first sort
// makes for a long list then lie side by side in the list's order, and every later sort of it
// reads them in order instead of wherever malloc found room. Larger keys use the heap.
//
// Thread-safe: strings are shared between threads, and two may sort the same string at once.
#include "String.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ns {

class CollationKey {
public:
    uint64_t collator() const noexcept { return collator_; }
    std::string_view bytes() const noexcept { return {reinterpret_cast<const char*>(this + 1), size_}; }

private:
    friend class CollationKeys;
    CollationKey(uint64_t collator, const CollationKey* older, size_t size) : collator_(collator), older_(older), size_(size) {}
    uint64_t collator_;
    const CollationKey* older_;
    size_t size_;
};

class CollationKeys {
public:
    // The newest key kept for the string; none when no sort made one.
    static const CollationKey* newest(const String& s) noexcept { return s.collationKeys_.load(std::memory_order_acquire); }
    // Keeps the key `bytes` that `collator` made of the string's text, over `seen` (what newest()
    // answered), unless another thread kept a key of the same collator first; answers the key kept.
    static const CollationKey* keep(const String& s, uint64_t collator, const CollationKey* seen, std::string_view bytes);
    // Frees the string's keys; its destructor's duty.
    static void drop(const String& s) noexcept;
};

} // namespace ns
