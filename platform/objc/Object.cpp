#include "Object.h"

#include "Class.h"

#include <cstdio>

namespace objc {

Object::~Object() = default;

std::string Object::description() const {
    char addr[32];
    std::snprintf(addr, sizeof addr, "%p", static_cast<const void*>(this));
    return "<" + (isa_ ? isa_->name() : std::string("?")) + ": " + addr + ">";
}

} // namespace objc
