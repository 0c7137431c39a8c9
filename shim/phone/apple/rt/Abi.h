#pragma once
// How Apple's runtime is reached on the phone: every message goes through objc_msgSend, cast to
// the method's own type (arm64 has no separate entry for structure results), and reference
// counting and pools through the runtime's own entry points.

extern "C" {
void objc_msgSend();
void objc_msgSendSuper();
rt::Class object_getClass(rt::Id object);
rt::Class class_getSuperclass(rt::Class cls);
rt::Id objc_retain(rt::Id object);
void objc_release(rt::Id object);
rt::Id objc_autorelease(rt::Id object);
void* objc_autoreleasePoolPush();
void objc_autoreleasePoolPop(void* token);
}

namespace rt::abi {

using Bool = bool; // BOOL on arm64

struct Super {
    Id receiver;
    Class superclass; // where the look-up starts
};

template <class R, class... A> R send(Id receiver, Sel s, A... a) {
    return reinterpret_cast<R (*)(Id, Sel, A...)>(&objc_msgSend)(receiver, s, a...);
}
template <class R, class... A> R sendSuper(Id receiver, Class superclass, Sel s, A... a) {
    Super super{receiver, superclass};
    return reinterpret_cast<R (*)(Super*, Sel, A...)>(&objc_msgSendSuper)(&super, s, a...);
}

inline Class classOf(Id object) { return object_getClass(object); }
inline Class superclassOf(Class cls) { return class_getSuperclass(cls); }
inline Id retain(Id object) { return objc_retain(object); }
inline void release(Id object) { objc_release(object); }
inline Id autorelease(Id object) { return objc_autorelease(object); }
inline void* pushPool() { return objc_autoreleasePoolPush(); }
inline void popPool(void* token) { objc_autoreleasePoolPop(token); }

} // namespace rt::abi
