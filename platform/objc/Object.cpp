#include "Object.h"

#include "Class.h"
#include "Message.h"
#include "Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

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

void Object::end() const noexcept {
    if (!isa_ || !isa_->sendsDealloc_.load(std::memory_order_acquire)) {
        delete this;
        return;
    }
    // Retains and releases while dealloc runs (a message's own references to its receiver) must
    // not end the object a second time: the platform ignores them on a deallocating object.
    refs_.store(std::numeric_limits<int32_t>::max() / 2, std::memory_order_relaxed);
    send<void>(const_cast<Object*>(this), sel("dealloc"));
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
