#include "LocalizationHelper.h"

namespace corbelle {

using rt::Id;
using rt::sel;
using rt::send;

namespace {
Id currentLocaleIdentifier() {
    return send<Id>(send<Id>(rt::getClass("NSLocale"), sel("currentLocale")), sel("localeIdentifier"));
}

bool contains(Id identifier, const char* code) { return send<bool, Id>(identifier, sel("containsString:"), rt::string(code)); }

Id numberObject(int64_t n) { return send<Id, int64_t>(rt::getClass("NSNumber"), sel("numberWithInteger:"), n); }

// A new formatter for the locale "ar", every other setting at its default; unowned.
Id arabicFormatter() {
    Id formatter = rt::autorelease(send<Id>(rt::getClass("NSNumberFormatter"), sel("new")));
    Id arabic = send<Id, Id>(rt::getClass("NSLocale"), sel("localeWithLocaleIdentifier:"), rt::string(LocalizationHelper::arabicCode));
    send<void, Id>(formatter, sel("setLocale:"), arabic);
    return formatter;
}

bool languageSupportsPluralMethod(Id, rt::Sel) { return LocalizationHelper::languageSupportsPlural(); }
Id getLocalizedNumberStringFromMethod(Id, rt::Sel, int64_t number) { return LocalizationHelper::getLocalizedNumberStringFrom(number); }
Id replaceNumbersMethod(Id, rt::Sel, Id string) { return LocalizationHelper::replaceNumbersWithLocalizedNumbersFromString(string); }

void registerClass(void*) {
    rt::Class cls = rt::allocateClassPair(rt::getClass("NSObject"), "LocalizationHelper");
    if (!cls) return; // the name is taken: the C++ operations still serve
    rt::Class meta = rt::metaClassOf(cls);
    rt::addMethod<&languageSupportsPluralMethod>(meta, sel("languageSupportsPlural"), "B@:");
    rt::addMethod<&getLocalizedNumberStringFromMethod>(meta, sel("getLocalizedNumberStringFrom:"), "@@:q");
    rt::addMethod<&replaceNumbersMethod>(meta, sel("replaceNumbersWithLocalizedNumbersFromString:"), "@@:@");
    rt::registerClassPair(cls);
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
        return send<Id, Id>(arabicFormatter(), sel("stringFromNumber:"), numberObject(number));
    return send<Id>(numberObject(number), sel("stringValue"));
}

Id LocalizationHelper::replaceNumbersWithLocalizedNumbersFromString(Id string) {
    if (!contains(currentLocaleIdentifier(), arabicCode)) return string;
    if (!rt::isKindOf(string, rt::getClass("NSString"))) return string; // nothing to exchange in none or a non-string
    Id formatter = arabicFormatter();
    Id result = string;
    for (int64_t digit = 0; digit <= 9; ++digit) {
        Id plain = send<Id>(numberObject(digit), sel("stringValue"));
        Id localized = send<Id, Id>(formatter, sel("stringFromNumber:"), numberObject(digit));
        result = send<Id, Id, Id>(result, sel("stringByReplacingOccurrencesOfString:withString:"), plain, localized);
    }
    return result;
}

void registerLocalizationHelperClass() {
    static intptr_t once = 0;
    rt::dispatchOnce(&once, &registerClass, nullptr);
}

} // namespace corbelle
