/*
 * Checks the collation order, its dependence on the device's locale and the keys kept with
 * strings. The fixture gives each test a device root of its own, and writeLocale stores a locale
 * there and reloads the collator, which would otherwise keep the locale it was loaded with.
 * Expected results are chosen to differ from plain byte order or from another locale's order, so a
 * look-up that quietly fell back would be noticed.
 */
#include "Collation.h"

#include "CollationKeys.h"
#include "Dictionary.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ns::Collation;

// A device root with a .GlobalPreferences file of the caller's making; the collator re-reads it.
class DeviceLocale : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_unique<ns::test::TemporaryDeviceRoot>("collation");
        root_ = device_->root();
        ASSERT_TRUE(device_->makeDirectories("/var/mobile/Library/Preferences"));
    }
    void TearDown() override {
        // The root must go first, or the reload would read the preferences of the device being
        // dropped.
        device_.reset();
        Collation::reloadLocale(); // the next test starts from the environment's locale
    }

public:
    // Public because the cases of UnusablePreferencesFallBackToEnglish use it through a
    // DeviceLocale&, which protected access from a derived test class does not allow.
    fs::path prefsFile() const { return root_ / "var/mobile/Library/Preferences/.GlobalPreferences.plist"; }
    // Takes any object and not just text, so that a test can store a value of the wrong type.
    void writeLocale(objc::Id value) {
        auto prefs = ns::mutableDictionary();
        prefs->set("AppleLocale", value);
        ASSERT_TRUE(ns::PropertyList::writeFileAtomically(prefsFile().string(), prefs));
        Collation::reloadLocale();
    }
    std::unique_ptr<ns::test::TemporaryDeviceRoot> device_;
    fs::path root_;
};

// Orders by the plain byte order of the keys, which must agree with what compare says of the
// words.
std::vector<std::string> sortedByKeys(std::vector<std::string> words) {
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string& a, const std::string& b) { return Collation::sortKey(a) < Collation::sortKey(b); });
    return words;
}

TEST_F(DeviceLocale, EnglishOrderIgnoresCaseButNotAccents) {
    writeLocale(ns::str("en_US"));
    const std::vector<std::string> expected = {"Alpha", "apps", "beta", "éclair", "Eclair2", "Games", "Work", "zulu"};
    std::vector<std::string> shuffled = {"zulu", "Work", "Eclair2", "beta", "Games", "apps", "éclair", "Alpha"};
    EXPECT_EQ(sortedByKeys(shuffled), expected);
    // Checks each neighbouring pair both ways. "éclair" comes before "Eclair2" because the base
    // letters are compared first and the longer word has a "2" left over; the accent would count
    // only if the base letters were equal.
    for (size_t i = 0; i + 1 < expected.size(); ++i) {
        EXPECT_EQ(Collation::compare(expected[i], expected[i + 1]), -1) << expected[i] << " vs " << expected[i + 1];
        EXPECT_EQ(Collation::compare(expected[i + 1], expected[i]), 1) << expected[i + 1] << " vs " << expected[i];
    }
    EXPECT_EQ(Collation::compare("beta", "Beta"), 0);
    // Case plays no part at this strength, so the keys are equal byte for byte.
    EXPECT_EQ(Collation::sortKey("beta"), Collation::sortKey("BETA"));
}

TEST_F(DeviceLocale, TheDevicesLocaleChoosesTheOrder) {
    // Swedish puts ö after z; English files it with o.
    writeLocale(ns::str("sv_SE"));
    EXPECT_EQ(Collation::localeIdentifier(), "sv_SE");
    EXPECT_EQ(Collation::compare("öl", "zebra"), 1);
    writeLocale(ns::str("en_US"));
    EXPECT_EQ(Collation::compare("öl", "zebra"), -1);
}

TEST_F(DeviceLocale, UnusablePreferencesFallBackToEnglish) {
    struct Case {
        const char* name;
        std::function<void(DeviceLocale&)> make;
    };
    const std::vector<Case> cases = {
        {"no file", [](DeviceLocale&) {}},
        {"corrupt file", [](DeviceLocale& t) { std::ofstream(t.prefsFile()) << "bplist00\x01garbage"; }},
        {"number instead of text", [](DeviceLocale& t) { t.writeLocale(ns::integer(7)); }},
        {"empty text", [](DeviceLocale& t) { t.writeLocale(ns::str("")); }},
        {"path-like text", [](DeviceLocale& t) { t.writeLocale(ns::str("../../etc/passwd")); }},
    };
    for (const Case& c : cases) {
        writeLocale(ns::str("sv_SE")); // so that each case has something to fall back from
        ASSERT_EQ(Collation::localeIdentifier(), "sv_SE");
        // Removes the Swedish preferences, so that the "no file" case really has none and the
        // other cases start from nothing.
        fs::remove(prefsFile());
        c.make(*this);
        // Needed because not each case reloads by itself: the first two never call writeLocale.
        Collation::reloadLocale();
        EXPECT_EQ(Collation::localeIdentifier(), "en_US") << c.name;
        // By bytes "G" (0x47) comes before "a" (0x61) and the answer would be 1, so -1 shows that
        // a real collator is in use after the fallback.
        EXPECT_EQ(Collation::compare("apps", "Games"), -1) << c.name;
    }
}

TEST_F(DeviceLocale, StringsAnswerTheMessage) {
    writeLocale(ns::str("en_US"));
    auto compare = [](const char* a, objc::Id b) {
        return objc::send<int64_t>(ns::str(a), "localizedCaseInsensitiveCompare:", b);
    };
    EXPECT_EQ(compare("Work", ns::str("apps")), 1);
    EXPECT_EQ(compare("beta", ns::str("Beta")), 0);
    EXPECT_EQ(compare("", objc::Id()), 0);       // none reads as empty
    EXPECT_EQ(compare("a", ns::integer(3)), 1);  // so does a non-string
}

// A string keeps its key for as long as the collator that made it is in use: the same string
// objects sort by the new locale once it changes, and their keys agree with sortKey.
TEST_F(DeviceLocale, KeptKeysFollowTheLocaleInUse) {
    // These references keep the same string objects, and so their kept keys, alive through the
    // changes of locale below.
    const std::vector<objc::Ref<ns::String>> words = {ns::str("zebra"), ns::str("\u00f6l"), ns::str("apps")};
    std::vector<const ns::String*> strings;
    for (const auto& w : words) strings.push_back(w.get());
    auto keptOrder = [&] {
        const std::vector<std::string_view> keys = Collation::keptSortKeys(strings);
        // Sorts indices instead of the keys, so that each key can still be matched with its word
        // afterwards.
        std::vector<size_t> order = {0, 1, 2};
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        std::vector<std::string> out;
        for (size_t i : order) {
            EXPECT_EQ(keys[i], Collation::sortKey(words[i]->utf8())) << words[i]->utf8();
            out.push_back(words[i]->utf8());
        }
        return out;
    };
    writeLocale(ns::str("sv_SE"));
    EXPECT_EQ(keptOrder(), (std::vector<std::string>{"apps", "zebra", "\u00f6l"}));
    const auto* kept = ns::CollationKeys::newest(*words[0]);
    // Compares addresses, not contents: a key made anew would have equal bytes in another block.
    EXPECT_EQ(Collation::keptSortKeys(strings)[0].data(), kept->bytes().data()) << "made once, then kept";
    writeLocale(ns::str("en_US"));
    EXPECT_EQ(keptOrder(), (std::vector<std::string>{"apps", "\u00f6l", "zebra"}));
    writeLocale(ns::str("sv_SE")); // a collator loaded anew makes keys anew, also for the same locale
    EXPECT_EQ(keptOrder(), (std::vector<std::string>{"apps", "zebra", "\u00f6l"}));
}

TEST(Collation, InvalidUtf8NeitherCrashesNorBreaksTheOrder) {
    // The literal is split because the compiler would otherwise read the b as a further digit of
    // the hexadecimal escape.
    const std::string bad = "a\xff\xfe" "b";
    EXPECT_FALSE(Collation::sortKey(bad).empty());
    // Which of the two comes first is left open; the test asks only that swapping the arguments
    // reverses the answer, as sorting needs.
    int forward = Collation::compare(bad, "ab");
    EXPECT_EQ(Collation::compare("ab", bad), -forward);
}

} // namespace
