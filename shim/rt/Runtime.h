#pragma once
// The one way the deliverables reach the platform: the Objective-C runtime, blocks, the main
// queue, the system log, the notify centre, the dynamic loader and the loader's method
// replacement. Two implementations stand behind it, chosen by include path: the phone's
// (shim/phone, the runtime's C API) and the stand-in's. Nothing here needs more than a
// freestanding compiler's headers.
//
// Ownership follows Cocoa: a result is owned (+1) only when the selector belongs to the alloc,
// new, copy, mutableCopy or init family (see ownsResult); every other result is borrowed, kept
// alive by the enclosing autorelease pool. Arguments are borrowed, except an init's receiver,
// which the init takes over. A replaced method or a method of the
// deliverables' own classes hands back an unowned (autoreleased) result unless its selector's
// family says otherwise.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace rt {

struct Object;
using Id = Object*;
struct Selector;
using Sel = Selector*;
struct ClassObject;
using Class = ClassObject*;
using Imp = void (*)();
// A block of the given signature, as the platform passes handlers (a pointer on the phone).
template <class Signature> struct BlockObject;
template <class Signature> using Block = BlockObject<Signature>*;

// Whether a selector's result is owned by the caller: the alloc, new, copy, mutableCopy and init
// families, named by the selector's first word after any leading underscores ("newFolder" yes,
// "newsletter" no, "initWithPath:" yes, "initialize" no).
bool ownsResult(const char* selectorName);
// Whether a message takes over the caller's reference to its receiver: the init family
// ([[X alloc] initWith…] is one reference in all).
bool consumesReceiver(const char* selectorName);

// The platform's geometry values in points (CGPoint, CGSize, CGRect), passed by value.
struct Point {
    double x = 0;
    double y = 0;
};
struct Size {
    double width = 0;
    double height = 0;
};
struct Rect {
    Point origin;
    Size size;
};
// Insets from each edge (UIEdgeInsets), passed by value.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// Autoreleased objects made inside are released when it goes.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

private:
    void* token_;
};

} // namespace rt

#include "rt/Backend.h"

namespace rt {

// Interned selector; the same name gives the same selector for the life of the process.
Sel sel(const char* name);
const char* selName(Sel s);
// None when no class of that name is loaded.
Class getClass(const char* name);
Class classOf(Id object);       // none for none
Class metaClassOf(Class cls);   // the class-level side
Class superclassOf(Class cls);
const char* className(Class cls);
inline Id asId(Class cls) { return reinterpret_cast<Id>(cls); }
bool respondsTo(Id object, Sel s);
bool isKindOf(Id object, Class cls); // false when either is none

// Reference counting. Each accepts none.
Id retain(Id object);
void release(Id object);
Id autorelease(Id object);

// A message. R and A are the method's C types (objects as Id, BOOL as bool, NSInteger as
// int64_t, NSUInteger as uint64_t, CGFloat as double,
// CGPoint/CGSize/CGRect/UIEdgeInsets as Point/Size/Rect/EdgeInsets). A message to none yields
// none/false/0.
template <class R, class... A> R send(Id receiver, Sel s, A... a) { return backend::send<R, A...>(receiver, s, a...); }
template <class R, class... A> R send(Class receiver, Sel s, A... a) {
    return backend::send<R, A...>(asId(receiver), s, a...);
}
// The implementation `cls`'s superclass gives, run on receiver ("[super ...]" inside cls).
template <class R, class... A> R sendSuper(Id receiver, Class cls, Sel s, A... a) {
    return backend::sendSuper<R, A...>(receiver, cls, s, a...);
}
// Calls a kept implementation (the previous one a replacement was handed); none yields none/0.
template <class R, class... A> R callImp(Imp imp, Id self, Sel s, A... a) {
    return backend::callImp<R, A...>(imp, self, s, a...);
}

// The deliverables' own classes: a class pair made, given instance variables and methods, then
// registered. Methods are functions R f(Id self, Sel cmd, A...), given as template arguments.
Class allocateClassPair(Class superclass, const char* name);
// `size` bytes aligned to 1 << alignLog2, described by the runtime type encoding `types`.
bool addIvar(Class cls, const char* name, size_t size, uint8_t alignLog2, const char* types);
template <auto F> bool addMethod(Class cls, Sel s, const char* types) { return backend::addMethod<F>(cls, s, types); }
void registerClassPair(Class cls);
// Byte offset of a registered class's instance variable; -1 when it has none of that name.
ptrdiff_t ivarOffset(Class cls, const char* name);
// Whether that instance variable holds an object (its type is `id`); false when there is none.
bool ivarHoldsObject(Class cls, const char* name);
// The instance variable at that offset of an instance of the class (or of a subclass).
template <class T> T& ivar(Id object, ptrdiff_t offset) { return *static_cast<T*>(backend::ivarAddress(object, offset)); }

// The loader's method replacement: installs F as cls's implementation of s (give a meta class for
// the class-level side) and writes the previous implementation into *previous. False when the
// loader refused (no such class or method).
template <auto F> bool hookMessage(Class cls, Sel s, Imp* previous) { return backend::hookMessage<F>(cls, s, previous); }

// A handler for the platform to call later: fn(context, arguments...) at each call, dispose(context)
// when the last copy of the handler is gone (none when nothing needs freeing). The result is owned;
// hand it on, then releaseBlock it.
template <class... A> Block<void(A...)> makeBlock(void (*fn)(void* context, A...), void* context, void (*dispose)(void*)) {
    return backend::makeBlock<A...>(fn, context, dispose);
}
template <class S> void releaseBlock(Block<S> block) { backend::releaseBlock<S>(block); }
// Another owned reference to a block (the platform's Block_copy): how a block handed in is kept.
// None gives none.
template <class S> Block<S> copyBlock(Block<S> block) { return backend::copyBlock<S>(block); }
// Runs a block with the arguments; none does nothing.
template <class... A> void callBlock(Block<void(A...)> block, A... a) { backend::callBlock<A...>(block, a...); }

// libdispatch: once per predicate (zero-initialised, static), and the main queue.
void dispatchOnce(intptr_t* predicate, void (*fn)(void*), void* context);
void dispatchAsyncMain(void (*fn)(void*), void* context);
void dispatchAfterMain(int64_t nanoseconds, void (*fn)(void*), void* context);

// Strings: a new NSString of UTF-8 text, unowned (none for none), and a string's UTF-8 text, valid
// while the string lives ("" for none or an object that is no string).
Id string(const char* utf8);
const char* utf8(Id string);

// The system log, one line: NSLog(@"%@", message).
void log(Id message);
// A Darwin notification.
void notifyPost(const char* name);
// Plain memory for the deliverables' own small records (the C library's malloc and free): none
// when no memory is left. Nothing is constructed; the records are plain data.
void* allocate(size_t size);
void deallocate(void* memory);
// A uniformly distributed 32-bit number from the system's generator (arc4random).
uint32_t random32();
// dlopen; none when the library cannot be loaded.
void* openLibrary(const char* path, int mode);

} // namespace rt
