#pragma once
// The stand-in's implementation of the shim, on the stand-in runtime (platform/objc), whose
// methods take and give references (objc::Id) and handlers as std::function or ui::Block. What
// crosses is bridged by Cocoa's rules: an argument is borrowed; a result the stand-in hands over
// (+1 in its reference) becomes owned when the selector's family says so and autoreleased
// otherwise; a function the deliverables install (a replacement, a method of their own class)
// runs inside an autorelease pool and its result becomes the stand-in's reference by the same rule.
#include "loader/MethodHook.h"
#include "objc/objc.h"
#include "uikit/Block.h"
#include "uikit/Geometry.h"

#include <functional>

namespace rt::backend {

inline objc::Object* object(Id o) { return reinterpret_cast<objc::Object*>(o); }
inline Id shimId(objc::Object* o) { return reinterpret_cast<Id>(o); }
inline objc::Sel standinSel(Sel s) { return reinterpret_cast<objc::Sel>(s); }
inline Sel shimSel(objc::Sel s) { return reinterpret_cast<Sel>(const_cast<objc::Selector*>(s)); }
inline objc::Class* standinClass(Class c) { return reinterpret_cast<objc::Class*>(c); }

// Puts an object the stand-in handed over into the innermost pool of this thread.
Id autoreleaseHandedOver(objc::Object* o);
void* ivarAddress(Id object, ptrdiff_t offset);

// A shim block on the stand-in: its function, context and disposer, counted.
template <class... A> struct StandinBlock {
    std::atomic<int64_t> refs{1};
    void (*fn)(void*, A...);
    void* context;
    void (*dispose)(void*);
};
template <class S> struct BlockParts;
template <class... A> struct BlockParts<void(A...)> {
    using Standin = StandinBlock<A...>;
};
template <class S> typename BlockParts<S>::Standin* standinBlock(Block<S> b) {
    return reinterpret_cast<typename BlockParts<S>::Standin*>(b);
}
template <class S> void retainBlock(Block<S> b) {
    if (b) standinBlock(b)->refs.fetch_add(1, std::memory_order_relaxed);
}
template <class S> void releaseBlock(Block<S> b) {
    auto* sb = standinBlock(b);
    if (!sb || sb->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (sb->dispose) sb->dispose(sb->context);
    delete sb;
}
template <class... A> Block<void(A...)> makeBlock(void (*fn)(void*, A...), void* context, void (*dispose)(void*)) {
    auto* sb = new StandinBlock<A...>;
    sb->fn = fn;
    sb->context = context;
    sb->dispose = dispose;
    return reinterpret_cast<Block<void(A...)>>(sb);
}
template <class S> Block<S> copyBlock(Block<S> b) {
    retainBlock(b);
    return b;
}
template <class... A> void callBlock(Block<void(A...)> b, A... a) {
    if (auto* sb = standinBlock(b)) sb->fn(sb->context, a...);
}

template <class T> struct IsBlock : std::false_type {};
template <class S> struct IsBlock<BlockObject<S>*> : std::true_type {};

// The stand-in's type for a shim type. Handlers become std::function (Handler 0) or ui::Block
// (Handler 1), whichever the method was registered with.
template <class T, int Handler = 0> struct Standin {
    using type = T;
};
template <int H> struct Standin<Id, H> {
    using type = objc::Id;
};
template <int H> struct Standin<Class, H> {
    using type = objc::Id;
};
// An object argument by reference, which the receiver may write: the stand-in's takes a reference.
template <int H> struct Standin<Id*, H> {
    using type = objc::Id*;
};
// Lends the stand-in a reference for the call and hands what it wrote back, unowned, as the
// platform hands out-arguments; lives until the end of the message's expression.
class OutArgument {
public:
    explicit OutArgument(Id* slot) : slot_(slot), value_(slot ? object(*slot) : nullptr) {}
    OutArgument(const OutArgument&) = delete;
    OutArgument& operator=(const OutArgument&) = delete;
    ~OutArgument() {
        if (slot_ && object(*slot_) != value_.get()) *slot_ = value_ ? autoreleaseHandedOver(value_.leak()) : nullptr;
    }
    operator objc::Id*() { return slot_ ? &value_ : nullptr; }

private:
    Id* slot_;
    objc::Id value_;
};
template <class... A, int H> struct Standin<BlockObject<void(A...)>*, H> {
    using type = std::conditional_t<H == 0, std::function<void(typename Standin<A>::type...)>,
                                    ui::Block<void(typename Standin<A>::type...)>>;
};
template <int H> struct Standin<Sel, H> {
    using type = objc::Sel;
};
template <int H> struct Standin<Point, H> {
    using type = ui::CGPoint;
};
template <int H> struct Standin<Size, H> {
    using type = ui::CGSize;
};
template <int H> struct Standin<Rect, H> {
    using type = ui::CGRect;
};
template <int H> struct Standin<EdgeInsets, H> {
    using type = ui::UIEdgeInsets;
};
template <class T, int H = 0> using standin_t = typename Standin<T, H>::type;

// Geometry is the same doubles on both sides, copied member by member.
inline ui::CGPoint toStandinGeometry(Point p) { return {p.x, p.y}; }
inline ui::CGSize toStandinGeometry(Size s) { return {s.width, s.height}; }
inline ui::CGRect toStandinGeometry(Rect r) { return {toStandinGeometry(r.origin), toStandinGeometry(r.size)}; }
inline ui::UIEdgeInsets toStandinGeometry(EdgeInsets e) { return {e.top, e.left, e.bottom, e.right}; }
inline Point toShimGeometry(ui::CGPoint p) { return {p.x, p.y}; }
inline Size toShimGeometry(ui::CGSize s) { return {s.width, s.height}; }
inline Rect toShimGeometry(ui::CGRect r) { return {toShimGeometry(r.origin), toShimGeometry(r.size)}; }
inline EdgeInsets toShimGeometry(ui::UIEdgeInsets e) { return {e.top, e.left, e.bottom, e.right}; }
template <class T>
inline constexpr bool isGeometry =
    std::is_same_v<T, Point> || std::is_same_v<T, Size> || std::is_same_v<T, Rect> || std::is_same_v<T, EdgeInsets>;

template <class T, int H> decltype(auto) toStandin(T v);

// A handler the stand-in hands to a function of the deliverables, as a shim block (owned) that
// calls it; its arguments cross back as the stand-in's references.
template <class... A, class F> Block<void(A...)> shimBlockFor(BlockObject<void(A...)>*, F f) {
    if (!f) return nullptr;
    return backend::makeBlock<A...>(
        +[](void* held, A... a) { (*static_cast<F*>(held))(static_cast<standin_t<A>>(toStandin<A, 0>(a))...); },
        new F(std::move(f)), +[](void* held) { delete static_cast<F*>(held); });
}

// A value the stand-in hands to a function of the deliverables: objects borrowed; a handler as a
// shim block, owned by the thunk for the call (see ShimArgument).
template <class T> T toShim(objc::norm_t<standin_t<T>> v) {
    if constexpr (IsBlock<T>::value) return shimBlockFor(T(), std::move(v));
    else if constexpr (std::is_same_v<T, Id>) return shimId(v.get());
    else if constexpr (std::is_same_v<T, Class>) return reinterpret_cast<Class>(v.get());
    else if constexpr (isGeometry<T>) return toShimGeometry(v);
    else if constexpr (std::is_same_v<T, Sel>) return shimSel(v);
    else return static_cast<T>(v);
}

template <class T, int H, class... A> standin_t<T, H> standinHandlerFor(T v, std::shared_ptr<void> held, void (*)(void*, A...)) {
    return [v, held](objc::norm_t<standin_t<A>>... a) {
        AutoreleasePool pool; // as the run loop's pool around each call
        auto* sb = standinBlock(v);
        sb->fn(sb->context, toShim<A>(a)...);
    };
}
template <class T, int H> standin_t<T, H> standinHandler(T v, std::shared_ptr<void> held) {
    return standinHandlerFor<T, H>(v, std::move(held), standinBlock(v)->fn);
}

template <class T, int H> decltype(auto) toStandin(T v) {
    if constexpr (std::is_same_v<T, Id*>) return OutArgument(v);
    else if constexpr (std::is_same_v<T, Id>) return objc::Id(object(v));
    else if constexpr (std::is_same_v<T, Class>) return objc::Id(reinterpret_cast<objc::Object*>(v));
    else if constexpr (isGeometry<T>) return toStandinGeometry(v);
    else if constexpr (std::is_same_v<T, Sel>) return standinSel(v);
    else if constexpr (IsBlock<T>::value) {
        if (!v) return standin_t<T, H>();
        retainBlock(v);
        std::shared_ptr<void> held(v, [](void* b) { backend::releaseBlock(static_cast<T>(b)); });
        return standinHandler<T, H>(v, std::move(held));
    } else {
        return v;
    }
}

// A result the stand-in handed over, as the shim's caller receives it.
template <class R> R fromStandin(standin_t<R>&& v, Sel s) {
    if constexpr (std::is_same_v<R, Id> || std::is_same_v<R, Class>) {
        objc::Object* o = v.leak();
        if (!o) return nullptr;
        return reinterpret_cast<R>(ownsResult(standinSel(s)->name.c_str()) ? shimId(o) : autoreleaseHandedOver(o));
    } else if constexpr (isGeometry<R>) {
        return toShimGeometry(v);
    } else {
        return v;
    }
}

template <class R> R none() {
    if constexpr (!std::is_void_v<R>) return R{};
}

// An init takes over the caller's reference to its receiver; the stand-in's init only lends it.
inline void endConsumed(objc::Object* receiver, Sel s) {
    if (consumesReceiver(standinSel(s)->name.c_str())) receiver->release();
}

template <int H, class R, class... A> R sendAs(objc::Object* o, Sel s, A... a) {
    if constexpr (std::is_void_v<R>) {
        objc::send<void>(o, standinSel(s), static_cast<standin_t<A, H>>(toStandin<A, H>(a))...);
        endConsumed(o, s);
    } else {
        R result = fromStandin<R>(objc::send<standin_t<R>>(o, standinSel(s), static_cast<standin_t<A, H>>(toStandin<A, H>(a))...), s);
        endConsumed(o, s);
        return result;
    }
}

template <class R, class... A> R send(Id receiver, Sel s, A... a) {
    objc::Object* o = object(receiver);
    if (!o) return none<R>();
    if constexpr ((IsBlock<A>::value || ...)) {
        // A handler goes as the type the method was registered with.
        const objc::Method* m = o->isa()->lookup(standinSel(s));
        if (m && m->sig == objc::signatureOf<standin_t<R>, standin_t<A, 1>...>()) return sendAs<1, R, A...>(o, s, a...);
    }
    return sendAs<0, R, A...>(o, s, a...);
}

template <class R, class... A> R sendSuper(Id receiver, Class cls, Sel s, A... a) {
    objc::Object* o = object(receiver);
    if (!o || !cls) return none<R>();
    const std::string& name = standinSel(s)->name;
    // As a plain send: [super init…] takes over the caller's reference to the receiver.
    if constexpr (std::is_void_v<R>) {
        objc::sendSuper<void>(o, standinClass(cls), name, static_cast<standin_t<A, 0>>(toStandin<A, 0>(a))...);
        endConsumed(o, s);
    } else {
        R result = fromStandin<R>(
            objc::sendSuper<standin_t<R>>(o, standinClass(cls), name, static_cast<standin_t<A, 0>>(toStandin<A, 0>(a))...), s);
        endConsumed(o, s);
        return result;
    }
}

template <class R, class... A> R callImp(Imp imp, Id self, Sel s, A... a) {
    if (!imp) return none<R>();
    auto standinImp = reinterpret_cast<objc::Imp>(imp);
    if constexpr (std::is_void_v<R>) {
        objc::callImp<void>(standinImp, object(self), standinSel(s), static_cast<standin_t<A, 0>>(toStandin<A, 0>(a))...);
        if (self) endConsumed(object(self), s);
    } else {
        R result = fromStandin<R>(objc::callImp<standin_t<R>>(standinImp, object(self), standinSel(s), static_cast<standin_t<A, 0>>(toStandin<A, 0>(a))...), s);
        if (self) endConsumed(object(self), s);
        return result;
    }
}

// An argument of a thunk's call in the shim's form; a handler made for the call goes with it (the
// function copies the block when it keeps it).
template <class T> class ShimArgument {
public:
    explicit ShimArgument(const objc::norm_t<standin_t<T>>& v) : value_(toShim<T>(v)) {}
    ShimArgument(const ShimArgument&) = delete;
    ShimArgument& operator=(const ShimArgument&) = delete;
    ~ShimArgument() {
        if constexpr (IsBlock<T>::value) backend::releaseBlock(value_);
    }
    T get() const { return value_; }

private:
    T value_;
};

// A function of the deliverables as the stand-in calls it.
template <auto F> struct Thunk;
template <class R, class... A, R (*f)(Id, Sel, A...)> struct Thunk<f> {
    using StandinResult = objc::norm_t<standin_t<R>>;
    static StandinResult call(objc::Object* self, objc::Sel cmd, objc::norm_t<standin_t<A>>... a) {
        AutoreleasePool pool;
        // An init of the deliverables takes over a reference to its receiver: the stand-in only lends one.
        if (self && consumesReceiver(cmd->name.c_str())) self->retain();
        if constexpr (std::is_void_v<R>) {
            f(shimId(self), shimSel(cmd), ShimArgument<A>(a).get()...);
        } else if constexpr (std::is_same_v<R, Id> || std::is_same_v<R, Class>) {
            auto* result = reinterpret_cast<objc::Object*>(f(shimId(self), shimSel(cmd), ShimArgument<A>(a).get()...));
            // Made before the pool goes: an autoreleased result survives into the reference.
            return ownsResult(cmd->name.c_str()) ? objc::Id::adopt(result) : objc::Id(result);
        } else if constexpr (isGeometry<R>) {
            return toStandinGeometry(f(shimId(self), shimSel(cmd), ShimArgument<A>(a).get()...));
        } else {
            return f(shimId(self), shimSel(cmd), ShimArgument<A>(a).get()...);
        }
    }
    static objc::SigId sig() { return objc::signatureOf<standin_t<R>, standin_t<A>...>(); }
};

template <auto F> bool addMethod(Class cls, Sel s, const char*) {
    if (!cls || !s) return false;
    objc::Runtime::addMethod(standinClass(cls), standinSel(s), reinterpret_cast<objc::Imp>(&Thunk<F>::call), Thunk<F>::sig());
    return true;
}

template <auto F> bool hookMessage(Class cls, Sel s, Imp* previous) {
    objc::Imp before = previous ? reinterpret_cast<objc::Imp>(*previous) : nullptr;
    bool installed = s && loader::hookMessage(standinClass(cls), standinSel(s), reinterpret_cast<objc::Imp>(&Thunk<F>::call),
                                              &before, Thunk<F>::sig());
    if (previous) *previous = reinterpret_cast<Imp>(before);
    return installed;
}

} // namespace rt::backend
