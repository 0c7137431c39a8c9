#pragma once
// The root of every runtime object: an isa pointer to its class and an atomic reference count.
#include "Ref.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace objc {

class Class;

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Class* isa() const noexcept { return isa_; }

    void retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) end();
    }
    int32_t retainCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

    // What the platform's -description gives: "<ClassName: 0x…>" unless a class says more.
    virtual std::string description() const;
    // Value equality for collections; identity unless a class says otherwise.
    virtual bool isEqual(const Object* other) const { return other == this; }
    virtual size_t hash() const { return reinterpret_cast<size_t>(this); }

    // The instance variables that classes made at run time (class pairs) add to their instances:
    // `size` zeroed bytes, made at the first call, freed with the object. Later calls give the
    // same storage; a size larger than the first call's is a programming error and stops.
    void* addedInstanceVariables(size_t size);

private:
    friend class Class;
    friend class Runtime;
    template <class T, class... A> friend Ref<T> make(A&&... args);
    // Moves the object's count of live instances from its old class to c.
    void setIsa(Class* c) noexcept;
    // The last reference went: as on the platform, `dealloc` is sent when a class of the object
    // defines one (the root's frees the object); otherwise the object is freed at once.
    void end() const noexcept;

    Class* isa_ = nullptr;
    mutable std::atomic<int32_t> refs_{1}; // a new object holds the +1 of whoever made it
    void* addedIvars_ = nullptr;
    size_t addedIvarsSize_ = 0;
};

template <class T> void Ref<T>::retainIfAny() noexcept {
    if (p_) static_cast<const Object*>(p_)->retain();
}
template <class T> void Ref<T>::releaseIfAny() noexcept {
    if (p_) static_cast<const Object*>(p_)->release();
}

// Checked downcast: none when the object is none or not a T.
template <class T> Ref<T> cast(const Id& o) noexcept { return Ref<T>(dynamic_cast<T*>(o.get())); }
template <class T> T* as(Object* o) noexcept { return dynamic_cast<T*>(o); }

} // namespace objc
