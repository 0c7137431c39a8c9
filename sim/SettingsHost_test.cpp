// The Settings app's list of entries as the platform's preference loader finds them, and an
// entry that gives its rows itself.
#include "SettingsHost.h"

#include "foundation/Array.h"
#include "foundation/Collation.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "preferences/ListController.h"
#include "preferences/Specifier.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// Each test gets its own temporary device root with six entry plists, four of which can be listed,
// and German as the device's language.
class SettingsEntries : public ::testing::Test {
protected:
    void SetUp() override {
        ns::Collation::reloadLocale();
        const std::string dir = SettingsHost::entriesDirectory;
        ASSERT_TRUE(device.write(dir + "/zeta.plist",
                                 "{ entry = { bundle = ZetaPrefs; cell = PSLinkCell; label = zeta; isController = 1; }; }"));
        // The table has the plist's name, zeta, and lies under the language's English name, so the
        // lookup for de-DE must accept German.lproj as well as de.lproj.
        ASSERT_TRUE(device.write("/Library/PreferenceBundles/ZetaPrefs.bundle/German.lproj/zeta.strings",
                                 "zeta = \"Zeta auf Deutsch\";"));
        // Two folders down, so a scan of the top directory alone would miss it. The leading
        // comment line must parse, and items stands beside entry, not in it.
        ASSERT_TRUE(device.write(dir + "/Vendor/Sub/alpha.plist",
                                 "// rows of its own, no bundle\n"
                                 "{ entry = { cell = PSLinkCell; label = Alpha; }; title = \"Alpha pane\";\n"
                                 "  items = ( { cell = PSGroupCell; label = Group; footerText = Foot; },\n"
                                 "            { cell = PSSwitchCell; label = Switch; key = k; defaults = com.example.alpha; } ); }"));
        // With no bundle to hold it, the table lies beside the plist. It has no Group or Alpha, so
        // those two stay as written.
        ASSERT_TRUE(device.write(dir + "/Vendor/Sub/de.lproj/alpha.strings", "Switch = Schalter; Foot = \"Fußnote\";"));
        ASSERT_TRUE(device.write(dir + "/beta.plist",
                                 "<plist version=\"1.0\"><dict><key>entry</key><dict><key>bundle</key><string>BetaPrefs</string>"
                                 "<key>label</key><string>beta</string></dict></dict></plist>"));
        // Neither E nor BetaPrefs exists on this device: listing an entry does not need its
        // bundle.
        ASSERT_TRUE(device.write(dir + "/eclair.plist", "{ entry = { bundle = E; label = \"\\U00e9clair\"; }; }"));
        // Ends inside the dictionary, so it cannot be parsed; the other entries must still be
        // listed.
        ASSERT_TRUE(device.write(dir + "/broken.plist", "{ entry = { label = broken; "));
        ASSERT_TRUE(device.write(dir + "/nobundle.plist", "{ entry = { label = \"No rows\"; }; }"));
        ASSERT_TRUE(device.writePropertyList("/var/mobile/Library/Preferences/.GlobalPreferences.plist",
                                             ns::dictionary({{"AppleLanguages", ns::array({ns::str("de-DE")})}})));
    }
    ns::test::TemporaryDeviceRoot device{"settings-entries"};
};

TEST_F(SettingsEntries, EveryPlistBelowTheDirectoryLocalizedAndOrderedAsThePlatformOrdersThem) {
    SettingsHost host;
    std::vector<std::string> labels, files;
    for (const auto& e : host.entries()) {
        labels.push_back(e.label);
        files.push_back(e.file);
    }
    // Plain byte order would give Alpha, Zeta auf Deutsch, beta, éclair; the expected order
    // ignores case and puts é with e.
    EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "beta", "éclair", "Zeta auf Deutsch"}));
    EXPECT_EQ(files.front(), "/Library/PreferenceLoader/Preferences/Vendor/Sub/alpha.plist");
}

TEST_F(SettingsEntries, AnEntryWithoutABundleShowsItsOwnRowsLocalized) {
    SettingsHost host;
    auto pane = objc::cast<ps::ListController>(host.openEntry("Alpha"));
    ASSERT_TRUE(pane);
    // The pane takes the plist's own title, not the entry's label Alpha.
    EXPECT_TRUE(ns::equals(pane->title(), "Alpha pane"));
    auto rows = objc::cast<ns::Array>(pane->specifiersIvar);
    ASSERT_TRUE(rows);
    // The group counts as a specifier too, so one group and one switch make two.
    ASSERT_EQ(rows->count(), 2u);
    auto group = objc::cast<ps::Specifier>(rows->objectAt(0));
    auto toggle = objc::cast<ps::Specifier>(rows->objectAt(1));
    EXPECT_TRUE(ns::equals(objc::send<objc::Id>(group, "name"), "Group"));
    EXPECT_TRUE(ns::equals(group->property("footerText"), "Fußnote"));
    EXPECT_TRUE(ns::equals(objc::send<objc::Id>(toggle, "name"), "Schalter"));
    EXPECT_THROW(host.openEntry("No rows"), SettingsError);
}

} // namespace
} // namespace sim
