#pragma once
// Typed message sending. A message to none yields none, false or zero. A selector the class
// does not answer raises NSInvalidArgumentException (objc::Exception), as on the platform; a
// send whose types differ from the registered method's stops the process with a message naming
// the class and the selector.
#include "Runtime.h"

namespace objc {

namespace detail {
template <class R> R none() {
    if constexpr (std::is_void_v<R>) return;
    else return R{};
}

template <class R, class... A> [[gnu::always_inline]] inline R invoke(const Method* m, Object* recv, Sel s, A&&... a) {
    using NR = norm_t<R>;
    SigId sent = signatureOf<R, A...>();
    if (m->sig != sent) Runtime::signatureMismatch(recv, s, m->sig, sent);
    auto f = reinterpret_cast<NR (*)(Object*, Sel, norm_t<A>...)>(m->imp.load(std::memory_order_acquire));
    if constexpr (std::is_void_v<R>) f(recv, s, norm_t<A>(std::forward<A>(a))...);
    else return f(recv, s, norm_t<A>(std::forward<A>(a))...);
}
} // namespace detail

// Always inlined: a send is a cache probe and an indirect call, and a call into a shared copy of
// this function would cost as much again.
template <class R = Id, class... A> [[gnu::always_inline]] inline R send(Object* recv, Sel s, A&&... a) {
    if (!recv) return detail::none<R>();
    const Method* m = recv->isa()->lookup(s);
    if (!m) Runtime::unrecognizedSelector(recv, s);
    return detail::invoke<R>(m, recv, s, std::forward<A>(a)...);
}
template <class R = Id, class T, class... A> R send(const Ref<T>& recv, Sel s, A&&... a) {
    return send<R>(static_cast<Object*>(recv.get()), s, std::forward<A>(a)...);
}
template <class R = Id, class... A> R send(Object* recv, std::string_view name, A&&... a) {
    return send<R>(recv, sel(name), std::forward<A>(a)...);
}
template <class R = Id, class T, class... A> R send(const Ref<T>& recv, std::string_view name, A&&... a) {
    return send<R>(static_cast<Object*>(recv.get()), sel(name), std::forward<A>(a)...);
}

// "Run the base's version first": sends to recv the implementation that `cls`'s superclass
// gives, whatever recv's own class is. cls is the class whose method is doing the super-send.
template <class R = Id, class... A> R sendSuper(Object* recv, Class* cls, std::string_view name, A&&... a) {
    if (!recv) return detail::none<R>();
    Sel s = sel(name);
    Class* from = cls->superclass();
    const Method* m = from ? from->lookup(s) : nullptr;
    if (!m) Runtime::unrecognizedSelector(recv, s);
    return detail::invoke<R>(m, recv, s, std::forward<A>(a)...);
}

// Calls a kept implementation (for example the previous implementation a hook handed back).
template <class R, class... A> R callImp(Imp imp, Object* recv, Sel s, A&&... a) {
    if (!imp) return detail::none<R>();
    auto f = reinterpret_cast<norm_t<R> (*)(Object*, Sel, norm_t<A>...)>(imp);
    return f(recv, s, norm_t<A>(std::forward<A>(a))...);
}

inline bool respondsTo(const Object* o, Sel s) noexcept { return o && o->isa()->lookup(s) != nullptr; }
inline bool respondsTo(const Object* o, std::string_view name) { return respondsTo(o, sel(name)); }
template <class T> bool respondsTo(const Ref<T>& o, std::string_view name) { return respondsTo(o.get(), name); }

// Kind test against a class found by name; false when either is none.
inline bool isKindOf(const Object* o, const Class* cls) noexcept { return o && cls && o->isa()->isSubclassOf(cls); }
inline bool isKindOf(const Object* o, std::string_view className) { return isKindOf(o, getClass(className)); }
template <class T> bool isKindOf(const Ref<T>& o, std::string_view className) { return isKindOf(o.get(), className); }

// Reads an instance variable through its class's description of the object. Stops the
// process when the variable's type is not T.
template <class T> T ivarValue(const Object* o, const Ivar* iv) {
    if (!o || !iv) return T{};
    if (iv->type != signatureOf<T>()) Runtime::fatal("instance variable " + iv->name + " read with a wrong type");
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(o) + iv->offset);
}

} // namespace objc
