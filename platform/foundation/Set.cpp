/*
 * Keeps a set as a vector of members in the order they were added, plus a hash index that holds
 * positions in that vector instead of objects. The index hashes and compares through the slots, so
 * a slot must be filled before its position is inserted. Adding appends a slot, removing leaves a
 * hole, and compaction closes the holes and rebuilds the index.
 */
#include "Set.h"

#include "Array.h"

namespace ns {

bool Set::containsObject(const Id& o) const { return o && members_.find(o.get()) != members_.end(); }

std::vector<Id> Set::allObjects() const {
    std::vector<Id> out;
    out.reserve(members_.size());
    for (const Id& member : slots_)
        if (member) out.push_back(member);
    return out;
}

void MutableSet::add(Id o) {
    if (!o)
        objc::Exception::raise(objc::NSInvalidArgumentException,
                               "*** -[" + (isa() ? isa()->name() : std::string("NSMutableSet")) +
                                   " addObject:]: object cannot be nil");
    if (containsObject(o)) return;
    slots_.push_back(std::move(o));
    members_.insert(slots_.size() - 1);
}

void MutableSet::remove(const Id& o) {
    if (!o) return;
    auto it = members_.find(o.get());
    if (it == members_.end()) return;
    const size_t slot = *it;
    // The position is erased before its slot is emptied, as the index may hash the member through
    // that slot while erasing.
    members_.erase(it);
    slots_[slot] = nullptr;
    // Holes are dropped once they are as many as the members, so the slots stay within twice
    // the members and allObjects stays linear in them.
    if (slots_.size() > 2 * members_.size() + 16) compact();
}

// Closing holes shifts positions, so the index is rebuilt: slots a, hole, c become a, c, and c
// moves from position 2 to 1.
void MutableSet::compact() {
    std::vector<Id> kept;
    kept.reserve(members_.size());
    for (Id& o : slots_)
        if (o) kept.push_back(std::move(o));
    slots_ = std::move(kept);
    members_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) members_.insert(i);
}

Ref<MutableSet> mutableSet() { return objc::make<MutableSet>(); }

void Set::registerClass() {
    using objc::Object;
    using objc::Sel;
    objc::define<Set>("NSSet", "NSObject")
        .method<&Set::count>("count")
        .method("allObjects", +[](Object* o, Sel) -> Id { return array(objc::self<Set>(o)->allObjects()); })
        .method<&Set::containsObject>("containsObject:");
}

void MutableSet::registerClass() {
    objc::define<MutableSet>("NSMutableSet", "NSSet")
        .method<&MutableSet::add>("addObject:")
        .method<&MutableSet::remove>("removeObject:");
}

} // namespace ns
