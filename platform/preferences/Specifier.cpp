/*
 * Holds one settings row or group as a property dictionary with a few typed fields beside it, and
 * maps cell types to and from their plist names. Property calls from the runtime take keys as
 * objects and ignore those that are not strings, while C++ callers use a plain string key on the
 * same dictionary.
 */
#include "Specifier.h"

#include "foundation/Dictionary.h"
#include "foundation/String.h"

#include <cstdio>

namespace ps {

namespace {
// Searched in both directions, so a new cell type needs just one line here; without it, its name
// gives -1 and its number prints as static text.
constexpr std::pair<std::string_view, int64_t> cellNames[] = {
    {"PSGroupCell", PSGroupCell},
    {"PSLinkCell", PSLinkCell},
    {"PSLinkListCell", PSLinkListCell},
    {"PSListItemCell", PSListItemCell},
    {"PSTitleValueCell", PSTitleValueCell},
    {"PSSliderCell", PSSliderCell},
    {"PSSwitchCell", PSSwitchCell},
    {"PSStaticTextCell", PSStaticTextCell},
    {"PSEditTextCell", PSEditTextCell},
    {"PSSegmentCell", PSSegmentCell},
    {"PSGiantIconCell", PSGiantIconCell},
    {"PSGiantCell", PSGiantCell},
    {"PSSecureEditTextCell", PSSecureEditTextCell},
    {"PSButtonCell", PSButtonCell},
    {"PSEditTextViewCell", PSEditTextViewCell},
};

// The cast is unchecked and relies on the constructor, which fills properties_ with a mutable
// dictionary.
ns::MutableDictionary* dict(const Ref<objc::Object>& o) { return static_cast<ns::MutableDictionary*>(o.get()); }
} // namespace

Specifier::Specifier() : properties_(ns::mutableDictionary()) {}

int64_t Specifier::cellTypeFromName(std::string_view name) {
    for (const auto& [n, t] : cellNames)
        if (n == name) return t;
    // Callers must test for -1 before using the result as a type; SettingsHost replaces it with
    // PSLinkCell.
    return -1;
}

std::string Specifier::cellTypeName(int64_t type) {
    for (const auto& [n, t] : cellNames)
        if (t == type) return std::string(n);
    return "PSStaticTextCell";
}

bool Specifier::showsValue(int64_t type) {
    switch (type) {
    case PSSwitchCell:
    case PSEditTextCell:
    case PSSecureEditTextCell:
    case PSSliderCell:
    case PSSegmentCell:
    case PSLinkListCell:
    case PSTitleValueCell:
    case PSEditTextViewCell: return true;
    default: return false;
    }
}

Id Specifier::propertyForKey(Id key) const {
    if (!objc::cast<ns::String>(key)) return nullptr;
    return dict(properties_)->objectForKey(ns::text(key));
}

Id Specifier::property(const std::string& key) const { return dict(properties_)->objectForKey(key); }

void Specifier::setProperty(Id value, Id key) {
    if (!objc::cast<ns::String>(key)) return;
    dict(properties_)->set(ns::text(key), std::move(value));
}

void Specifier::removePropertyForKey(Id key) {
    if (objc::cast<ns::String>(key)) dict(properties_)->remove(ns::text(key));
}

Id Specifier::identifier() const {
    Id id = property("id");
    // An "id" property wins over the name, so a row can be renamed without changing its
    // identifier. With neither, the result is null.
    return id ? id : name_;
}

std::string Specifier::description() const {
    char addr[32];
    std::snprintf(addr, sizeof addr, "%p", static_cast<const void*>(this));
    std::string out = std::string("<PSSpecifier ") + addr + ": name \"" + ns::text(name_) + "\"";
    // The key is added only when it is a string, so groups and plain buttons print without one.
    if (Id key = property("key"); objc::cast<ns::String>(key)) out += ", key \"" + ns::text(key) + "\"";
    return out + ", cell " + cellTypeName(cellType_) + ">";
}

} // namespace ps
