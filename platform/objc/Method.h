#pragma once
#include "Signature.h"

#include <atomic>

namespace objc {

// One method of one class. Owned by its class for the life of the process, so method caches
// may hold plain pointers to it; replacing the implementation of an own method swaps imp in place.
struct Method {
    Sel sel;
    SigId sig;
    std::atomic<Imp> imp;
};

// An instance variable as the class describes it: its name, its type and its place in the object.
struct Ivar {
    std::string name;
    SigId type;
    size_t offset;
};

} // namespace objc
