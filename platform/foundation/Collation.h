#pragma once
// Locale-aware, case-insensitive comparison of text: NSString's localizedCaseInsensitiveCompare:.
// Uses ICU's collation for the device's current locale (NSLocale's: "AppleLocale" of the
// ".GlobalPreferences" domain on the device), en_US when it is missing or unusable. Case is ignored, accents are not:
// in en_US, Alpha < apps < beta = Beta < éclair < Eclair2.
//
// The locale is read once per process, on first use. Thread-safe.
#include "objc/objc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class Collation {
public:
    static constexpr const char* defaultLocale = "en_US";

    // -1, 0 or 1 (NSOrderedAscending, NSOrderedSame, NSOrderedDescending).
    static int compare(std::string_view a, std::string_view b);
    // A byte string whose plain byte order is compare's order: for sorting many strings, make
    // each key once and compare the keys. Invalid UTF-8 sorts as U+FFFD.
    static std::string sortKey(std::string_view text);
    // sortKey of each text, in order, with one look-up of the collator for all of them.
    static std::vector<std::string> sortKeys(const std::vector<std::string_view>& texts);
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
