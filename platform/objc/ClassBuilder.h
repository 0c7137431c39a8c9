#pragma once
// Registration of classes and their methods:
//
//   objc::define<IconView>("SBIconView", "UIView")
//       .method<&IconView::icon>("icon")
//       .classMethod("activateShortcut:withBundleIdentifier:forIconView:", &activateShortcut);
//
// Member functions become methods through a thunk; free functions of the shape
// R f(Object* self, Sel cmd, A...) are installed as they are. Argument and result types are
// normalised (object references become Id, integers 64-bit), so members should take and return
// Id for objects.
#include "Message.h"

#include <cctype>
#include <cstddef>
#include <string>

#define OBJC_IVAR_OFFSET(Type, member) offsetof(Type, member)

namespace objc {

namespace detail {
template <auto MF> struct MemberThunk;
template <class T, class R, class... A, R (T::*mf)(A...)> struct MemberThunk<mf> {
    using Self = T;
    static norm_t<R> call(Object* self, Sel, norm_t<A>... a) { return (static_cast<T*>(self)->*mf)(a...); }
    static SigId sig() { return signatureOf<R, A...>(); }
};
template <class T, class R, class... A, R (T::*mf)(A...) const> struct MemberThunk<mf> {
    using Self = T;
    static norm_t<R> call(Object* self, Sel, norm_t<A>... a) { return (static_cast<const T*>(self)->*mf)(a...); }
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
        method<Getter>(name);
        std::string setter = "set" + std::string(name) + ":";
        setter[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(setter[3])));
        return method<Setter>(setter);
    }
    template <class R, class... A> ClassBuilder& method(std::string_view name, R (*fn)(Object*, Sel, A...)) {
        static_assert((std::is_same_v<A, norm_t<A>> && ...), "argument types must be normalised (Id, int64_t...)");
        Runtime::addMethod(cls_, sel(name), reinterpret_cast<Imp>(fn), signatureOf<R, A...>());
        return *this;
    }
    // Class-level methods receive the Class as self.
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

} // namespace objc
