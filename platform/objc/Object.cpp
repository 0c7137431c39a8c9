/*
 * Keeps each class's count of live instances in step as objects gain, change or lose their class,
 * and supplies the default description.
 */
#include "Object.h"

#include "Class.h"

#include <cstdio>

namespace objc {

Object::~Object() {
    if (isa_) isa_->liveInstances_.fetch_sub(1, std::memory_order_relaxed);
}

void Object::setIsa(Class* c) noexcept {
    // Setting the same class again must leave its count alone.
    if (c == isa_) return;
    if (isa_) isa_->liveInstances_.fetch_sub(1, std::memory_order_relaxed);
    if (c) c->liveInstances_.fetch_add(1, std::memory_order_relaxed);
    isa_ = c;
}

std::string Object::description() const {
    char addr[32];
    std::snprintf(addr, sizeof addr, "%p", static_cast<const void*>(this));
    return "<" + (isa_ ? isa_->name() : std::string("?")) + ": " + addr + ">";
}

} // namespace objc
