#pragma once
// Registration of classes and their methods:
//
//   objc::define<View>("UIView", "UIResponder")
//       .method<&View::superview>("superview")
//       .property<&View::frame, &View::setFrame>("frame")                  // frame, setFrame:
//       .property<&View::isHidden, &View::setHidden>("hidden", "isHidden") // isHidden, setHidden:
//       .method("initWithFrame:", &initWithFrame);
//   objc::define<Application>("UIApplication", "UIResponder")
//       .classMethod<&Application::shared>("sharedApplication");
//
// Member functions (and, for class-level methods, static members) become methods through a
// thunk; free functions of the shape R f(Object* self, Sel cmd, A...) are installed as they are,
// for methods that have no member to forward to. Argument and result types are normalised
// (object references become Id, integers and enums 64-bit), so members should take and return
// Id for objects.
#include "Message.h"

#include <cctype>
#include <cstddef>
#include <string>
#include <tuple>

#define OBJC_IVAR_OFFSET(Type, member) offsetof(Type, member)

namespace objc {

namespace detail {
// A value crosses the thunk in its normalised type; enums need the cast spelled out.
template <class A> decltype(auto) fromNorm(norm_t<A>& a) {
    if constexpr (std::is_enum_v<std::decay_t<A>>) return static_cast<std::decay_t<A>>(a);
    else return std::move(a); // each argument is passed on exactly once
}
template <class R, class V> norm_t<R> toNorm(V&& v) {
    if constexpr (std::is_enum_v<std::decay_t<R>>) return static_cast<norm_t<R>>(v);
    else return std::forward<V>(v);
}

template <class T, class R, class... A> struct MemberCall {
    using Self = T;
    using Result = R;
    using Args = std::tuple<A...>;
    static SigId sig() { return signatureOf<R, A...>(); }
};
template <auto MF> struct MemberThunk;
template <class T, class R, class... A, R (T::*mf)(A...)>
struct MemberThunk<mf> : MemberCall<T, R, A...> {
    static norm_t<R> call(Object* self, Sel, norm_t<A>... a) {
        if constexpr (std::is_void_v<R>) (static_cast<T*>(self)->*mf)(fromNorm<A>(a)...);
        else return toNorm<R>((static_cast<T*>(self)->*mf)(fromNorm<A>(a)...));
    }
    // A property's setter answers nothing on the platform, whatever the C++ member reports.
    static void set(Object* self, Sel, norm_t<A>... a) { (static_cast<T*>(self)->*mf)(fromNorm<A>(a)...); }
};
template <class T, class R, class... A, R (T::*mf)(A...) const>
struct MemberThunk<mf> : MemberCall<T, R, A...> {
    static norm_t<R> call(Object* self, Sel, norm_t<A>... a) {
        if constexpr (std::is_void_v<R>) (static_cast<const T*>(self)->*mf)(fromNorm<A>(a)...);
        else return toNorm<R>((static_cast<const T*>(self)->*mf)(fromNorm<A>(a)...));
    }
};

// A data member that a property reads and writes as it is.
template <auto F> struct FieldThunk;
template <class T, class V, V T::*f> struct FieldThunk<f> {
    using Value = V;
    static norm_t<V> get(Object* self, Sel) { return static_cast<T*>(self)->*f; }
    static void set(Object* self, Sel, norm_t<V> v) { static_cast<T*>(self)->*f = fromNorm<V>(v); }
};

template <class... A> constexpr bool takesReceiverAndSelector() {
    if constexpr (sizeof...(A) < 2) return false;
    else return std::is_convertible_v<Object*, std::tuple_element_t<0, std::tuple<A...>>> &&
                std::is_same_v<std::decay_t<std::tuple_element_t<1, std::tuple<A...>>>, Sel>;
}
// A function that takes neither receiver nor selector (a shared-instance accessor, a factory).
template <auto F> struct FunctionThunk;
template <class R, class... A, R (*f)(A...)> struct FunctionThunk<f> {
    static_assert(!takesReceiverAndSelector<A...>(),
                  "a function taking (Object*, Sel, ...) is installed as it is: classMethod(name, fn)");
    static norm_t<R> call(Object*, Sel, norm_t<A>... a) {
        if constexpr (std::is_void_v<R>) f(fromNorm<A>(a)...);
        else return toNorm<R>(f(fromNorm<A>(a)...));
    }
    static SigId sig() { return signatureOf<R, A...>(); }
};
} // namespace detail

// The C++ object behind a method's receiver, for free-function methods registered on a class whose
// instances are of type T (objc::define<T>). The runtime guarantees the receiver's class.
template <class T> T* self(Object* o) { return static_cast<T*>(o); }

class ClassBuilder {
public:
    explicit ClassBuilder(Class* cls) : cls_(cls) {}
    Class* cls() const { return cls_; }

    template <auto MF> ClassBuilder& method(std::string_view name) {
        using Th = detail::MemberThunk<MF>;
        Runtime::addMethod(cls_, sel(name), reinterpret_cast<Imp>(&Th::call), Th::sig());
        return *this;
    }
    // A property: the getter under `name`, the setter under "setName:" (the platform's spelling).
    template <auto Getter, auto Setter> ClassBuilder& property(std::string_view name) {
        return property<Getter, Setter>(name, name);
    }
    // A property whose getter the platform names apart, as a boolean's "isHidden" beside
    // "setHidden:". The setter takes what the getter gives and answers nothing.
    template <auto Getter, auto Setter>
    ClassBuilder& property(std::string_view name, std::string_view getterName) {
        using G = detail::MemberThunk<Getter>;
        using S = detail::MemberThunk<Setter>;
        static_assert(std::tuple_size_v<typename G::Args> == 0, "a property's getter takes no arguments");
        static_assert(std::tuple_size_v<typename S::Args> == 1, "a property's setter takes one value");
        using Value = std::tuple_element_t<0, typename S::Args>;
        static_assert(std::is_same_v<norm_t<typename G::Result>, norm_t<Value>>,
                      "a property's setter takes the type its getter gives");
        method<Getter>(getterName);
        Runtime::addMethod(cls_, sel(setterName(name)), reinterpret_cast<Imp>(&S::set),
                           signatureOf<void, Value>());
        return *this;
    }
    // A property kept in a data member: "name" reads it, "setName:" replaces it.
    template <auto Field> ClassBuilder& property(std::string_view name) {
        using F = detail::FieldThunk<Field>;
        using V = typename F::Value;
        Runtime::addMethod(cls_, sel(name), reinterpret_cast<Imp>(&F::get), signatureOf<V>());
        Runtime::addMethod(cls_, sel(setterName(name)), reinterpret_cast<Imp>(&F::set), signatureOf<void, V>());
        return *this;
    }
    template <class R, class... A> ClassBuilder& method(std::string_view name, R (*fn)(Object*, Sel, A...)) {
        static_assert((std::is_same_v<A, norm_t<A>> && ...), "argument types must be normalised (Id, int64_t...)");
        Runtime::addMethod(cls_, sel(name), reinterpret_cast<Imp>(fn), signatureOf<R, A...>());
        return *this;
    }
    // Class-level methods receive the Class as self; a function without receiver and selector
    // (a static member) goes through a thunk that drops them.
    template <auto F> ClassBuilder& classMethod(std::string_view name) {
        using Th = detail::FunctionThunk<F>;
        Runtime::addMethod(cls_->metaClass(), sel(name), reinterpret_cast<Imp>(&Th::call), Th::sig());
        return *this;
    }
    template <class R, class... A> ClassBuilder& classMethod(std::string_view name, R (*fn)(Object*, Sel, A...)) {
        static_assert((std::is_same_v<A, norm_t<A>> && ...), "argument types must be normalised (Id, int64_t...)");
        Runtime::addMethod(cls_->metaClass(), sel(name), reinterpret_cast<Imp>(fn), signatureOf<R, A...>());
        return *this;
    }
    template <class T> ClassBuilder& ivar(std::string_view name, size_t offset) {
        Runtime::addIvar(cls_, name, signatureOf<T>(), offset);
        return *this;
    }

private:
    // The platform's setter spelling: "title" -> "setTitle:".
    static std::string setterName(std::string_view name) {
        std::string setter = "set" + std::string(name) + ":";
        setter[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(setter[3])));
        return setter;
    }
    Class* cls_;
};

// Registers a class whose instances are C++ objects of type T (made with new T()).
template <class T> ClassBuilder define(std::string_view name, std::string_view superName) {
    Class::Factory f = nullptr;
    if constexpr (std::is_default_constructible_v<T>) f = [] () -> Object* { return new T(); };
    return ClassBuilder(Runtime::registerClass(name, superName, f, &typeid(T)));
}
// Registers a class that is never instantiated (utility classes with class-level methods only),
// or a subclass that reuses its superclass's C++ type and factory.
inline ClassBuilder defineWithoutInstances(std::string_view name, std::string_view superName) {
    return ClassBuilder(Runtime::registerClass(name, superName, nullptr, nullptr));
}
// Adds methods to a class registered elsewhere (a layer's additions to a lower layer's class).
inline ClassBuilder extend(std::string_view name) {
    Class* cls = Runtime::getClass(name);
    if (!cls) Runtime::fatal("cannot extend " + std::string(name) + ": no such class");
    return ClassBuilder(cls);
}

} // namespace objc
