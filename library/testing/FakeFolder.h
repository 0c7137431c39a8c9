#pragma once
// Test support: a folder as far as the picker and the dispatch see one, without a home screen.
#include "objc/objc.h"

#include <mutex>

namespace corbelle::testing {

using objc::Id;

// Something that answers displayName.
class FakeFolder : public objc::Object {
public:
    Id name;
    Id displayName() const { return name; }
};

inline Id folder(Id name) {
    static std::once_flag once;
    std::call_once(once, [] { objc::define<FakeFolder>("CRBTestFolder", "NSObject").method<&FakeFolder::displayName>("displayName"); });
    auto f = objc::make<FakeFolder>();
    f->name = std::move(name);
    return f;
}

} // namespace corbelle::testing
