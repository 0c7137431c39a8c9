#include "Runtime.h"

#include "ClassBuilder.h"
#include "Exception.h"
#include "RuntimeLock.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace objc {

namespace {
struct ClassTable {
    std::map<std::string, Class*, std::less<>> byName;
    std::map<std::string, Class*> byCppType; // keyed by mangled name: type_info objects may differ across libraries
    std::vector<const void*> retiredCaches;
};
ClassTable& classTable() {
    static auto* t = new ClassTable; // classes live until the process ends
    return *t;
}
} // namespace

// Recursive, so a thread that holds it can call another function that locks it again. It is
// allocated once and never destroyed, so static destructors can still lock it.
std::recursive_mutex& runtimeLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

void retireCache(const void* cache) { classTable().retiredCaches.push_back(cache); }

Class* Runtime::registerClass(std::string_view name, std::string_view superName, Class::Factory factory,
                              const std::type_info* cppType) {
    std::lock_guard guard(runtimeLock());
    ClassTable& t = classTable();
    if (t.byName.count(name)) fatal("class " + std::string(name) + " is already registered");
    Class* super = nullptr;
    if (!superName.empty()) {
        auto it = t.byName.find(superName);
        if (it == t.byName.end())
            fatal("class " + std::string(name) + " names an unknown superclass " + std::string(superName));
        super = it->second;
    }
    Class* rootMeta = nullptr;
    for (Class* c = super; c; c = c->super_) rootMeta = c->isa();
    auto* cls = new Class(std::string(name), super, false);
    auto* meta = new Class(std::string(name), super ? super->isa() : cls, true);
    if (!rootMeta) rootMeta = meta; // a root class: its meta class is its own root meta class
    meta->setIsa(rootMeta);
    cls->setIsa(meta);
    cls->factory_ = factory;
    if (super) cls->sendsDealloc_.store(super->sendsDealloc_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // Classes are never freed: hold a reference that is never given back.
    cls->retain();
    meta->retain();
    (super ? super : cls)->subclasses_.push_back(super ? cls : meta);
    if (super) super->isa()->subclasses_.push_back(meta);
    t.byName.emplace(std::string(name), cls);
    if (cppType && factory) t.byCppType.emplace(cppType->name(), cls); // the first class of a C++ type is the one make<T> builds
    return cls;
}

Class* Runtime::getClass(std::string_view name) noexcept {
    std::lock_guard guard(runtimeLock());
    auto& t = classTable();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

Class* Runtime::classForType(const std::type_info& cppType) noexcept {
    std::lock_guard guard(runtimeLock());
    auto& t = classTable();
    auto it = t.byCppType.find(cppType.name());
    return it == t.byCppType.end() ? nullptr : it->second;
}

size_t Runtime::classCount() noexcept {
    std::lock_guard guard(runtimeLock());
    return classTable().byName.size();
}

std::vector<std::pair<std::string, int64_t>> Runtime::liveInstances() {
    std::lock_guard guard(runtimeLock());
    std::vector<std::pair<std::string, int64_t>> out;
    out.reserve(classTable().byName.size());
    for (const auto& [name, cls] : classTable().byName) out.emplace_back(name, cls->liveInstanceCount());
    return out;
}

void Runtime::addMethod(Class* cls, Sel s, Imp imp, SigId sig) {
    std::lock_guard guard(runtimeLock());
    auto it = cls->methods_.find(s);
    if (it != cls->methods_.end()) {
        it->second->sig = sig;
        it->second->imp.store(imp, std::memory_order_release);
    } else {
        cls->methods_.emplace(s, std::unique_ptr<Method>(new Method{s, sig, {imp}}));
    }
    // A class below the root that defines `dealloc` has it sent at its instances' last release.
    if (!cls->isMeta_ && cls->super_ && s->name == "dealloc") cls->markSendsDealloc();
    cls->flushCache();
}

void Runtime::addIvar(Class* cls, std::string_view name, SigId type, size_t offset) {
    std::lock_guard guard(runtimeLock());
    cls->ivars_.push_back(Ivar{std::string(name), type, offset});
}

Imp Runtime::replaceMethod(Class* cls, Sel s, Imp imp, SigId sig) {
    std::lock_guard guard(runtimeLock());
    const Method* current = cls->findUncached(s);
    if (current && current->sig != sig)
        fatal("replacement for " + std::string(cls->isMeta_ ? "+[" : "-[") + cls->name() + " " + s->name +
              "] has type " + sig->text + ", the method has " + current->sig->text);
    auto own = cls->methods_.find(s);
    if (own != cls->methods_.end()) {
        // The method is the class's own: swap in place; every cache already points at it.
        return own->second->imp.exchange(imp, std::memory_order_acq_rel);
    }
    Imp previous = current ? current->imp.load(std::memory_order_acquire) : nullptr;
    cls->methods_.emplace(s, std::unique_ptr<Method>(new Method{s, sig, {imp}}));
    if (!cls->isMeta_ && cls->super_ && s->name == "dealloc") cls->markSendsDealloc();
    cls->flushCache(); // this class and its subclasses may have cached the inherited method
    return previous;
}

void Runtime::fatal(const std::string& message) {
    std::fprintf(stderr, "objc: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

void Runtime::unrecognizedSelector(const Object* receiver, Sel s) {
    const Class* c = receiver->isa();
    // A receiver whose isa is a meta class is itself a class, which selects the + form. The meta
    // class was created with the name of its class, so c->name() fits both.
    bool classLevel = c->isMetaClass();
    char addr[32];
    std::snprintf(addr, sizeof addr, "%p", static_cast<const void*>(receiver));
    Exception::raise(NSInvalidArgumentException, std::string(classLevel ? "+[" : "-[") + c->name() + " " + s->name +
                                                     "]: unrecognized selector sent to " +
                                                     (classLevel ? "class " : "instance ") + addr);
}

void Runtime::signatureMismatch(const Object* receiver, Sel s, SigId registered, SigId sent) {
    const Class* c = receiver->isa();
    fatal(std::string(c->isMetaClass() ? "+[" : "-[") + c->name() + " " + s->name + "]: sent as " + sent->text +
          " but the method is " + registered->text);
}

// The root class. Its class-level side falls back to its instance methods, as on the platform.
namespace {
Id rootAlloc(Object* o, Sel) { return self<Class>(o)->createInstance(); }
Id rootNew(Object* o, Sel) {
    Id fresh = self<Class>(o)->createInstance();
    return send<Id>(fresh, "init");
}
Id rootInit(Object* o, Sel) { return Id(o); }
Id rootSelf(Object* o, Sel) { return Id(o); }
Id rootClass(Object* o, Sel) {
    const Class* c = o->isa();
    return Id(c->isMetaClass() ? self<Class>(o) : const_cast<Class*>(c));
}
bool rootResponds(Object* o, Sel, Sel s) { return respondsTo(o, s); }
bool rootIsKindOfClass(Object* o, Sel, Id cls) {
    auto* c = dynamic_cast<Class*>(cls.get());
    return c && isKindOf(o, c);
}
bool rootIsEqual(Object* o, Sel, Id other) { return o->isEqual(other.get()); }
// The end of every dealloc chain: frees the object.
void rootDealloc(Object* o, Sel) { delete o; }

[[maybe_unused]] const bool registered = [] {
    define<Object>("NSObject", "")
        .classMethod("alloc", &rootAlloc)
        .classMethod("new", &rootNew)
        .method("init", &rootInit)
        .method("self", &rootSelf)
        .method("class", &rootClass)
        .method("respondsToSelector:", &rootResponds)
        .method("isKindOfClass:", &rootIsKindOfClass)
        .method("isEqual:", &rootIsEqual)
        .method("dealloc", &rootDealloc)
        .method<&Object::hash>("hash");
    return true;
}();
} // namespace

} // namespace objc
