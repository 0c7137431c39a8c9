/*
 * Tests number formatting together with the device locale it depends on, largely through
 * Objective-C message sends, so the class registration is exercised as well. The DeviceLocale
 * fixture writes preferences under a temporary device root, and its tests read the locale or
 * languages back after each write, so a remembered value would make them fail. The other tests
 * name their locale explicitly and do without a device root.
 */
#include "NumberFormatter.h"

#include "Array.h"
#include "Dictionary.h"
#include "Locale.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using objc::Id;
using objc::send;

// A device root whose .GlobalPreferences the test writes.
class DeviceLocale : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device_.makeDirectories("/var/mobile/Library/Preferences")); }
    void writePreferences(const char* key, Id value) {
        // Each call starts from a new dictionary with this single key, so keys from an earlier
        // call are not carried over.
        auto prefs = ns::mutableDictionary();
        prefs->set(key, std::move(value));
        // A failing ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(device_.writePropertyList("/var/mobile/Library/Preferences/.GlobalPreferences.plist", prefs));
    }
    static std::string currentIdentifier() {
        return ns::text(send<Id>(send<Id>(objc::getClass("NSLocale"), "currentLocale"), "localeIdentifier"));
    }
    ns::test::TemporaryDeviceRoot device_{"locale"};
    // Initialised from device_, so it has to stay declared after it.
    fs::path root_ = device_.root();
};

TEST_F(DeviceLocale, CurrentLocaleIsTheDevicesAppleLocaleReadAfresh) {
    EXPECT_EQ(currentIdentifier(), "en_US"); // no file
    writePreferences("AppleLocale", ns::str("ar_SA"));
    EXPECT_EQ(currentIdentifier(), "ar_SA");
    // The keyword part after '@' must come back as well, not just the language and region.
    writePreferences("AppleLocale", ns::str("en_US@calendar=japanese"));
    EXPECT_EQ(currentIdentifier(), "en_US@calendar=japanese");
}

TEST_F(DeviceLocale, UnusableAppleLocaleFallsBackToEnUS) {
    // In turn an empty string, path characters, a number where a string belongs, and 200 letters.
    // The streamed description tells which one failed.
    for (Id bad : {Id(ns::str("")), Id(ns::str("../../etc")), Id(ns::integer(7)), Id(ns::str(std::string(200, 'a')))}) {
        writePreferences("AppleLocale", bad);
        EXPECT_EQ(currentIdentifier(), "en_US") << bad->description();
    }
    // A file that begins like a binary property list but holds no valid one must count as having
    // no preference.
    fs::path file = root_ / "var/mobile/Library/Preferences/.GlobalPreferences.plist";
    { std::FILE* f = std::fopen(file.c_str(), "w"); std::fputs("bplist00 not really", f); std::fclose(f); }
    EXPECT_EQ(currentIdentifier(), "en_US");
}

TEST_F(DeviceLocale, PreferredLanguagesSkipUnusableEntries) {
    EXPECT_EQ(ns::Locale::preferredLanguages(), std::vector<std::string>{"en"});
    // The path-like entry and the number are dropped, and the two usable entries keep their order.
    writePreferences("AppleLanguages", ns::array({ns::str("../x"), ns::integer(3), ns::str("es-AR"), ns::str("en")}));
    EXPECT_EQ(ns::Locale::preferredLanguages(), (std::vector<std::string>{"es-AR", "en"}));
    // A lone string where an array belongs counts as no list, which brings back the default.
    writePreferences("AppleLanguages", ns::str("fr"));
    EXPECT_EQ(ns::Locale::preferredLanguages(), std::vector<std::string>{"en"});
}

// Passing nullptr leaves the locale unset, so the formatter follows the current one.
Id formatter(const char* locale) {
    Id f = send<Id>(objc::getClass("NSNumberFormatter"), "new");
    if (locale) send<void>(f, "setLocale:", send<Id>(objc::getClass("NSLocale"), "localeWithLocaleIdentifier:", Id(ns::str(locale))));
    return f;
}

std::string format(const Id& f, Id number) { return ns::text(send<Id>(f, "stringFromNumber:", number)); }

struct FormatCase {
    const char* locale;
    int64_t number;
    const char* text;
};

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, WholeNumbersInTheLocalesDigitsWithoutGrouping) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(format(formatter(c.locale), ns::integer(c.number)), c.text);
}

// INT64_MIN is here because it has no positive counterpart in 64 bits, so code that negated before
// printing would get it wrong.
INSTANTIATE_TEST_SUITE_P(
    Locales, Formatting,
    ::testing::Values(FormatCase{"ar", 42, "\u0664\u0662"}, FormatCase{"ar", 0, "\u0660"},
                      FormatCase{"ar", 1234567890, "\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660"},
                      FormatCase{"ar_SA", 7, "\u0667"}, FormatCase{"en_US", 1234567, "1234567"},
                      FormatCase{"de_DE", -1234567, "-1234567"}, FormatCase{"en_US", INT64_MIN, "-9223372036854775808"},
                      // an identifier ICU cannot use still formats, with plain digits
                      FormatCase{"../../bad", 42, "42"}));

// Digits and sign are searched for separately because Arabic locale data can put an invisible
// direction mark beside the minus, which an exact comparison would have to spell out.
TEST(NumberFormatter, ArabicNegativeNumbersCarryTheLocalesDigitsAndASign) {
    std::string text = format(formatter("ar"), ns::integer(-42));
    EXPECT_NE(text.find("\u0664\u0662"), std::string::npos) << text;
    EXPECT_NE(text.find('-'), std::string::npos) << text;
}

TEST(NumberFormatter, NoStyleRoundsFractionsHalfToEvenAndDecimalStyleGroups) {
    Id plain = formatter("en_US");
    EXPECT_EQ(format(plain, ns::real(2.5)), "2");
    EXPECT_EQ(format(plain, ns::real(3.5)), "4");
    // This value exceeds INT64_MAX, so it comes out right only if it bypasses the signed path.
    EXPECT_EQ(format(plain, ns::unsignedInteger(UINT64_MAX)), "18446744073709551615");
    EXPECT_EQ(format(plain, ns::boolean(true)), "1");
    // The same formatter changes style after use, so the cached ICU formatter has to be replaced.
    // With three fraction digits 1234.5678 rounds to 1,234.568.
    send<void>(plain, "setNumberStyle:", int64_t{1});
    EXPECT_EQ(format(plain, ns::real(1234.5678)), "1,234.568");
    EXPECT_EQ(format(plain, ns::integer(1234567)), "1,234,567");
}

TEST(NumberFormatter, NoneOrANonNumberGivesNone) {
    Id f = formatter("ar");
    EXPECT_FALSE(send<Id>(f, "stringFromNumber:", Id()));
    // Text made of digits is still not a number and is not converted.
    EXPECT_FALSE(send<Id>(f, "stringFromNumber:", Id(ns::str("42"))));
}

TEST_F(DeviceLocale, WithoutALocaleTheFormatterFollowsTheCurrentLocale) {
    Id f = formatter(nullptr);
    EXPECT_EQ(format(f, ns::integer(5)), "5");
    writePreferences("AppleLocale", ns::str("ar_SA"));
    // The formatter already has a cached ICU formatter for the old locale here, so this fails if
    // the cache ignores the change.
    EXPECT_EQ(format(f, ns::integer(5)), "\u0665");
    EXPECT_TRUE(ns::equals(send<Id>(send<Id>(f, "locale"), "localeIdentifier"), "ar_SA"));
}

} // namespace
