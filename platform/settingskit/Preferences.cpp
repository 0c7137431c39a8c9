/*
 * Keeps one store per preference domain and mirrors its values into fields that callers have
 * bound. A read looks first at the changes not yet saved and then at the values last taken from
 * the file; setObject adds to those changes and synchronize writes them out. Whenever file values
 * are adopted, by synchronize or by the watcher calling reload, the bound fields are set again.
 * Methods ending in Locked expect the caller to hold mutex_, which guards the values, the pending
 * changes and the bindings.
 */
#include "Preferences.h"

#include "DomainWatcher.h"

#include "foundation/Array.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Number.h"
#include "foundation/String.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace settingskit {

namespace {

constexpr std::string_view preferencesDirectory = "/var/mobile/Library/Preferences/";
// Leaves room for ".plist.corrupt" within a file name's 255 bytes.
constexpr size_t maxIdentifierLength = 200;

// Spelled out rather than left to std::isalnum, which depends on the locale and is undefined for
// negative char values.
bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The kinds a property list can hold; a bound object accepts values of its default's kind.
enum class Kind { None, String, Number, Array, Dictionary, Other };

// No value gets a kind of its own, so it can't match the kind of a real default.
Kind kindOf(const Id& o) {
    if (!o) return Kind::None;
    if (objc::cast<ns::String>(o)) return Kind::String;
    if (objc::cast<ns::Number>(o)) return Kind::Number;
    if (objc::cast<ns::Array>(o)) return Kind::Array;
    if (objc::cast<ns::Dictionary>(o)) return Kind::Dictionary;
    return Kind::Other;
}

// Without a default there is no kind to compare with, so anything passes. With a string default, a
// stored number is turned down and the field keeps the default, so code that uses the field as a
// string never meets a number. Objects outside the four known kinds must have exactly the
// default's class.
bool acceptsForDefault(const Id& value, const Id& defaultValue) {
    if (!defaultValue) return true;
    Kind k = kindOf(defaultValue);
    if (k == Kind::Other) return value && value->isa() == defaultValue->isa();
    return kindOf(value) == k;
}

// This mutex guards the map alone; the values of a store are guarded by that store's own mutex_.
struct Registry {
    std::mutex mutex;
    std::map<std::string, Ref<Preferences>> stores; // by host path of the domain's file
};

Registry& registry() {
    // Never destroyed: stores and their bound fields live until the process ends.
    static Registry* r = new Registry();
    return *r;
}

} // namespace

// The domain becomes a file name, so the character set leaves out "/" and with it any way to name
// a directory. ".GlobalPreferences" passes, since a leading dot is allowed before a letter or
// digit; "." and ".-x" fail on that rule and "a..b" on the one before it. A name of 200 characters
// passes, one of 201 does not.
bool Preferences::isValidIdentifier(std::string_view domain) noexcept {
    if (domain.empty() || domain.size() > maxIdentifierLength) return false;
    for (char c : domain)
        if (!isAsciiAlnum(c) && c != '.' && c != '_' && c != '-') return false;
    if (domain.find("..") != std::string_view::npos) return false;
    if (domain.front() == '.' && (domain.size() < 2 || !isAsciiAlnum(domain[1]))) return false;
    return true;
}

Ref<Preferences> Preferences::preferencesForIdentifier(std::string domain) {
    if (!isValidIdentifier(domain)) {
        std::fprintf(stderr,
                     "settingskit: refusing preference domain \"%s\": a domain is a file name of letters, digits, "
                     "'.', '_' and '-', without \"..\"\n",
                     domain.c_str());
        return nullptr;
    }
    std::string hostPath = ns::DeviceRoot::resolve(std::string(preferencesDirectory) + domain + ".plist");
    if (hostPath.empty()) {
        std::fprintf(stderr, "settingskit: preference domain \"%s\" does not resolve on the device\n", domain.c_str());
        return nullptr;
    }

    Registry& r = registry();
    // Held from the look-up to the insertion, so two threads asking for the same domain at once
    // can't create two stores with separate pending changes.
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.stores.find(hostPath);
    if (found != r.stores.end()) return found->second;

    auto store = objc::make<Preferences>(Private{}, domain, hostPath);
    r.stores.emplace(hostPath, store);

    // The directory is created so that it can be watched before anyone has written a domain.
    std::filesystem::path file(hostPath);
    // With an error_code, a directory that can't be created does not throw; the store is still
    // returned.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    Preferences* raw = store.get(); // kept alive by the registry for the process's life
    DomainWatcher::shared().watch(file.parent_path().string(), file.filename().string(), [raw] { raw->reload(); });
    return store;
}

Preferences::Preferences(Private, std::string domain, std::string hostPath)
    : domain_(std::move(domain)), file_(std::move(hostPath)) {
    // The first read happens during construction, so values are there before the first binding is
    // registered.
    DomainFile::Snapshot snap = file_.read();
    if (snap.state == DomainFile::State::Unreadable)
        std::fprintf(stderr, "settingskit: %s; using defaults (the file is kept as .corrupt on the next write)\n",
                     snap.error.c_str());
    values_ = snap.values;
}

// The look-up tests for an entry, not for a value: a removal is pending as a key with none, and
// must hide the value still in the file. With "a" = 1 in the file and "a" pending as none, the
// answer is none.
Id Preferences::valueLocked(const std::string& key) const {
    auto p = pending_.find(key);
    if (p != pending_.end()) return p->second;
    return values_->objectForKey(key);
}

// Writes straight into the caller's variable. A missing or unsuitable value puts the default back,
// so removing a key resets its field.
void Preferences::applyLocked(const Binding& b) const {
    Id v = valueLocked(b.key);
    if (b.boolField) {
        auto n = objc::cast<ns::Number>(v);
        *b.boolField = n ? n->boolValue() : b.boolDefault;
    } else {
        *b.objectField = (v && acceptsForDefault(v, b.objectDefault)) ? v : b.objectDefault;
    }
}

// Pending changes outlive new file values: if the file now says true and an unsaved change says
// false, the bound field stays false.
void Preferences::adoptLocked(const Ref<ns::Dictionary>& fileValues) {
    values_ = fileValues;
    for (const Binding& b : bindings_) applyLocked(b);
}

// The field is set before this returns and written again on later changes, so it must stay valid
// until unbindAll. A null field is ignored.
void Preferences::registerBool(bool* field, std::string key, bool defaultValue) {
    if (!field) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Binding b;
    b.key = std::move(key);
    b.boolField = field;
    b.boolDefault = defaultValue;
    // Has to precede push_back, which moves the binding and leaves b without its key.
    applyLocked(b);
    bindings_.push_back(std::move(b));
}

void Preferences::registerObject(Id* field, std::string key, Id defaultValue) {
    if (!field) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Binding b;
    b.key = std::move(key);
    b.objectField = field;
    b.objectDefault = std::move(defaultValue);
    applyLocked(b);
    bindings_.push_back(std::move(b));
}

// The fields keep their last values; they just stop being updated.
void Preferences::unbindAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    bindings_.clear();
}

Id Preferences::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return valueLocked(key);
}

// Takes no lock here because objectForKey takes it, and std::mutex can't be locked twice by one
// thread.
bool Preferences::boolForKey(const std::string& key, bool defaultValue) const {
    Id v = objectForKey(key);
    if (auto n = objc::cast<ns::Number>(v)) return n->boolValue();
    if (auto s = objc::cast<ns::String>(v)) return s->boolValue();
    return defaultValue;
}

// Changes memory and the fields bound to this key; the file waits for synchronize. Setting a key
// twice keeps just the later value, and none records a removal.
void Preferences::setObject(Id value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_[key] = std::move(value);
    for (const Binding& b : bindings_)
        if (b.key == key) applyLocked(b);
}

bool Preferences::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    // With nothing to save, this is a plain refresh from the file.
    if (pending_.empty()) {
        DomainFile::Snapshot snap = file_.read();
        adoptLocked(snap.values);
        return true;
    }
    DomainFile::UpdateResult result = file_.update(pending_);
    // The pending changes stay, so reads still answer with them and the next synchronize tries
    // again.
    if (!result.ok) {
        std::fprintf(stderr, "settingskit: cannot save domain %s: %s (changes kept)\n", domain_.c_str(),
                     result.error.c_str());
        return false;
    }
    // Cleared before adopting, because valueLocked prefers pending entries and the bound fields
    // should now follow what the file holds.
    pending_.clear();
    adoptLocked(result.values);
    return true;
}

void Preferences::reload() {
    DomainFile::Snapshot snap = file_.read();
    std::lock_guard<std::mutex> lock(mutex_);
    adoptLocked(snap.values);
}

size_t Preferences::pendingChanges() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

namespace {
using objc::Object;
using objc::Sel;

// An unchecked cast, valid because the methods below are registered on this class and so receive
// its instances.
Preferences* self(Object* o) { return static_cast<Preferences*>(o); }

// The initializer runs during static initialization, which makes the class known to the runtime by
// name; the bool exists just to trigger it.
[[maybe_unused]] const bool registered = [] {
    // A store exists once per domain, so plain creation ("new", "alloc") is a programming error
    // that stops the process, as it does on the platform; the factory also lets make<> find
    // the class.
    objc::Class::Factory refuse = []() -> Object* {
        objc::Runtime::fatal("HBPreferences: create a store with +preferencesForIdentifier:");
    };
    objc::ClassBuilder(objc::Runtime::registerClass("HBPreferences", "NSObject", refuse, &typeid(Preferences)))
        .classMethod("preferencesForIdentifier:",
                     +[](Object*, Sel, Id domain) -> Id { return Preferences::preferencesForIdentifier(ns::text(domain)); })
        .method("identifier", +[](Object* o, Sel) -> Id { return ns::str(self(o)->identifier()); })
        .method("objectForKey:", +[](Object* o, Sel, Id key) -> Id { return self(o)->objectForKey(ns::text(key)); })
        .method("boolForKey:", +[](Object* o, Sel, Id key) -> bool { return self(o)->boolForKey(ns::text(key), false); })
        .method("boolForKey:default:",
                +[](Object* o, Sel, Id key, bool def) -> bool { return self(o)->boolForKey(ns::text(key), def); })
        .method("setObject:forKey:", +[](Object* o, Sel, Id value, Id key) { self(o)->setObject(value, ns::text(key)); })
        .method("removeObjectForKey:", +[](Object* o, Sel, Id key) { self(o)->setObject(nullptr, ns::text(key)); })
        .method("synchronize", +[](Object* o, Sel) -> bool { return self(o)->synchronize(); });
    return true;
}();
} // namespace

} // namespace settingskit
