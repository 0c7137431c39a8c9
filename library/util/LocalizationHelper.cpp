/*
 * Answers whether the current locale's language supports plurals and turns numbers into text with
 * that locale's digits. Each operation fetches the locale identifier and searches it for language
 * codes; when it holds the Arabic code, the two text operations use a number formatter fixed to
 * "ar", not to the user's full locale. Nothing is cached, so a changed locale takes effect at the
 * next call.
 */
#include "LocalizationHelper.h"

#include "foundation/String.h"

#include <mutex>

namespace corbelle {

using objc::getClass;
using objc::Object;
using objc::Sel;
using objc::send;

namespace {
Id currentLocaleIdentifier() { return send<Id>(send<Id>(getClass("NSLocale"), "currentLocale"), "localeIdentifier"); }

bool contains(const Id& identifier, const char* code) {
    // A none identifier answers false, so such a locale counts as supporting plurals and keeps
    // plain digits.
    return send<bool>(identifier, "containsString:", Id(ns::str(code)));
}

Id numberObject(int64_t n) { return send<Id>(getClass("NSNumber"), "numberWithInteger:", n); }

// A new formatter for the locale "ar", every other setting at its default.
Id arabicFormatter() {
    Id formatter = send<Id>(getClass("NSNumberFormatter"), "new");
    send<void>(formatter, "setLocale:",
               send<Id>(getClass("NSLocale"), "localeWithLocaleIdentifier:", Id(ns::str(LocalizationHelper::arabicCode))));
    return formatter;
}
} // namespace

bool LocalizationHelper::languageSupportsPlural() {
    Id identifier = currentLocaleIdentifier();
    // One match is enough: "de_DE" fails on "de", while "en_US" passes all the codes and gets
    // true.
    for (const char* code : codesWithoutPlural)
        if (contains(identifier, code)) return false;
    return true;
}

Id LocalizationHelper::getLocalizedNumberStringFrom(int64_t number) {
    if (contains(currentLocaleIdentifier(), arabicCode))
        return send<Id>(arabicFormatter(), "stringFromNumber:", numberObject(number));
    // Plain decimal text without grouping: 3450 gives "3450".
    return send<Id>(numberObject(number), "stringValue");
}

Id LocalizationHelper::replaceNumbersWithLocalizedNumbersFromString(Id string) {
    if (!contains(currentLocaleIdentifier(), arabicCode)) return string;
    // Needed before the loop, whose replacement message only strings understand.
    if (!objc::isKindOf(string, "NSString")) return string; // nothing to exchange in none or a non-string
    Id formatter = arabicFormatter();
    Id result = string;
    // The passes cannot disturb each other, because what they insert is no ASCII digit. "12" is
    // unchanged by pass 0, gets its first character exchanged in pass 1 and its second in pass 2.
    for (int64_t digit = 0; digit <= 9; ++digit) {
        Id plain = send<Id>(numberObject(digit), "stringValue");
        Id localized = send<Id>(formatter, "stringFromNumber:", numberObject(digit));
        result = send<Id>(result, "stringByReplacingOccurrencesOfString:withString:", plain, localized);
    }
    return result;
}

void registerLocalizationHelperClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        objc::defineWithoutInstances("LocalizationHelper", "NSObject")
            .classMethod<&LocalizationHelper::languageSupportsPlural>("languageSupportsPlural")
            .classMethod<&LocalizationHelper::getLocalizedNumberStringFrom>("getLocalizedNumberStringFrom:")
            .classMethod<&LocalizationHelper::replaceNumbersWithLocalizedNumbersFromString>(
                "replaceNumbersWithLocalizedNumbersFromString:");
    });
}

} // namespace corbelle
