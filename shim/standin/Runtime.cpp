// The stand-in's shim: the stand-in runtime, the loader's replacement, its foundation's once,
// main queue, log, notify centre and dynamic loader. The stand-in runtime keeps no autorelease
// pools, so this side keeps them, one stack per thread, as the platform does.
#include "rt/Runtime.h"

#include "common/OncePredicate.h"
#include "foundation/DynamicLoader.h"
#include "foundation/Log.h"
#include "foundation/NotifyCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rt {

namespace {
struct PoolStack {
    std::vector<objc::Object*> objects;
    std::vector<size_t> marks; // where each open pool begins
};
thread_local PoolStack pools;

// Instance variables of class pairs: per class, its own variables and the size of all of them
// with its superclasses'.
struct AddedIvar {
    std::string name;
    ptrdiff_t offset;
    bool object; // of type `id`
};
struct AddedIvars {
    std::vector<AddedIvar> own;
    size_t size = 0; // of this class's and every superclass's added variables
};
std::mutex ivarMutex;
std::unordered_map<const objc::Class*, AddedIvars>& addedIvars() {
    static auto* m = new std::unordered_map<const objc::Class*, AddedIvars>; // lives until the process ends
    return *m;
}
// Class pairs made and not yet registered: only these take instance variables, as on the platform
// (never a registered class, a class of the platform's own or a class-level side).
std::unordered_set<const objc::Class*>& unregisteredPairs() {
    static auto* s = new std::unordered_set<const objc::Class*>; // lives until the process ends
    return *s;
}
// Offsets of the stand-in classes' own instance variables (members of their C++ objects) carry
// this mark, so that an address is found in the object itself rather than in the added storage.
constexpr ptrdiff_t memberMark = ptrdiff_t{1} << 48;

size_t addedSize(const objc::Class* cls) {
    for (; cls; cls = cls->superclass()) {
        auto it = addedIvars().find(cls);
        if (it != addedIvars().end()) return it->second.size;
    }
    return 0;
}
} // namespace

namespace backend {
Id autoreleaseHandedOver(objc::Object* o) {
    if (pools.marks.empty()) {
        // As the platform: nothing releases it, and the log says so.
        std::fprintf(stderr, "objc: %s %p autoreleased with no pool in place - just leaking\n",
                     o->isa() ? o->isa()->name().c_str() : "object", static_cast<void*>(o));
        return shimId(o);
    }
    pools.objects.push_back(o);
    return shimId(o);
}

void* ivarAddress(Id object, ptrdiff_t offset) {
    objc::Object* o = backend::object(object);
    if (offset & memberMark) return reinterpret_cast<char*>(o) + (offset & ~memberMark);
    size_t size;
    {
        std::lock_guard lock(ivarMutex);
        size = addedSize(o->isa());
    }
    return static_cast<char*>(o->addedInstanceVariables(size)) + offset;
}
} // namespace backend

using backend::object;
using backend::shimId;
using backend::standinClass;
using backend::standinSel;

AutoreleasePool::AutoreleasePool() : token_(nullptr) { pools.marks.push_back(pools.objects.size()); }
AutoreleasePool::~AutoreleasePool() {
    const size_t mark = pools.marks.back();
    // A release may autorelease more into this pool; those go too.
    while (pools.objects.size() > mark) {
        objc::Object* o = pools.objects.back();
        pools.objects.pop_back();
        o->release();
    }
    pools.marks.pop_back();
}

Sel sel(const char* name) { return backend::shimSel(objc::sel(name)); }
const char* selName(Sel s) { return s ? standinSel(s)->name.c_str() : ""; }
Class getClass(const char* name) { return reinterpret_cast<Class>(objc::getClass(name)); }
Class classOf(Id o) { return o ? reinterpret_cast<Class>(object(o)->isa()) : nullptr; }
Class metaClassOf(Class cls) { return cls ? reinterpret_cast<Class>(standinClass(cls)->metaClass()) : nullptr; }
Class superclassOf(Class cls) { return cls ? reinterpret_cast<Class>(standinClass(cls)->superclass()) : nullptr; }
const char* className(Class cls) { return cls ? standinClass(cls)->name().c_str() : "nil"; }
bool respondsTo(Id o, Sel s) { return objc::respondsTo(object(o), standinSel(s)); }
bool isKindOf(Id o, Class cls) { return objc::isKindOf(object(o), standinClass(cls)); }

Id retain(Id o) {
    if (o) object(o)->retain();
    return o;
}
void release(Id o) {
    if (o) object(o)->release();
}
Id autorelease(Id o) { return o ? backend::autoreleaseHandedOver(object(o)) : nullptr; }

Class allocateClassPair(Class superclass, const char* name) {
    // As the platform: none for a name already taken.
    if (!superclass || !name || objc::getClass(name)) return nullptr;
    objc::Class* made = objc::Runtime::registerClass(name, standinClass(superclass)->name(), nullptr, nullptr);
    if (!made) return nullptr;
    std::lock_guard lock(ivarMutex);
    unregisteredPairs().insert(made);
    return reinterpret_cast<Class>(made);
}

bool addIvar(Class cls, const char* name, size_t size, uint8_t alignLog2, const char* types) {
    if (!cls || !name || alignLog2 > 4) return false;
    std::lock_guard lock(ivarMutex);
    objc::Class* c = standinClass(cls);
    if (!unregisteredPairs().count(c)) return false;
    AddedIvars& mine = addedIvars()[c];
    for (const AddedIvar& v : mine.own)
        if (v.name == name) return false;
    if (mine.own.empty()) mine.size = addedSize(c->superclass());
    const size_t align = size_t{1} << alignLog2;
    const size_t offset = (mine.size + align - 1) / align * align;
    mine.own.push_back({name, static_cast<ptrdiff_t>(offset), types && types[0] == '@'});
    mine.size = offset + size;
    return true;
}

// The stand-in runtime knows a class pair from the moment it is made; registering ends only the
// time in which it takes instance variables.
void registerClassPair(Class cls) {
    std::lock_guard lock(ivarMutex);
    unregisteredPairs().erase(standinClass(cls));
}

namespace {
const AddedIvar* findAdded(Class cls, const char* name) {
    for (const objc::Class* c = standinClass(cls); c && name; c = c->superclass()) {
        auto it = addedIvars().find(c);
        if (it == addedIvars().end()) continue;
        for (const AddedIvar& v : it->second.own)
            if (v.name == name) return &v;
    }
    return nullptr;
}
} // namespace

bool ivarHoldsObject(Class cls, const char* name) {
    {
        std::lock_guard lock(ivarMutex);
        if (const AddedIvar* added = findAdded(cls, name)) return added->object;
    }
    const objc::Ivar* member = cls && name ? standinClass(cls)->instanceVariable(name) : nullptr;
    return member && member->type == objc::signatureOf<objc::Id>();
}

ptrdiff_t ivarOffset(Class cls, const char* name) {
    std::lock_guard lock(ivarMutex);
    if (const AddedIvar* added = findAdded(cls, name)) return added->offset;
    // A variable of the stand-in class's own C++ object: an object reference (one pointer, as an
    // `id` is) or a plain value.
    const objc::Ivar* member = cls && name ? standinClass(cls)->instanceVariable(name) : nullptr;
    return member ? memberMark | static_cast<ptrdiff_t>(member->offset) : -1;
}

Id string(const char* utf8) { return utf8 ? autorelease(shimId(ns::str(utf8).leak())) : nullptr; }
const char* utf8(Id s) {
    auto* text = objc::isKindOf(object(s), "NSString") ? static_cast<ns::String*>(object(s)) : nullptr;
    return text ? text->utf8().c_str() : "";
}

void dispatchOnce(intptr_t* predicate, void (*fn)(void*), void* context) { common::runOnce(predicate, fn, context); }
void dispatchAsyncMain(void (*fn)(void*), void* context) {
    ns::dispatchAsyncMain([fn, context] {
        AutoreleasePool pool;
        fn(context);
    });
}
void dispatchAfterMain(int64_t nanoseconds, void (*fn)(void*), void* context) {
    ns::dispatchAfterMain(nanoseconds, [fn, context] {
        AutoreleasePool pool;
        fn(context);
    });
}

void log(Id message) { ns::Log::write(objc::Id(object(message)) ? object(message)->description() : "(null)"); }
void notifyPost(const char* name) { ns::NotifyCenter::darwin().post(name ? name : ""); }
void* openLibrary(const char* path, int mode) { return path ? ns::DynamicLoader::open(path, mode) : nullptr; }
uint32_t random32() { return arc4random(); }
void* allocate(size_t size) { return std::malloc(size); }
void deallocate(void* memory) { std::free(memory); }

} // namespace rt
