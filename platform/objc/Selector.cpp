/*
 * Interns selector names, so that equal names share one Selector whose address can stand for the
 * name.
 */
#include "Selector.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace objc {

namespace {
struct SelectorTable {
    std::shared_mutex lock;
    std::deque<Selector> storage; // stable addresses
    std::unordered_map<std::string_view, Sel> byName;
};
SelectorTable& table() {
    static SelectorTable* t = new SelectorTable; // never destroyed: selectors outlive static destructors
    return *t;
}
} // namespace

Sel sel(std::string_view name) {
    SelectorTable& t = table();
    {
        std::shared_lock read(t.lock);
        auto it = t.byName.find(name);
        if (it != t.byName.end()) return it->second;
    }
    std::unique_lock write(t.lock);
    // Looked up again because another thread may have added the name between the two locks.
    auto it = t.byName.find(name);
    if (it != t.byName.end()) return it->second;
    t.storage.push_back(Selector{std::string(name), static_cast<uint32_t>(t.storage.size())});
    Sel s = &t.storage.back();
    // The key views the stored name, which stays put because a deque's push_back does not move
    // elements.
    t.byName.emplace(std::string_view(s->name), s);
    return s;
}

} // namespace objc
