#pragma once
// A C++ virtual call for comparison with a message send. Made in its own translation unit so
// the compiler cannot see the dynamic type and must call through the vtable.
#include <cstdint>
#include <memory>

namespace bench {

class VirtualTarget {
public:
    virtual ~VirtualTarget();
    virtual int64_t value() const;
    static std::unique_ptr<VirtualTarget> make();
};

} // namespace bench
