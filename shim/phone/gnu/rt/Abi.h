#pragma once
// GNU libobjc, where the phone's shim is tested on this machine. GNU has no objc_msgSend: a
// message is a look-up of the implementation, then a call of it. Its object_getClass is inline in
// its own header, so the class is read from the object's first word, and reference counting and
// pools are messages (GNUstep's NSObject and NSAutoreleasePool).

extern "C" {
rt::Imp objc_msg_lookup(rt::Id receiver, rt::Sel s);
rt::Imp objc_msg_lookup_super(void* super, rt::Sel s);
rt::Class class_getSuperclass(rt::Class cls);
rt::Sel sel_registerName(const char* name);
rt::Class objc_getClass(const char* name);
}

namespace rt::abi {

using Bool = unsigned char; // GNU's BOOL

struct Super {
    Id receiver;
    Class superclass;
};

template <class R, class... A> R send(Id receiver, Sel s, A... a) {
    if (!receiver) {
        if constexpr (!std::is_void_v<R>) return R{};
        else return;
    }
    return reinterpret_cast<R (*)(Id, Sel, A...)>(objc_msg_lookup(receiver, s))(receiver, s, a...);
}
template <class R, class... A> R sendSuper(Id receiver, Class superclass, Sel s, A... a) {
    Super super{receiver, superclass};
    return reinterpret_cast<R (*)(Id, Sel, A...)>(objc_msg_lookup_super(&super, s))(receiver, s, a...);
}

inline Class classOf(Id object) { return object ? *reinterpret_cast<Class*>(object) : nullptr; }
inline Class superclassOf(Class cls) { return class_getSuperclass(cls); }
inline Id retain(Id object) { return send<Id>(object, sel_registerName("retain")); }
inline void release(Id object) { send<void>(object, sel_registerName("release")); }
inline Id autorelease(Id object) { return send<Id>(object, sel_registerName("autorelease")); }
inline void* pushPool() {
    Id pool = send<Id>(reinterpret_cast<Id>(objc_getClass("NSAutoreleasePool")), sel_registerName("alloc"));
    return send<Id>(pool, sel_registerName("init"));
}
inline void popPool(void* token) { release(static_cast<Id>(token)); }

} // namespace rt::abi
