#pragma once
// Walks libplist's containers by iterator. libplist 2.2 finds an array's n-th item by walking its
// list from the first, so indexing in a loop would be quadratic in the array's size.
#include <plist/plist.h>

#include <cstdlib>

namespace ns::libplist {

// Calls visit(item) for each item of an array node, in order, while visit returns true.
template <class Visit>
void forEachItem(plist_t array, Visit visit) {
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    for (plist_t item = nullptr;;) {
        plist_array_next_item(array, it, &item);
        if (!item || !visit(item)) break;
    }
    std::free(it);
}

// Calls visit(key, value) for each entry of a dictionary node, in order, while visit returns true.
// The key is null where libplist gives none; it lives only for the call.
template <class Visit>
void forEachEntry(plist_t dictionary, Visit visit) {
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, it, &key, &value);
        const bool more = value && visit(static_cast<const char*>(key), value);
        std::free(key);
        if (!more) break;
    }
    std::free(it);
}

} // namespace ns::libplist
