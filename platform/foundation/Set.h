#pragma once
// NSSet and NSMutableSet: unordered collections of distinct objects (by isEqual).
#include "objc/objc.h"

#include <vector>

namespace ns {

using objc::Id;
using objc::Ref;

class Set : public objc::Object {
public:
    size_t count() const noexcept { return items_.size(); }
    bool containsObject(const Id& o) const;
    // Every member, in no defined order (here: insertion order).
    std::vector<Id> allObjects() const { return items_; }

protected:
    std::vector<Id> items_;
};

class MutableSet : public Set {
public:
    // addObject:; none raises NSInvalidArgumentException, as on the platform.
    void add(Id o);
    void remove(const Id& o);
};

Ref<MutableSet> mutableSet();

} // namespace ns
