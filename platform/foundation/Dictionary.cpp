/*
 * Looks up, prints and compares entries held in a map sorted by string key, and registers the
 * immutable and mutable classes with the object runtime. Messages arrive with object keys, which
 * text turns into strings before they reach the same methods that C++ callers use. The two ways in
 * differ on nil: the mutable messages raise an exception, while the C++ set takes a nil value as a
 * removal.
 */
#include "Dictionary.h"

#include "Array.h"
#include "String.h"

namespace ns {

Id Dictionary::objectForKey(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? Id() : it->second;
}

std::string Dictionary::stringForKey(const std::string& key) const { return text(objectForKey(key)); }

std::string Dictionary::description() const {
    std::string out = "{";
    // Entries come out in key order, as in "{ a = 1; b = 2; }", and an empty dictionary gives "{
    // }". Each value is called through, so the map must hold no empty Id.
    for (auto& [k, v] : entries_) out += " " + k + " = " + v->description() + ";";
    return out + " }";
}

bool Dictionary::isEqual(const Object* other) const {
    auto* d = dynamic_cast<const Dictionary*>(other);
    // With equal counts and unique keys, finding each of this side's keys in the other is enough;
    // no second pass the other way is needed. The cast also accepts a MutableDictionary, so the
    // two kinds can be equal.
    if (!d || d->entries_.size() != entries_.size()) return false;
    for (auto& [k, v] : entries_) {
        auto it = d->entries_.find(k);
        if (it == d->entries_.end() || !v->isEqual(it->second.get())) return false;
    }
    return true;
}

void MutableDictionary::set(const std::string& key, Id value) {
    if (value) entries_[key] = std::move(value);
    else entries_.erase(key);
}

Ref<Dictionary> dictionary(Dictionary::Map m) { return objc::make<Dictionary>(std::move(m)); }
Ref<MutableDictionary> mutableDictionary(Dictionary::Map m) { return objc::make<MutableDictionary>(std::move(m)); }

namespace {
using objc::Object;
using objc::Sel;
using objc::self;

// Builds text such as "*** -[NSMutableDictionary removeObjectForKey:]: key cannot be nil", with
// the class name taken from the receiver. It doesn't return, so callers use the key and value
// after it without another check.
[[noreturn]] void raiseNil(Object* o, const char* selector, const std::string& what) {
    objc::Exception::raise(objc::NSInvalidArgumentException,
                           "*** -[" + o->isa()->name() + " " + selector + "]: " + what);
}
} // namespace

void Dictionary::registerClass() {
    objc::define<Dictionary>("NSDictionary", "NSObject")
        .method<&Dictionary::count>("count")
        .method("objectForKey:", +[](Object* o, Sel, Id k) -> Id { return self<Dictionary>(o)->objectForKey(text(k)); })
        .method("allKeys", +[](Object* o, Sel) -> Id {
            // A new array for each call, filled in the map's sorted key order; changing it leaves
            // the dictionary alone.
            auto keys = mutableArray();
            for (auto& [k, v] : self<Dictionary>(o)->entries()) keys->add(str(k));
            return keys;
        });
}

// The messages take none for neither key nor object: that is removeObjectForKey:'s work.
void MutableDictionary::registerClass() {
    objc::define<MutableDictionary>("NSMutableDictionary", "NSDictionary")
        .method("setObject:forKey:", +[](Object* o, Sel, Id v, Id k) {
            // The key is checked first because the message for a nil object prints the key's
            // description.
            if (!k) raiseNil(o, "setObject:forKey:", "key cannot be nil");
            if (!v) raiseNil(o, "setObject:forKey:", "object cannot be nil (key: " + k->description() + ")");
            self<MutableDictionary>(o)->set(text(k), v);
        })
        .method("removeObjectForKey:", +[](Object* o, Sel, Id k) {
            if (!k) raiseNil(o, "removeObjectForKey:", "key cannot be nil");
            self<MutableDictionary>(o)->remove(text(k));
        });
}

} // namespace ns
