#pragma once
// A class of the runtime. A Class is itself an object: its isa is its class-level side (the
// meta class), so class-level messages are sent to the Class and dispatched on the meta class.
#include "Method.h"
#include "Object.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace objc {

class Class final : public Object {
public:
    using Factory = Object* (*)();

    const std::string& name() const noexcept { return name_; }
    Class* superclass() const noexcept { return super_; }
    Class* metaClass() const noexcept { return isa(); }
    bool isMetaClass() const noexcept { return isMeta_; }
    std::string description() const override { return name_; }

    // Finds the implementation that a message to an instance of this class runs, own or inherited.
    // Lock-free on a cache hit; none when the class does not answer the selector.
    const Method* lookup(Sel s) const noexcept {
        const Cache* c = cache_.load(std::memory_order_acquire);
        uint32_t i = s->index & c->mask;
        for (;;) {
            const CacheEntry& e = c->entries[i];
            if (e.sel == s) return e.method;
            if (!e.sel) break;
            i = (i + 1) & c->mask;
        }
        return slowLookup(s);
    }

    bool isSubclassOf(const Class* other) const noexcept {
        for (const Class* c = this; c; c = c->super_)
            if (c == other) return true;
        return false;
    }

    const Ivar* instanceVariable(std::string_view name) const;

    // Instances whose class is exactly this one and that are alive now (a subclass's instances
    // count under the subclass). For a meta class: its classes.
    int64_t liveInstanceCount() const noexcept { return liveInstances_.load(std::memory_order_relaxed); }

    // Creates an instance through the nearest factory in the hierarchy, its isa set to this class.
    // None when no class in the hierarchy can be instantiated.
    Id createInstance();

private:
    friend class Runtime;
    friend class Object;
    struct CacheEntry {
        Sel sel;
        const Method* method;
    };
    struct Cache {
        uint32_t mask;
        uint32_t count;
        CacheEntry entries[1]; // mask + 1 entries
    };
    static Cache* emptyCache();

    Class(std::string name, Class* super, bool isMeta);
    const Method* slowLookup(Sel s) const;
    const Method* findUncached(Sel s) const; // caller holds the runtime lock
    void flushCache() const;                 // this class and every subclass; runtime lock held
    void markSendsDealloc();                 // this class and every subclass; runtime lock held

    std::string name_;
    Class* super_;
    bool isMeta_;
    Factory factory_ = nullptr;
    std::unordered_map<Sel, std::unique_ptr<Method>> methods_;
    std::vector<Ivar> ivars_;
    std::vector<Class*> subclasses_;
    mutable std::atomic<Cache*> cache_;
    std::atomic<int64_t> liveInstances_{0};
    // This class or a superclass has a `dealloc` of its own (not the root's): the last release
    // sends it.
    std::atomic<bool> sendsDealloc_{false};
};

} // namespace objc
