#pragma once
// dispatch_once on a zero-initialised predicate, for the implementations of the shim on this
// machine (the stand-in's, and the phone's libdispatch where its shim is tested).
#include <cstdint>
#include <thread>

namespace rt::common {

// 0: not run, 1: running, ~0: done. The first caller runs it; the others wait until it is done.
// A once that waits on its own predicate never ends, as on the platform.
inline void runOnce(intptr_t* predicate, void (*fn)(void*), void* context) {
    intptr_t state = __atomic_load_n(predicate, __ATOMIC_ACQUIRE);
    if (state == ~intptr_t{0}) return;
    intptr_t expected = 0;
    if (__atomic_compare_exchange_n(predicate, &expected, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        fn(context);
        __atomic_store_n(predicate, ~intptr_t{0}, __ATOMIC_RELEASE);
        return;
    }
    while (__atomic_load_n(predicate, __ATOMIC_ACQUIRE) != ~intptr_t{0}) std::this_thread::yield();
}

} // namespace rt::common
