#pragma once
// The phone's implementation of the shim: the Objective-C runtime's C API, clang blocks and the
// loader's MSHookMessageEx. rt/Abi.h says how this runtime sends a message (Apple's objc_msgSend
// on the phone; GNU's look-up where the shim is tested).
#include "rt/Abi.h"

extern "C" {
void MSHookMessageEx(rt::Class cls, rt::Sel s, rt::Imp replacement, rt::Imp* previous);
void* class_getInstanceMethod(rt::Class cls, rt::Sel s);
rt::abi::Bool class_addMethod(rt::Class cls, rt::Sel s, rt::Imp imp, const char* types);
void* _Block_copy(const void* block);
void _Block_release(const void* block);
}

namespace rt::backend {

template <class R> R none() {
    if constexpr (!std::is_void_v<R>) return R{};
}

template <class R, class... A> R send(Id receiver, Sel s, A... a) { return abi::send<R, A...>(receiver, s, a...); }

template <class R, class... A> R sendSuper(Id receiver, Class cls, Sel s, A... a) {
    if (!receiver || !cls) return none<R>();
    return abi::sendSuper<R, A...>(receiver, abi::superclassOf(cls), s, a...);
}

template <class R, class... A> R callImp(Imp imp, Id self, Sel s, A... a) {
    if (!imp) return none<R>();
    return reinterpret_cast<R (*)(Id, Sel, A...)>(imp)(self, s, a...);
}

inline void* ivarAddress(Id object, ptrdiff_t offset) { return reinterpret_cast<char*>(object) + offset; }

template <auto F> bool addMethod(Class cls, Sel s, const char* types) {
    return cls && class_addMethod(cls, s, reinterpret_cast<Imp>(F), types);
}

// The loader logs and installs nothing for a method the class neither has nor inherits; that is
// reported as refused rather than guessed from the slot.
template <auto F> bool hookMessage(Class cls, Sel s, Imp* previous) {
    if (!cls || !s || !class_getInstanceMethod(cls, s)) return false;
    MSHookMessageEx(cls, s, reinterpret_cast<Imp>(F), previous);
    return true;
}

// The context every copy of a block shares; the last copy to go disposes of it. A block copies
// its captured C++ values with their copy constructors, so the count follows the block's copies.
class BlockContext {
public:
    BlockContext(void* context, void (*dispose)(void*));
    BlockContext(const BlockContext& other);
    BlockContext& operator=(const BlockContext&) = delete;
    ~BlockContext();
    void* context() const;

private:
    struct Shared;
    Shared* shared_; // none when no memory was left: the context is then kept, never disposed
    void* context_;
};

template <class... A> Block<void(A...)> makeBlock(void (*fn)(void*, A...), void* context, void (*dispose)(void*)) {
    BlockContext held(context, dispose);
    void (^block)(A...) = ^(A... a) { fn(held.context(), a...); };
    return static_cast<Block<void(A...)>>(_Block_copy(reinterpret_cast<const void*>(block)));
}
template <class S> void releaseBlock(Block<S> block) {
    if (block) _Block_release(block);
}
template <class S> Block<S> copyBlock(Block<S> block) {
    return block ? static_cast<Block<S>>(_Block_copy(block)) : nullptr;
}
template <class... A> void callBlock(Block<void(A...)> block, A... a) {
    if (block) ((void (^)(A...))(void*)block)(a...);
}

} // namespace rt::backend
