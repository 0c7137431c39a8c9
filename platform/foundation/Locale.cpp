#include "Locale.h"

#include "Array.h"
#include "DeviceRoot.h"
#include "Dictionary.h"
#include "PropertyList.h"
#include "String.h"

namespace ns {

namespace {
Ref<Dictionary> globalPreferences() {
    std::string path = DeviceRoot::resolve(Locale::globalPreferencesPath);
    if (path.empty()) return {};
    return objc::cast<Dictionary>(PropertyList::readFile(path).value);
}

// A language as a directory name: letters, digits, '-' and '_' only.
bool isPlausibleLanguage(const std::string& language) {
    if (language.empty() || language.size() > 32) return false;
    for (char c : language) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

} // namespace

using objc::Object;
using objc::Sel;

void Locale::registerClass() {
    objc::define<Locale>("NSLocale", "NSObject")
        .classMethod<&Locale::current>("currentLocale")
        .classMethod<&Locale::current>("autoupdatingCurrentLocale")
        .classMethod("localeWithLocaleIdentifier:",
                     +[](Object*, Sel, Id identifier) -> Id { return Locale::withIdentifier(text(identifier)); })
        .classMethod("preferredLanguages", +[](Object*, Sel) -> Id {
            auto out = mutableArray();
            for (const std::string& l : Locale::preferredLanguages()) out->add(str(l));
            return array(out->items());
        })
        .method<&Locale::initWithLocaleIdentifier>("initWithLocaleIdentifier:")
        .method<&Locale::localeIdentifier>("localeIdentifier");
}

Id Locale::localeIdentifier() const { return str(identifier_); }

Id Locale::initWithLocaleIdentifier(Id identifier) {
    identifier_ = text(identifier);
    return Id(this);
}

bool Locale::isEqual(const Object* other) const {
    auto* l = dynamic_cast<const Locale*>(other);
    return l && l->identifier_ == identifier_;
}

bool Locale::isPlausibleIdentifier(const std::string& id) {
    if (id.empty() || id.size() > 96) return false;
    for (char c : id) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '@' || c == '=' || c == ';';
        if (!ok) return false;
    }
    return true;
}

Ref<Locale> Locale::current() {
    Ref<Dictionary> prefs = globalPreferences();
    std::string id = prefs ? text(prefs->objectForKey("AppleLocale")) : std::string();
    return withIdentifier(isPlausibleIdentifier(id) ? id : std::string(defaultIdentifier));
}

Ref<Locale> Locale::withIdentifier(std::string identifier) { return objc::make<Locale>(std::move(identifier)); }

std::vector<std::string> Locale::preferredLanguages() {
    std::vector<std::string> out;
    Ref<Dictionary> prefs = globalPreferences();
    if (auto list = prefs ? objc::cast<Array>(prefs->objectForKey("AppleLanguages")) : Ref<Array>()) {
        for (const Id& entry : list->items())
            if (isPlausibleLanguage(text(entry))) out.push_back(text(entry));
    }
    if (out.empty()) out.push_back(defaultLanguage);
    return out;
}

} // namespace ns
