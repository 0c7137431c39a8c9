#pragma once
// Method type signatures. Each registered method and each send carries the signature of its
// result and argument types after normalisation, so a send whose types differ from the
// registered method's is caught instead of calling through a wrong function type.
#include "Ref.h"
#include "Selector.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace objc {

class Object;
class Class;

struct Signature {
    std::string text; // readable, for messages: "Id (Id, long)"
};
using SigId = const Signature*;

// Interns a signature by its mangled type name. Thread-safe; the result is stable.
SigId internSignature(const char* mangled);

// The readable form of a mangled C++ name (a type's, a function's); the name as given when it
// does not demangle.
std::string demangled(const char* mangled);

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};

template <class T> constexpr bool isObjectPointer() {
    if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_cv_t<std::remove_pointer_t<T>>;
        return std::is_base_of_v<Object, P>;
    } else {
        return false;
    }
}

// Object references of any kind travel as Id; integers as 64-bit values; everything else as is.
template <class T> struct Norm {
    using D = std::decay_t<T>;
    static_assert(!std::is_same_v<D, const char*> && !std::is_same_v<D, char*>,
                  "pass strings as objects (ns::str), not as C strings");
    using type = std::conditional_t<
        IsRef<D>::value || isObjectPointer<D>() || std::is_same_v<D, std::nullptr_t>, Id,
        std::conditional_t<std::is_same_v<D, bool>, bool,
                           std::conditional_t<std::is_integral_v<D> || std::is_enum_v<D>,
                                              std::conditional_t<std::is_signed_v<D> || std::is_enum_v<D>,
                                                                 int64_t, uint64_t>,
                                              D>>>;
};
template <> struct Norm<void> { using type = void; };
} // namespace detail

template <class T> using norm_t = typename detail::Norm<T>::type;

// Implementation pointer as the runtime stores it; the real type is R(*)(Object*, Sel, A...).
using Imp = void (*)();

namespace detail {
template <class R, class... A> SigId internedSignature() {
    static const SigId s = internSignature(typeid(norm_t<R>(norm_t<A>...)).name());
    return s;
}
// Filled when the image that uses the signature is loaded, so a send reads it without the guard
// of a function-local static; none only while static initialisers are still running.
template <class R, class... A> inline std::atomic<SigId> signatureCache{internedSignature<R, A...>()};
} // namespace detail

template <class R, class... A> inline SigId signatureOf() {
    SigId s = detail::signatureCache<R, A...>.load(std::memory_order_relaxed);
    return s ? s : detail::internedSignature<R, A...>();
}

} // namespace objc
