/*
 * Holds what is known about one row: a dictionary of raw entries beside typed fields such as kind,
 * name, target, accessors and choices. The two are not kept in step: setting the name or the cell
 * type leaves "label" and "cell" in the dictionary as they were, so whoever fills a specifier sets
 * both. Bundles reach the same objects through the selectors registered at the end.
 */
#include "Specifier.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"

#include <cstdio>

namespace ps {

namespace {
// Read in both directions, name to number and back, so a new kind needs one entry here. It also
// needs a case in showsValue if its rows read and write a value.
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

// The cast is unchecked. It holds because the constructor puts a mutable dictionary there and no
// method replaces it.
ns::MutableDictionary* dict(const Ref<objc::Object>& o) { return static_cast<ns::MutableDictionary*>(o.get()); }
} // namespace

Specifier::Specifier() : properties_(ns::mutableDictionary()) {}

int64_t Specifier::cellTypeFromName(std::string_view name) {
    for (const auto& [n, t] : cellNames)
        if (n == name) return t;
    // No kind has a negative number, so the caller can tell an unknown name from PSGroupCell,
    // which is 0.
    return -1;
}

std::string Specifier::cellTypeName(int64_t type) {
    for (const auto& [n, t] : cellNames)
        if (t == type) return std::string(n);
    return "PSStaticTextCell";
}

// PSListItemCell is not among these: a choice's value is read and written through the row that
// opened the list, not through accessors of its own.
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
    // A key that is not a string is answered with none here and ignored by the setter and the
    // remover below, so a bundle's odd key does no harm to the entries.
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

// An explicit "id" entry wins over the name. It is returned as stored, whatever its type.
Id Specifier::identifier() const {
    Id id = property("id");
    return id ? id : name_;
}

// Each list is checked by itself, so a wrong type becomes none without losing the others. Their
// lengths are not compared here; titleForValue checks the bounds as it reads.
void Specifier::setValues(Id values, Id titles, Id shortTitles) {
    values_ = objc::cast<ns::Array>(values) ? values : Id();
    titles_ = objc::cast<ns::Array>(titles) ? titles : Id();
    shortTitles_ = objc::cast<ns::Array>(shortTitles) ? shortTitles : Id();
}

Id Specifier::titleForValue(const Id& value, bool preferShort) const {
    auto values = objc::cast<ns::Array>(values_);
    if (!values || !value) return nullptr;
    for (size_t i = 0; i < values->count(); ++i) {
        Id candidate = values->objectAt(i);
        if (!candidate || !candidate->isEqual(value.get())) continue;
        // Falls from list to list at the same position. With one short title and three titles,
        // value 1 at index 1 is past the short list's end and takes the full title at index 1.
        for (const Id& list : preferShort ? std::vector<Id>{shortTitles_, titles_} : std::vector<Id>{titles_})
            if (auto a = objc::cast<ns::Array>(list); a && i < a->count() && objc::cast<ns::String>(a->objectAt(i)))
                return a->objectAt(i);
        // The first equal value decides: a later duplicate is not tried, even when this one has no
        // title.
        return nullptr;
    }
    return nullptr;
}

std::string Specifier::description() const {
    char addr[32];
    std::snprintf(addr, sizeof addr, "%p", static_cast<const void*>(this));
    std::string out = std::string("<PSSpecifier ") + addr + ": name \"" + ns::text(name_) + "\"";
    if (Id key = property("key"); objc::cast<ns::String>(key)) out += ", key \"" + ns::text(key) + "\"";
    return out + ", cell " + cellTypeName(cellType_) + ">";
}

namespace {
using objc::Object;
using objc::Sel;

// Takes the setter before the getter, in the order of the selector's set: and get: parts; both
// have the same type, so a swap would compile unnoticed. The specifier does not retain the target.
Id makeSpecifier(Id name, Id target, Sel set, Sel get, Id detail, int64_t cell) {
    Ref<Specifier> s = objc::make<Specifier>();
    s->setName(std::move(name));
    s->setTarget(target);
    s->setAccessors(set, get);
    s->setDetailControllerClass(std::move(detail));
    s->setCellType(cell);
    return s;
}
} // namespace

void Specifier::registerClass() {
    objc::define<Specifier>("PSSpecifier", "NSObject")
        .classMethod("preferenceSpecifierNamed:target:set:get:detail:cell:edit:",
                     +[](Object*, Sel, Id name, Id target, Sel set, Sel get, Id detail, int64_t cell, Id) -> Id {
                         // The last argument, edit:, is accepted for the selector's sake and not
                         // used.
                         return makeSpecifier(std::move(name), std::move(target), set, get, std::move(detail), cell);
                     })
        .classMethod("groupSpecifierWithName:", +[](Object*, Sel, Id name) -> Id {
            return makeSpecifier(std::move(name), nullptr, nullptr, nullptr, nullptr, PSGroupCell);
        })
        .classMethod("emptyGroupSpecifier", +[](Object*, Sel) -> Id {
            return makeSpecifier(nullptr, nullptr, nullptr, nullptr, nullptr, PSGroupCell);
        })
        .method<&Specifier::properties>("properties")
        .method<&Specifier::propertyForKey>("propertyForKey:")
        .method("setProperty:forKey:",
                +[](Object* o, Sel, Id value, Id key) { objc::self<Specifier>(o)->setProperty(value, key); })
        .method<&Specifier::removePropertyForKey>("removePropertyForKey:")
        .property<&Specifier::cellType, &Specifier::setCellType>("cellType")
        .property<&Specifier::name, &Specifier::setName>("name")
        .method<&Specifier::identifier>("identifier")
        .property<&Specifier::target, &Specifier::setTarget>("target")
        .property<&Specifier::detailControllerClass, &Specifier::setDetailControllerClass>("detailControllerClass");
}

} // namespace ps
