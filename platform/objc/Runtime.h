#pragma once
// The process-wide class table. One instance per process, in this shared library, so the host
// executable and every library the loader injects see the same classes.
#include "Class.h"

#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace objc {

class Runtime {
public:
    // Registers a class under its name. The superclass must exist (none only for root classes);
    // a second class of the same name stops the process. `factory` makes a fresh instance with
    // a +1 reference, or is none for classes that are never instantiated.
    static Class* registerClass(std::string_view name, std::string_view superName, Class::Factory factory,
                                const std::type_info* cppType);

    // None when no class of that name is loaded.
    static Class* getClass(std::string_view name) noexcept;
    // The registered class whose factory makes the given C++ type, or none.
    static Class* classForType(const std::type_info& cppType) noexcept;
    static size_t classCount() noexcept;
    // Every class (not meta classes) with its count of live instances, in name order: what the
    // platform's heap tool reports. Thread-safe; counts move while other threads make objects.
    static std::vector<std::pair<std::string, int64_t>> liveInstances();

    // Adds a method to the class itself (its own table); replaces an own method of that name.
    static void addMethod(Class* cls, Sel s, Imp imp, SigId sig);
    static void addIvar(Class* cls, std::string_view name, SigId type, size_t offset);

    // Installs imp as cls's own implementation of s and returns the implementation that a
    // message to cls ran before (its own, or the inherited one), none when it answered no such
    // message. The superclass is never touched. A signature that differs from the one in force
    // stops the process. Thread-safe.
    static Imp replaceMethod(Class* cls, Sel s, Imp imp, SigId sig);

    // The method that a message to an object of class cls runs, or none.
    static const Method* findMethod(const Class* cls, Sel s) noexcept { return cls ? cls->lookup(s) : nullptr; }

    // Raises NSInvalidArgumentException, "-[Class selector]: unrecognized selector sent to
    // instance 0x…", as the platform does.
    [[noreturn]] static void unrecognizedSelector(const Object* receiver, Sel s);
    [[noreturn]] static void signatureMismatch(const Object* receiver, Sel s, SigId registered, SigId sent);
    [[noreturn]] static void fatal(const std::string& message);
};

// The class whose factory makes T; stops the process when T was never registered.
template <class T> Class* classOf() {
    static std::atomic<Class*> cached{nullptr};
    Class* c = cached.load(std::memory_order_acquire);
    if (!c) {
        c = Runtime::classForType(typeid(T));
        if (!c) Runtime::fatal(std::string("no class registered for C++ type ") + typeid(T).name());
        cached.store(c, std::memory_order_release);
    }
    return c;
}

// Makes a T with its registered class as isa and hands back the only reference.
template <class T, class... A> Ref<T> make(A&&... args) {
    T* o = new T(std::forward<A>(args)...);
    o->setIsa(classOf<T>());
    return Ref<T>::adopt(o);
}

inline Class* getClass(std::string_view name) noexcept { return Runtime::getClass(name); }

} // namespace objc
