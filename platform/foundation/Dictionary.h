#pragma once
// NSDictionary and NSMutableDictionary with string keys (all that property lists and the
// system's option dictionaries use), kept in key order.
#include "objc/objc.h"

#include <map>
#include <string>

namespace ns {

using objc::Id;
using objc::Ref;

class Dictionary : public objc::Object {
public:
    static void registerClass();
    using Map = std::map<std::string, Id>;
    Dictionary() = default;
    explicit Dictionary(Map m) : entries_(std::move(m)) {}

    const Map& entries() const noexcept { return entries_; }
    size_t count() const noexcept { return entries_.size(); }
    Id objectForKey(const std::string& key) const;
    // The text of the string stored for the key; empty when it is absent or not a string.
    std::string stringForKey(const std::string& key) const;
    std::string description() const override;
    bool isEqual(const Object* other) const override;
    // Equal dictionaries hash alike, as the platform's do: by their count.
    size_t hash() const override { return entries_.size(); }

protected:
    Map entries_;
};

class MutableDictionary : public Dictionary {
public:
    static void registerClass();
    using Dictionary::Dictionary;
    // Setting none removes the key, as removeObjectForKey: would.
    void set(const std::string& key, Id value);
    void remove(const std::string& key) { entries_.erase(key); }
};

Ref<Dictionary> dictionary(Dictionary::Map m = {});
Ref<MutableDictionary> mutableDictionary(Dictionary::Map m = {});

} // namespace ns
