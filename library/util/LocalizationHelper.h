#pragma once
// Questions about the user's locale for texts shown to the user. Class-level operations only,
// without state; each reads the current locale's identifier afresh.
//
// Registered with the runtime as "LocalizationHelper" (an NSObject without instances) under the
// selectors named beside each operation; the C++ functions below are the same operations. Their
// results are unowned.
//
// Every code test is a plain, case-sensitive substring test anywhere in the identifier, so
// "en_US@calendar=gregorian" counts as Arabic ("calendar" holds "ar") and "es_AR" does not.
#include "rt/Runtime.h"

namespace corbelle {

class LocalizationHelper {
public:
    // Searched in this order by languageSupportsPlural.
    static constexpr const char* codesWithoutPlural[] = {"ar", "ko", "zh", "ms", "it", "de", "ak", "co"};
    static constexpr const char* arabicCode = "ar";

    // +languageSupportsPlural — false when the identifier holds one of codesWithoutPlural.
    static bool languageSupportsPlural();
    // +getLocalizedNumberStringFrom: — in an Arabic locale the number in the digits of the locale
    // "ar" (U+0660 to U+0669); otherwise its plain decimal text.
    static rt::Id getLocalizedNumberStringFrom(int64_t number);
    // +replaceNumbersWithLocalizedNumbersFromString: — in an Arabic locale every ASCII digit
    // exchanged for the locale "ar"'s digit of the same value, all else kept; otherwise the string
    // itself.
    static rt::Id replaceNumbersWithLocalizedNumbersFromString(rt::Id string);
};

// Registers "LocalizationHelper" with the runtime; idempotent, thread-safe.
void registerLocalizationHelperClass();

} // namespace corbelle
