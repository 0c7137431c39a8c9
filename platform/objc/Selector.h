#pragma once
// Interned selectors: one Selector per name for the life of the process, compared by address.
#include <cstdint>
#include <string>
#include <string_view>

namespace objc {

struct Selector {
    std::string name;
    uint32_t index; // dense, in order of interning; the method caches hash on it
};

using Sel = const Selector*;

// Returns the process-wide selector for the name, creating it on first use. Thread-safe.
Sel sel(std::string_view name);

} // namespace objc
