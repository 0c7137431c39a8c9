#include "Class.h"

#include "RuntimeLock.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace objc {

// One null entry under mask 0 makes every probe miss at once. It is shared by classes, so it must
// never be retired.
Class::Cache* Class::emptyCache() {
    static Cache empty{0, 0, {{nullptr, nullptr}}};
    return &empty;
}

Class::Class(std::string name, Class* super, bool isMeta)
    : name_(std::move(name)), super_(super), isMeta_(isMeta), cache_(emptyCache()) {}

const Ivar* Class::instanceVariable(std::string_view name) const {
    std::lock_guard guard(runtimeLock());
    for (const Class* c = this; c; c = c->super_)
        for (const Ivar& iv : c->ivars_)
            if (iv.name == name) return &iv;
    return nullptr;
}

Id Class::createInstance() {
    Factory f = nullptr;
    for (Class* c = this; c && !f; c = c->super_) f = c->factory_;
    if (!f) return nullptr;
    Object* o = f();
    o->setIsa(this);
    return Id::adopt(o);
}

const Method* Class::findUncached(Sel s) const {
    for (const Class* c = this; c; c = c->super_) {
        auto it = c->methods_.find(s);
        if (it != c->methods_.end()) return it->second.get();
    }
    return nullptr;
}

const Method* Class::slowLookup(Sel s) const {
    std::lock_guard guard(runtimeLock());
    const Method* m = findUncached(s);
    if (!m) return nullptr;
    // Copy-on-write: readers may be walking the old cache right now, so it is retired, never freed.
    const Cache* old = cache_.load(std::memory_order_relaxed);
    uint32_t capacity = old->mask + 1;
    // Counting the new entry, the table stays at most half full, so a probe always meets a null
    // entry. The fifth method makes 10 > 8 and doubles 8 to 16.
    uint32_t count = old->count + 1;
    while (count * 2 > capacity) capacity *= 2;
    if (capacity < 8) capacity = 8;
    size_t bytes = sizeof(Cache) + sizeof(CacheEntry) * (capacity - 1);
    auto* fresh = static_cast<Cache*>(::operator new(bytes));
    std::memset(static_cast<void*>(fresh), 0, bytes);
    fresh->mask = capacity - 1;
    fresh->count = 0;
    auto insert = [fresh](Sel key, const Method* value) {
        uint32_t i = key->index & fresh->mask;
        while (fresh->entries[i].sel) i = (i + 1) & fresh->mask;
        fresh->entries[i] = {key, value};
        ++fresh->count;
    };
    for (uint32_t i = 0; i <= old->mask; ++i)
        if (old->entries[i].sel) insert(old->entries[i].sel, old->entries[i].method);
    insert(s, m);
    // Published only once filled; the release order lets a reader that acquires the pointer see
    // complete entries.
    cache_.store(fresh, std::memory_order_release);
    if (old != emptyCache()) retireCache(old);
    return m;
}

void Class::flushCache() const {
    const Cache* old = cache_.exchange(emptyCache(), std::memory_order_acq_rel);
    if (old != emptyCache()) retireCache(old);
    // Subclasses may have cached methods inherited from here, so their tables must go too.
    for (const Class* sub : subclasses_) sub->flushCache();
}

void Class::markSendsDealloc() {
    sendsDealloc_.store(true, std::memory_order_release);
    for (Class* sub : subclasses_) sub->markSendsDealloc();
}

} // namespace objc
