/*
 * Keeps caller-owned fields in step with a preferences domain, and offers the same operations as
 * messages. A registry hands out one store for each domain object, and making a store adds an
 * observer to that domain. Binding a field writes it once and records it; from then on a change in
 * the domain runs the observer, which rewrites the recorded fields under the store's mutex. The
 * store caches no values: reads and writes go straight to the domain, so a write reaches the
 * fields only by way of the observer.
 */
#include "Store.h"

#include "foundation/Array.h"
#include "foundation/Number.h"
#include "foundation/String.h"

#include <map>

namespace settingskit {

namespace {

// The kinds a property list can hold; a bound object accepts values of its default's kind.
enum class Kind { None, String, Number, Array, Dictionary, Other };

Kind kindOf(const Id& o) {
    if (!o) return Kind::None;
    if (objc::cast<ns::String>(o)) return Kind::String;
    if (objc::cast<ns::Number>(o)) return Kind::Number;
    if (objc::cast<ns::Array>(o)) return Kind::Array;
    if (objc::cast<ns::Dictionary>(o)) return Kind::Dictionary;
    return Kind::Other;
}

// A string default accepts any string and turns the number 42 away. A none value has the kind
// None, so it matches no default that is an object.
bool acceptsForDefault(const Id& value, const Id& defaultValue) {
    if (!defaultValue) return true;
    Kind k = kindOf(defaultValue);
    // Other covers every remaining class, so comparing kinds would let two unrelated classes
    // match; the classes themselves are compared instead.
    if (k == Kind::Other) return value && value->isa() == defaultValue->isa();
    return kindOf(value) == k;
}

// The key is the domain object's address, which stays valid because domains live until the process
// ends. The mutex guards the map.
struct Registry {
    std::mutex mutex;
    std::map<const cfprefs::AppDomain*, Ref<Store>> stores;
};

Registry& registry() {
    // Never destroyed: stores and their bound fields live until the process ends.
    static Registry* r = new Registry();
    return *r;
}

} // namespace

bool Store::isValidIdentifier(std::string_view domain) noexcept { return cfprefs::AppDomain::isValidAppId(domain); }

Ref<Store> Store::preferencesForIdentifier(std::string domain) {
    cfprefs::AppDomain* appDomain = cfprefs::AppDomain::forAppId(domain);
    if (!appDomain) return nullptr;

    Registry& r = registry();
    // Held across both the lookup and the insertion, so two threads asking for a new domain at
    // once cannot each make a store.
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.stores.find(appDomain);
    if (found != r.stores.end()) return found->second;

    auto store = objc::make<Store>(Private{}, *appDomain);
    r.stores.emplace(appDomain, store);
    Store* raw = store.get(); // kept alive by the registry for the process's life
    // Added only on the path that makes the store, so one change refreshes the bindings once,
    // however often the store is asked for.
    appDomain->addObserver([raw] { raw->refreshBindings(); });
    return store;
}

Store::Store(Private, cfprefs::AppDomain& domain) : domain_(domain) {}

// The caller holds mutex_. The value is read from the domain here, so the same code serves the
// first write and every later refresh.
void Store::applyLocked(const Binding& b) const {
    Id v = domain_.value(b.key);
    if (b.boolField) {
        if (auto n = objc::cast<ns::Number>(v)) *b.boolField = n->boolValue();
        else if (auto s = objc::cast<ns::String>(v)) *b.boolField = s->boolValue();
        else *b.boolField = b.boolDefault;
    } else {
        // With the default "Corbelle", a stored 7 or a removed key gives "Corbelle". With no
        // default, a removed key gives none.
        Id value = (v && acceptsForDefault(v, b.objectDefault)) ? v : b.objectDefault;
        if (b.objectField) {
            *b.objectField = std::move(value);
        } else {
            // The new reference is in place before the old one is released, so the variable never
            // points at a released object, and writing the same object again keeps it alive.
            objc::Object* before = *b.plainField;
            *b.plainField = value.leak();
            if (before) before->release();
        }
    }
}

void Store::refreshBindings() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The observer is not told which key changed, so every binding is applied again.
    for (const Binding& b : bindings_) applyLocked(b);
}

void Store::bind(Binding b) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Writing and recording share one lock: a change made in between waits in refreshBindings()
    // and then finds the new binding in the list.
    applyLocked(b);
    bindings_.push_back(std::move(b));
}

void Store::registerBool(bool* field, std::string key, bool defaultValue) {
    // A binding without a field must not be recorded, since applyLocked() would fall through to
    // its last case and write through a null pointer.
    if (!field) return;
    Binding b;
    b.key = std::move(key);
    b.boolField = field;
    b.boolDefault = defaultValue;
    bind(std::move(b));
}

void Store::registerObject(Id* field, std::string key, Id defaultValue) {
    if (!field) return;
    Binding b;
    b.key = std::move(key);
    b.objectField = field;
    b.objectDefault = std::move(defaultValue);
    bind(std::move(b));
}

void Store::registerObject(objc::Object** field, std::string key, Id defaultValue) {
    if (!field) return;
    Binding b;
    b.key = std::move(key);
    b.plainField = field;
    b.objectDefault = std::move(defaultValue);
    bind(std::move(b));
}

// The fields keep their last values. A plain variable also keeps its reference, which is then its
// owner's to release.
void Store::unbindAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    bindings_.clear();
}

Id Store::objectForKey(const std::string& key) const { return domain_.value(key); }

bool Store::boolForKey(const std::string& key, bool defaultValue) const {
    Id v = objectForKey(key);
    if (auto n = objc::cast<ns::Number>(v)) return n->boolValue();
    if (auto s = objc::cast<ns::String>(v)) return s->boolValue();
    return defaultValue;
}

// The bindings follow through the domain's observer, as they do for any other writer.
void Store::setObject(Id value, const std::string& key) { domain_.setValue(key, std::move(value)); }

bool Store::synchronize() { return domain_.synchronize(); }

void Store::reload() { domain_.reload(); }

size_t Store::pendingChanges() const { return domain_.pendingChanges(); }

void Store::registerClass() {
    using objc::Object;
    using objc::Sel;
    using objc::self;
    // A store exists once per domain, so plain creation ("new", "alloc") is a programming error
    // that stops the process, as it does on the platform; the factory also lets make<> find
    // the class.
    objc::Class::Factory refuse = []() -> Object* {
        objc::Runtime::fatal("HBPreferences: create a store with +preferencesForIdentifier:");
    };
    objc::ClassBuilder(objc::Runtime::registerClass("HBPreferences", "NSObject", refuse, &typeid(Store)))
        .classMethod("preferencesForIdentifier:",
                     +[](Object*, Sel, Id domain) -> Id { return Store::preferencesForIdentifier(ns::text(domain)); })
        .method("identifier", +[](Object* o, Sel) -> Id { return ns::str(self<Store>(o)->identifier()); })
        .method("objectForKey:", +[](Object* o, Sel, Id key) -> Id { return self<Store>(o)->objectForKey(ns::text(key)); })
        .method("boolForKey:", +[](Object* o, Sel, Id key) -> bool { return self<Store>(o)->boolForKey(ns::text(key), false); })
        .method("boolForKey:default:",
                +[](Object* o, Sel, Id key, bool def) -> bool { return self<Store>(o)->boolForKey(ns::text(key), def); })
        // The platform's bindings: the address of a BOOL, and of an `id` variable that holds its own
        // reference (the store releases it when it writes the next value).
        .method("registerBool:default:forKey:",
                +[](Object* o, Sel, bool* field, bool def, Id key) { self<Store>(o)->registerBool(field, ns::text(key), def); })
        .method("registerObject:default:forKey:",
                +[](Object* o, Sel, void* field, Id def, Id key) {
                    // The address arrives untyped. The variable behind it must be null or own the
                    // object it points at, because the first write already releases what it held.
                    self<Store>(o)->registerObject(static_cast<Object**>(field), ns::text(key), std::move(def));
                })
        .method("setObject:forKey:", +[](Object* o, Sel, Id value, Id key) { self<Store>(o)->setObject(value, ns::text(key)); })
        .method("removeObjectForKey:", +[](Object* o, Sel, Id key) { self<Store>(o)->setObject(nullptr, ns::text(key)); })
        .method<&Store::synchronize>("synchronize");
}

} // namespace settingskit
