#pragma once
// NSLocale: a locale identifier as the platform writes it (en_US, ar_SA, es_AR,
// en_US@calendar=japanese). Registered as "NSLocale" with +currentLocale,
// +localeWithLocaleIdentifier:, +preferredLanguages, -initWithLocaleIdentifier: and
// -localeIdentifier.
//
// The current locale is the device's "AppleLocale" of the ".GlobalPreferences" domain, read from
// /var/mobile/Library/Preferences/.GlobalPreferences.plist on the device each time it is asked
// for, so a changed setting applies to the next question; en_US when the file, the key or its
// value is missing or not a plausible identifier. Thread-safe.
#include "objc/objc.h"

#include <string>
#include <vector>

namespace ns {

using objc::Id;
using objc::Ref;

class Locale : public objc::Object {
public:
    static void registerClass();
    static constexpr const char* globalPreferencesPath = "/var/mobile/Library/Preferences/.GlobalPreferences.plist";
    static constexpr const char* defaultIdentifier = "en_US";
    static constexpr const char* defaultLanguage = "en";

    Locale() = default;
    explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

    // Kept as given (the platform does not check identifiers either).
    const std::string& identifier() const noexcept { return identifier_; }
    Id localeIdentifier() const;
    // Only on a fresh instance (alloc), before anyone else sees it.
    Id initWithLocaleIdentifier(Id identifier);
    std::string description() const override { return identifier_; }
    bool isEqual(const Object* other) const override;
    size_t hash() const override { return std::hash<std::string>{}(identifier_); }

    static Ref<Locale> current();
    static Ref<Locale> withIdentifier(std::string identifier);
    // The device's "AppleLanguages", first the language in use (for example "en", "es-AR",
    // "zh-Hans"); entries that are not plausible language codes are left out, and a list left
    // empty is ["en"].
    static std::vector<std::string> preferredLanguages();

    // Whether text can be handed to ICU or used as a path component (for a language): ASCII
    // letters, digits and _ - @ = ; only, at most 96 characters.
    static bool isPlausibleIdentifier(const std::string& id);

private:
    std::string identifier_;
};

} // namespace ns
