#pragma once
// NSSet and NSMutableSet: unordered collections of distinct objects, distinct as the platform's
// sets tell them apart: by -hash first, then -isEqual: among the members of equal hash. Look-up,
// insertion and removal take constant time on average. A member must not change its hash or
// equality while it is in a set (as on the platform).
#include "objc/objc.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace ns {

using objc::Id;
using objc::Ref;

class Set : public objc::Object {
public:
    static void registerClass();
    size_t count() const noexcept { return members_.size(); }
    bool containsObject(const Id& o) const;
    // Every member, in no defined order (here: the order they were added in).
    std::vector<Id> allObjects() const;

protected:
    // Members in the order added, with a hole (none) where one was removed; the index holds the
    // positions of the members, hashed and compared through the members themselves.
    struct ByMember {
        using is_transparent = void;
        const std::vector<Id>* slots;
        size_t hashOf(const objc::Object* o) const { return o->hash(); }
        size_t operator()(size_t slot) const { return hashOf((*slots)[slot].get()); }
        size_t operator()(const objc::Object* o) const { return hashOf(o); }
        bool operator()(size_t a, size_t b) const { return a == b || (*slots)[a]->isEqual((*slots)[b].get()); }
        bool operator()(const objc::Object* o, size_t slot) const { return (*slots)[slot]->isEqual(o); }
        bool operator()(size_t slot, const objc::Object* o) const { return (*slots)[slot]->isEqual(o); }
    };

    std::vector<Id> slots_;
    std::unordered_set<size_t, ByMember, ByMember> members_{0, ByMember{&slots_}, ByMember{&slots_}};
};

class MutableSet : public Set {
public:
    static void registerClass();
    // addObject:; none raises NSInvalidArgumentException, as on the platform.
    void add(Id o);
    void remove(const Id& o);

private:
    void compact();
};

Ref<MutableSet> mutableSet();

} // namespace ns
