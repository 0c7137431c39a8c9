// Plural support and Arabic digits by the current locale.
#include "ResourceFixture.h"

#include "foundation/String.h"
#include "rt/Bridge.h"
#include "util/LocalizationHelper.h"

#include <gtest/gtest.h>

using namespace corbelle;
using corbelle::testing::ResourceDevice;
using objc::Id;
using objc::send;
using rt::standin::borrowed;
using rt::standin::reference;

namespace {

// Mixes single digits, a longer number, a grouping comma, a non-ASCII dash and the letters "ab",
// so that a change to anything but digits shows up.
constexpr const char* sample = "Page 12 of 3,450 — ab 7";
// The comma stays ASCII because digits are exchanged one by one; the number is not formatted anew.
constexpr const char* sampleArabic = "Page \u0661\u0662 of \u0663,\u0664\u0665\u0660 — ab \u0667";

// The flags are not opposites: "de_DE" has neither. Both together cannot occur, since "ar" is also
// one of the codes without plural.
struct LocaleCase {
    const char* locale;
    bool plural;
    bool arabicDigits;
};

class ByLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ByLocale, PluralAndDigits) {
    const LocaleCase& c = GetParam();
    ResourceDevice device;
    // Set before the calls below, each of which reads the identifier at that moment.
    device.setLocale(c.locale);
    registerLocalizationHelperClass();
    Id cls = Id(objc::getClass("LocalizationHelper"));
    EXPECT_EQ(send<bool>(cls, "languageSupportsPlural"), c.plural);
    std::string number = ns::text(send<Id>(cls, "getLocalizedNumberStringFrom:", int64_t{42}));
    EXPECT_EQ(number, c.arabicDigits ? "\u0664\u0662" : "42");
    Id replaced = send<Id>(cls, "replaceNumbersWithLocalizedNumbersFromString:", Id(ns::str(sample)));
    EXPECT_EQ(ns::text(replaced), c.arabicDigits ? sampleArabic : sample);
}

// Upper-case regions show that case matters: "es_AR" and "en_CO" keep their plural although "ar"
// and "co" are listed codes.
INSTANTIATE_TEST_SUITE_P(
    Locales, ByLocale,
    ::testing::Values(LocaleCase{"en_US", true, false}, LocaleCase{"ar_SA", false, true},
                      LocaleCase{"ar", false, true}, LocaleCase{"es_AR", true, false},
                      LocaleCase{"de_DE", false, false}, LocaleCase{"it_IT", false, false},
                      LocaleCase{"ko_KR", false, false}, LocaleCase{"ms_MY", false, false},
                      LocaleCase{"zh_Hans_CN", false, false}, LocaleCase{"fr_FR", true, false},
                      // the codes count anywhere in the identifier: "calendar" holds "ar",
                      // "collation" holds "co", "Latn" nothing
                      LocaleCase{"en_US@calendar=gregorian", false, true},
                      LocaleCase{"en_US@collation=phonebook", false, false},
                      LocaleCase{"sr_Latn_RS", true, false}, LocaleCase{"en_CO", true, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "en_US@calendar=gregorian"
        // becomes "en_US_calendar_gregorian". The names must also stay distinct after this.
        std::string name = info.param.locale;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(LocalizationHelper, NegativeAndExtremeNumbers) {
    rt::AutoreleasePool pool;
    ResourceDevice device;
    device.setLocale("en_US");
    EXPECT_TRUE(ns::equals(reference(LocalizationHelper::getLocalizedNumberStringFrom(-42)), "-42"));
    EXPECT_TRUE(ns::equals(reference(LocalizationHelper::getLocalizedNumberStringFrom(INT64_MIN)), "-9223372036854775808"));
    device.setLocale("ar_SA");
    std::string negative = rt::utf8(LocalizationHelper::getLocalizedNumberStringFrom(-42));
    EXPECT_NE(negative.find("\u0664\u0662"), std::string::npos) << negative;
    EXPECT_EQ(negative.find_first_of("0123456789"), std::string::npos) << negative;
}

TEST(LocalizationHelper, WithoutPreferencesTheLocaleIsEnUS) {
    rt::AutoreleasePool pool;
    ResourceDevice device;
    EXPECT_TRUE(LocalizationHelper::languageSupportsPlural());
    Id text = ns::str("10");
    EXPECT_EQ(LocalizationHelper::replaceNumbersWithLocalizedNumbersFromString(borrowed(text)), borrowed(text));
}

TEST(LocalizationHelper, ArabicReplacementLeavesNoneAndNonTextAlone) {
    rt::AutoreleasePool pool;
    ResourceDevice device;
    device.setLocale("ar_SA");
    EXPECT_FALSE(LocalizationHelper::replaceNumbersWithLocalizedNumbersFromString(nullptr));
    Id number = send<Id>(Id(objc::getClass("NSNumber")), "numberWithInteger:", int64_t{3});
    EXPECT_EQ(LocalizationHelper::replaceNumbersWithLocalizedNumbersFromString(borrowed(number)), borrowed(number));
    EXPECT_STREQ(rt::utf8(LocalizationHelper::replaceNumbersWithLocalizedNumbersFromString(rt::string(""))), "");
}

} // namespace
