#pragma once
// The library's replacements as the stand-in's runtime sees them once installed: through the
// shim's bridge, which takes and gives the stand-in's references and runs each call inside an
// autorelease pool, as the host's run loop does.
#include "rt/Runtime.h"

#include "objc/objc.h"

namespace corbelle::testing {

// The implementation the loader installs for the replacement F.
template <auto F> objc::Imp installedForm() { return reinterpret_cast<objc::Imp>(&rt::backend::Thunk<F>::call); }

// Calls the replacement F as the host would, with the stand-in's values.
template <auto F, class... A> decltype(auto) callAsHost(A&&... a) {
    return rt::backend::Thunk<F>::call(static_cast<A&&>(a)...);
}

// A host implementation of the stand-in's, put into a slot as the loader would.
template <class F> rt::Imp asSlot(F f) { return reinterpret_cast<rt::Imp>(f); }

} // namespace corbelle::testing
