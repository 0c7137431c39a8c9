#include "Set.h"

#include <algorithm>

namespace ns {

bool Set::containsObject(const Id& o) const {
    return std::any_of(items_.begin(), items_.end(), [&](const Id& e) { return e->isEqual(o.get()); });
}
void MutableSet::add(Id o) {
    if (!o)
        objc::Exception::raise(objc::NSInvalidArgumentException,
                               "*** -[" + (isa() ? isa()->name() : std::string("NSMutableSet")) +
                                   " addObject:]: object cannot be nil");
    if (!containsObject(o)) items_.push_back(std::move(o));
}
void MutableSet::remove(const Id& o) {
    std::erase_if(items_, [&](const Id& e) { return e->isEqual(o.get()); });
}
Ref<MutableSet> mutableSet() { return objc::make<MutableSet>(); }

} // namespace ns
