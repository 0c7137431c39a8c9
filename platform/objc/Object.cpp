#include "Object.h"

#include "Class.h"
#include "Runtime.h"

#include <cstdio>
#include <cstdlib>

namespace objc {

Object::~Object() {
    if (isa_) isa_->liveInstances_.fetch_sub(1, std::memory_order_relaxed);
    std::free(addedIvars_);
}

void* Object::addedInstanceVariables(size_t size) {
    if (!addedIvars_) {
        addedIvars_ = std::calloc(1, size ? size : 1);
        if (!addedIvars_) Runtime::fatal("out of memory for instance variables");
        addedIvarsSize_ = size;
    } else if (size > addedIvarsSize_) {
        Runtime::fatal("instance variables grew after the object was made");
    }
    return addedIvars_;
}

void Object::setIsa(Class* c) noexcept {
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
