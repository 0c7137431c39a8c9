// The phone's shim over the Objective-C runtime's C API, libdispatch, the system log, the notify
// centre and the dynamic loader. Only what both the phone's runtime and GNU's export is named
// here; what differs between them is in rt/Abi.h.
#include "rt/Runtime.h"

extern "C" {
rt::Sel sel_registerName(const char* name);
const char* sel_getName(rt::Sel s);
rt::Class objc_getClass(const char* name);
const char* class_getName(rt::Class cls);
rt::abi::Bool class_respondsToSelector(rt::Class cls, rt::Sel s);
rt::Class objc_allocateClassPair(rt::Class superclass, const char* name, size_t extraBytes);
void objc_registerClassPair(rt::Class cls);
rt::abi::Bool class_addIvar(rt::Class cls, const char* name, size_t size, uint8_t alignment, const char* types);
void* class_getInstanceVariable(rt::Class cls, const char* name);
ptrdiff_t ivar_getOffset(void* ivar);
const char* ivar_getTypeEncoding(void* ivar);

struct dispatch_queue_s;
// The type stays incomplete because only the queue's address is used.
extern dispatch_queue_s _dispatch_main_q;
void dispatch_once_f(intptr_t* predicate, void* context, void (*fn)(void*));
void dispatch_async_f(dispatch_queue_s* queue, void* context, void (*fn)(void*));
uint64_t dispatch_time(uint64_t when, int64_t delta);
void dispatch_after_f(uint64_t when, dispatch_queue_s* queue, void* context, void (*fn)(void*));

void NSLog(rt::Id format, ...);
uint32_t notify_post(const char* name);
void* dlopen(const char* path, int mode);
uint32_t arc4random(void);
void* malloc(size_t size);
void free(void* p);
}

namespace rt {

Sel sel(const char* name) { return sel_registerName(name); }
const char* selName(Sel s) { return s ? sel_getName(s) : ""; }
Class getClass(const char* name) { return objc_getClass(name); }
Class classOf(Id object) { return abi::classOf(object); }
// A class is itself an object whose class is its metaclass, the place where class methods are
// added.
Class metaClassOf(Class cls) { return abi::classOf(asId(cls)); }
Class superclassOf(Class cls) { return cls ? abi::superclassOf(cls) : nullptr; }
const char* className(Class cls) { return cls ? class_getName(cls) : "nil"; }
// Asks the runtime about the class instead of messaging the object. For a class object this tests
// its class methods.
bool respondsTo(Id object, Sel s) { return object && class_respondsToSelector(abi::classOf(object), s); }

// Climbs from the object's own class to the root by pointer comparison, sending no message. A null
// object has no class, so the loop never starts and the answer is false.
bool isKindOf(Id object, Class cls) {
    if (!cls) return false;
    for (Class c = classOf(object); c; c = abi::superclassOf(c)) {
        if (c == cls) return true;
    }
    return false;
}

Id retain(Id object) { return object ? abi::retain(object) : nullptr; }
void release(Id object) {
    if (object) abi::release(object);
}
Id autorelease(Id object) { return object ? abi::autorelease(object) : nullptr; }

// Pools nest, so the token must be popped in reverse order of pushing, which scoped objects do by
// themselves.
AutoreleasePool::AutoreleasePool() : token_(abi::pushPool()) {}
AutoreleasePool::~AutoreleasePool() { abi::popPool(token_); }

Class allocateClassPair(Class superclass, const char* name) { return objc_allocateClassPair(superclass, name, 0); }
// The alignment is a power of two given by its exponent: 3 means 8 bytes. Call it between
// allocateClassPair and registerClassPair, as a registered class is refused.
bool addIvar(Class cls, const char* name, size_t size, uint8_t alignLog2, const char* types) {
    return cls && class_addIvar(cls, name, size, alignLog2, types);
}
void registerClassPair(Class cls) {
    if (cls) objc_registerClassPair(cls);
}
// Returns -1 for a null class or a missing variable. Test for it before forming an address, since
// ivarAddress adds the offset unchecked.
ptrdiff_t ivarOffset(Class cls, const char* name) {
    void* ivar = cls ? class_getInstanceVariable(cls, name) : nullptr;
    return ivar ? ivar_getOffset(ivar) : -1;
}
bool ivarHoldsObject(Class cls, const char* name) {
    void* ivar = cls ? class_getInstanceVariable(cls, name) : nullptr;
    const char* type = ivar ? ivar_getTypeEncoding(ivar) : nullptr;
    // Object types are encoded with a leading "@", so "@" gives true and "q", a 64-bit integer,
    // gives false.
    return type && type[0] == '@';
}

// The platform's function takes the context before the function, the reverse of this one.
void dispatchOnce(intptr_t* predicate, void (*fn)(void*), void* context) { dispatch_once_f(predicate, context, fn); }
void dispatchAsyncMain(void (*fn)(void*), void* context) { dispatch_async_f(&_dispatch_main_q, context, fn); }
void dispatchAfterMain(int64_t nanoseconds, void (*fn)(void*), void* context) {
    dispatch_after_f(dispatch_time(0, nanoseconds), &_dispatch_main_q, context, fn); // 0: DISPATCH_TIME_NOW
}

// The result is autoreleased: retain it to keep it beyond the current pool. Null text is stopped
// here because stringWithUTF8String: does not accept it.
Id string(const char* utf8) {
    return utf8 ? send<Id, const char*>(getClass("NSString"), sel("stringWithUTF8String:"), utf8) : nullptr;
}
// The class test keeps UTF8String from being sent to an object that lacks it, and covers null too.
// The text belongs to the string or the pool, so copy it if it must last.
const char* utf8(Id string) {
    if (!isKindOf(string, getClass("NSString"))) return "";
    const char* text = send<const char*>(string, sel("UTF8String"));
    return text ? text : "";
}

void log(Id message) {
    // One format object for the process: NSLog takes a format, never the message itself, so a
    // message holding "%" prints as it is.
    static intptr_t once = 0;
    static Id format = nullptr;
    dispatchOnce(
        &once,
        [](void*) {
            // Without the retain, the first caller's pool would free the string while the static
            // pointer still referred to it.
            format = retain(string("%@"));
        },
        nullptr);
    NSLog(format, message);
}

void notifyPost(const char* name) { notify_post(name); }
void* openLibrary(const char* path, int mode) { return dlopen(path, mode); }
uint32_t random32() { return arc4random(); }
void* allocate(size_t size) { return malloc(size); }
void deallocate(void* memory) { free(memory); }

} // namespace rt
