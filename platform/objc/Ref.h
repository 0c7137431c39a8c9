#pragma once
// Strong references to runtime objects: copying retains, destruction releases.
#include <cstddef>
#include <type_traits>
#include <utility>

namespace objc {

class Object;

template <class T> class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Taking a raw pointer retains it: the caller keeps its own reference.
    Ref(T* p) noexcept : p_(p) { retainIfAny(); }
    Ref(const Ref& o) noexcept : p_(o.p_) { retainIfAny(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : p_(o.get()) {
        retainIfAny();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : p_(o.leak()) {}
    ~Ref() { releaseIfAny(); }

    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    // Wraps a pointer whose +1 reference the Ref takes over (fresh objects from make/alloc).
    static Ref adopt(T* p) noexcept {
        Ref r;
        r.p_ = p;
        return r;
    }
    // Gives up ownership without releasing: the caller now owns the +1 reference.
    T* leak() noexcept { return std::exchange(p_, nullptr); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    template <class U> bool operator==(const Ref<U>& o) const noexcept {
        return static_cast<const void*>(p_) == static_cast<const void*>(o.get());
    }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }
    bool operator==(const T* o) const noexcept { return p_ == o; }

private:
    void retainIfAny() noexcept;
    void releaseIfAny() noexcept;
    T* p_ = nullptr;
};

using Id = Ref<Object>;

} // namespace objc
