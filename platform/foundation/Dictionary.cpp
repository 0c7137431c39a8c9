#include "Dictionary.h"

#include "String.h"

namespace ns {

Id Dictionary::objectForKey(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? Id() : it->second;
}

std::string Dictionary::stringForKey(const std::string& key) const { return text(objectForKey(key)); }

std::string Dictionary::description() const {
    std::string out = "{";
    for (auto& [k, v] : entries_) out += " " + k + " = " + v->description() + ";";
    return out + " }";
}

bool Dictionary::isEqual(const Object* other) const {
    auto* d = dynamic_cast<const Dictionary*>(other);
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

} // namespace ns
