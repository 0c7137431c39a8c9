#pragma once
// Locale-aware, case-insensitive comparison of text: NSString's localizedCaseInsensitiveCompare:.
// Uses ICU's collation for the device's current locale (NSLocale's: "AppleLocale" of the
// ".GlobalPreferences" domain on the device), en_US when it is missing or unusable. Case is ignored, accents are not:
// in en_US, Alpha < apps < beta = Beta < éclair < Eclair2.
//
// The locale is read once per process, on first use. Thread-safe.
//
// A string object keeps the key made of its text (see CollationKeys), so sorting the same
// strings again, as a sheet of the home screen's folders does each time it opens, makes no key
// anew; a string with another text is another object, with a key of its own.
#include "objc/objc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class String;

class Collation {
public:
    static constexpr const char* defaultLocale = "en_US";

    // -1, 0 or 1 (NSOrderedAscending, NSOrderedSame, NSOrderedDescending).
    static int compare(std::string_view a, std::string_view b);
    // A byte string whose plain byte order is compare's order: for sorting many strings, make
    // each key once and compare the keys. Invalid UTF-8 sorts as U+FFFD.
    static std::string sortKey(std::string_view text);
    // sortKey of each string's text, in order, with one look-up of the collator for all of them:
    // the key the string keeps when the collator in use made it, else made now and kept with
    // the string. Each view stays valid while its string lives.
    static std::vector<std::string_view> keptSortKeys(const std::vector<const String*>& strings);
    // The same keys handed to `use` one by one, in order, while each is at hand (a long list's
    // keys lie wherever their strings were first sorted: reading each once saves a walk).
    static void withKeptSortKeys(const std::vector<const String*>& strings,
                                 const std::function<void(size_t index, std::string_view key)>& use);
    // The locale in use (the device's, or en_US).
    static std::string localeIdentifier();
    // Reads the device's locale anew (after the device root or its preferences changed). Drivers
    // and tests only.
    static void reloadLocale();
};

// The method behind NSString's localizedCaseInsensitiveCompare: (another string; none or a
// non-string sorts as the empty string).
int64_t localizedCaseInsensitiveCompare(objc::Object* self, objc::Sel, objc::Id other);

} // namespace ns
