#pragma once
// Shim blocks for tests: a block (owned) that runs a std::function with the stand-in's
// references. Empty functions give none.
#include "rt/Bridge.h"

#include <functional>
#include <utility>

namespace corbelle::testing {

inline rt::Block<void(rt::Id)> blockOf(std::function<void(objc::Id)> f) {
    using F = std::function<void(objc::Id)>;
    if (!f) return nullptr;
    return rt::makeBlock<rt::Id>(+[](void* held, rt::Id a) { (*static_cast<F*>(held))(rt::standin::reference(a)); },
                                 new F(std::move(f)), +[](void* held) { delete static_cast<F*>(held); });
}

inline rt::Block<void(rt::Id, rt::Id)> blockOf(std::function<void(objc::Id, objc::Id)> f) {
    using F = std::function<void(objc::Id, objc::Id)>;
    if (!f) return nullptr;
    return rt::makeBlock<rt::Id, rt::Id>(
        +[](void* held, rt::Id a, rt::Id b) { (*static_cast<F*>(held))(rt::standin::reference(a), rt::standin::reference(b)); },
        new F(std::move(f)), +[](void* held) { delete static_cast<F*>(held); });
}

} // namespace corbelle::testing
