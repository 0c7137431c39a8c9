#pragma once
// The package's preferences store: one per domain and process, registered in the runtime as
// "HBPreferences" (an NSObject subclass). It binds fields to keys with defaults on top of the
// platform's domain (cfprefs::AppDomain), whose values it reads and writes: what anyone in the
// process sets through the platform's calls reaches the bound fields too.
//
// Bound fields always hold the key's current value, or the default when the domain holds none
// or holds a value of the wrong type. They are written on the thread that binds them or that
// changes or synchronises the domain in this process (through the store or the platform's
// calls), and on the main thread (from its run loop) when another process synchronises a change. Callers only read them, and must keep them alive for the process's
// life (the store is never destroyed) or call unbindAll() before they end.
#include "cfprefs/AppDomain.h"

#include "objc/objc.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace settingskit {

using objc::Id;
using objc::Ref;

class Store : public objc::Object {
    struct Private {};

public:
    static void registerClass();
    // The store of a domain, the same object on every call in a process (for the same device
    // root). A domain is a file name: only [A-Za-z0-9._-], no "..", and a leading dot only
    // before a letter or digit (".GlobalPreferences"). Any other identifier is refused with a
    // message on standard error, and the result is none.
    static Ref<Store> preferencesForIdentifier(std::string domain);
    static bool isValidIdentifier(std::string_view domain) noexcept;

    Store(Private, cfprefs::AppDomain& domain);

    const std::string& identifier() const noexcept { return domain_.appId(); }
    const std::string& hostPath() const noexcept { return domain_.hostPath(); }

    // Binds *field to key: written at once and on every change of the key's value. A number or
    // a string is read by its boolValue, as boolForKey reads it ("NO" false, "YES" true);
    // anything else (an array, say) leaves the field at the default.
    void registerBool(bool* field, std::string key, bool defaultValue);
    // Binds *field to key; the store holds the reference it writes there. A value whose kind
    // (string, number, array, dictionary) differs from the default's leaves the field at the
    // default; a none default accepts any value.
    void registerObject(Id* field, std::string key, Id defaultValue);
    // The same for a plain object variable, as the platform's store binds an `id`: the variable
    // holds a reference of its own, which the store releases when it writes the next value.
    void registerObject(objc::Object** field, std::string key, Id defaultValue);

    // Stops writing into every field bound so far. For owners whose fields end before the
    // process does (tests, benchmarks); the library's record lives as long as the process.
    void unbindAll();

    // None when the domain holds no value for the key.
    Id objectForKey(const std::string& key) const;
    // A number or a string (by its boolValue) read as a boolean; the default otherwise.
    bool boolForKey(const std::string& key, bool defaultValue) const;
    // Changes the value at once in this store and its bindings; none removes the key. The
    // change reaches the file, and other processes, with the next synchronize().
    void setObject(Id value, const std::string& key);

    // Writes the changes made since the last successful synchronize onto the file as it is now
    // (other keys keep what other processes wrote) and refreshes the store from the result.
    // With no changes pending it only re-reads the file. Returns false, with a message on
    // standard error, when the write fails; the changes then stay pending.
    bool synchronize();

    // Re-reads the file and refreshes the bindings; pending changes stay on top.
    void reload();

    // Changes not yet written.
    size_t pendingChanges() const;

private:
    struct Binding {
        std::string key;
        bool* boolField = nullptr;
        Id* objectField = nullptr;
        objc::Object** plainField = nullptr;
        bool boolDefault = false;
        Id objectDefault;
    };

    // Called by the domain after each change of its values.
    void refreshBindings();
    void applyLocked(const Binding& b) const;
    // Takes the mutex, sets the field from the domain now, and keeps the binding for later changes.
    void bind(Binding b);

    cfprefs::AppDomain& domain_; // lives until the process ends
    std::mutex mutex_;           // guards bindings_; taken before the domain's own lock
    std::vector<Binding> bindings_;
};

} // namespace settingskit
