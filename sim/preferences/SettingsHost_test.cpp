// The Settings app's list of entries as the platform's preference loader finds them, and an
// entry that gives its rows itself.
#include "SettingsHost.h"

#include "cfprefs/CFPreferences.h"
#include "foundation/Array.h"
#include "foundation/Collation.h"
#include "foundation/Dictionary.h"
#include "foundation/Log.h"
#include "foundation/NotifyCenter.h"
#include "foundation/Number.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "objc/Exception.h"
#include "preferences/ListController.h"
#include "preferences/Specifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

class SettingsEntries : public ::testing::Test {
protected:
    void SetUp() override {
        ns::Collation::reloadLocale();
        const std::string dir = SettingsHost::entriesDirectory;
        ASSERT_TRUE(device.write(dir + "/zeta.plist",
                                 "{ entry = { bundle = ZetaPrefs; cell = PSLinkCell; label = zeta; isController = 1; }; }"));
        ASSERT_TRUE(device.write("/Library/PreferenceBundles/ZetaPrefs.bundle/German.lproj/zeta.strings",
                                 "zeta = \"Zeta auf Deutsch\";"));
        ASSERT_TRUE(device.write(dir + "/Vendor/Sub/alpha.plist",
                                 "// rows of its own, no bundle\n"
                                 "{ entry = { cell = PSLinkCell; label = Alpha; }; title = \"Alpha pane\";\n"
                                 "  items = ( { cell = PSGroupCell; label = Group; footerText = Foot; },\n"
                                 "            { cell = PSSwitchCell; label = Switch; key = k; defaults = com.example.alpha; } ); }"));
        ASSERT_TRUE(device.write(dir + "/Vendor/Sub/de.lproj/alpha.strings", "Switch = Schalter; Foot = \"Fußnote\";"));
        ASSERT_TRUE(device.write(dir + "/beta.plist",
                                 "<plist version=\"1.0\"><dict><key>entry</key><dict><key>bundle</key><string>BetaPrefs</string>"
                                 "<key>label</key><string>beta</string></dict></dict></plist>"));
        ASSERT_TRUE(device.write(dir + "/eclair.plist", "{ entry = { bundle = E; label = \"\\U00e9clair\"; }; }"));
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
    EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "beta", "éclair", "Zeta auf Deutsch"}));
    EXPECT_EQ(files.front(), "/Library/PreferenceLoader/Preferences/Vendor/Sub/alpha.plist");
}

TEST_F(SettingsEntries, AnEntryWithoutABundleShowsItsOwnRowsLocalized) {
    SettingsHost host;
    auto pane = objc::cast<ps::ListController>(host.openEntry("Alpha"));
    ASSERT_TRUE(pane);
    EXPECT_TRUE(ns::equals(pane->title(), "Alpha pane"));
    auto rows = objc::cast<ns::Array>(pane->specifiersIvar);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->count(), 2u);
    auto group = objc::cast<ps::Specifier>(rows->objectAt(0));
    auto toggle = objc::cast<ps::Specifier>(rows->objectAt(1));
    EXPECT_TRUE(ns::equals(objc::send<objc::Id>(group, "name"), "Group"));
    EXPECT_TRUE(ns::equals(group->property("footerText"), "Fußnote"));
    EXPECT_TRUE(ns::equals(objc::send<objc::Id>(toggle, "name"), "Schalter"));
    EXPECT_THROW(host.openEntry("No rows"), SettingsError);
}

// Other makers' packages (sim/preferences/testdata/other-packages, with the Lantern pane's executable): an
// entry that is itself a switch, a selection list, a plain row with an action, rows of cells
// this framework lacks, and a bundle built for the phone.
class OtherPackages : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* d : {"/var/log", "/var/run"}) ASSERT_TRUE(device.makeDirectories(d));
        fs::copy(OTHER_PACKAGES, device.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(LANTERN_PANE, device.path("/Library/PreferenceBundles/LanternPrefs.bundle/LanternPrefs"),
                      fs::copy_options::overwrite_existing);
        token = ns::NotifyCenter::darwin().addObserver("com.example.lantern/changed", [this](const std::string&) { ++posts; });
    }
    void TearDown() override { ns::NotifyCenter::darwin().removeObserver(token); }

    static nlohmann::json row(const nlohmann::json& shown, const std::string& label) {
        for (const auto& r : shown["rows"])
            if (r["label"] == label) return r;
        ADD_FAILURE() << "no row " << label << " in " << shown.dump();
        return nlohmann::json::object();
    }
    objc::Id stored(const char* key) { return cfprefs::copyAppValue(ns::str(key), ns::str("com.example.lantern")); }
    bool posted(int count) {
        return ns::RunLoop::main().runUntil([&] { return posts >= count; }, std::chrono::seconds(5));
    }
    std::string log() {
        std::ifstream in(ns::Log::destination().empty() ? "/dev/null" : ns::Log::destination());
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    ns::test::TemporaryDeviceRoot device{"other-packages"};
    uint64_t token = 0;
    int posts = 0;
};

TEST_F(OtherPackages, AnEntryThatIsASwitchIsThatRowOfTheAppsListReadingAndWritingItsDomain) {
    SettingsHost host;
    auto quiet = row(host.describe(), "Quiet hours");
    EXPECT_EQ(quiet["cell"], "PSSwitchCell");
    EXPECT_EQ(quiet["value"], true) << "the entry's default";
    EXPECT_EQ(quiet["icon"], "/Library/PreferenceLoader/Preferences/Lantern/QuietHours.png") << "beside its plist";
    EXPECT_EQ(row(host.describe(), "Lantern")["icon"], "/Library/PreferenceBundles/LanternPrefs.bundle/icon.png");

    host.set("quietHours", "off");
    EXPECT_TRUE(posted(1)) << "the row's notification";
    ASSERT_TRUE(stored("quietHours"));
    EXPECT_FALSE(objc::send<bool>(stored("quietHours"), "boolValue"));
    EXPECT_EQ(row(host.describe(), "Quiet hours")["value"], false);
    EXPECT_THROW(host.openEntry("Quiet hours"), SettingsError) << "a switch opens no pane";
    EXPECT_EQ(host.depth(), 0u);

    // An entry row of a kind the framework lacks is a plain row of the list; one of no kind is none.
    ASSERT_TRUE(device.write("/Library/PreferenceLoader/Preferences/Odd/Odd.plist", "{ entry = { cell = LTDialCell; label = Dial; }; }"));
    ASSERT_TRUE(device.write("/Library/PreferenceLoader/Preferences/Odd/None.plist", "{ entry = { label = Nothing; }; }"));
    auto shown = host.describe();
    EXPECT_EQ(row(shown, "Dial")["cell"], "PSStaticTextCell");
    for (const auto& r : shown["rows"]) EXPECT_NE(r["label"], "Nothing");
}

TEST_F(OtherPackages, ASelectionListOpensItsTitlesAndAChoiceIsStoredPostedAndShownInTheRow) {
    SettingsHost host;
    host.openEntry("Lantern");
    auto brightness = row(host.describe(), "Brightness");
    EXPECT_EQ(brightness["value"], 1);
    EXPECT_EQ(brightness["detailText"], "Mid") << "the short title of the default";

    host.tap("Brightness");
    auto list = host.describe();
    EXPECT_EQ(list["pane"], "PSListItemsController");
    EXPECT_EQ(list["title"], "Brightness");
    std::vector<std::string> titles, checked;
    for (const auto& r : list["rows"]) {
        if (r["cell"] != "PSListItemCell") continue;
        titles.push_back(r["label"]);
        if (r.value("checked", false)) checked.push_back(r["label"]);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Dim", "Medium", "Bright"}));
    EXPECT_EQ(checked, (std::vector<std::string>{"Medium"}));

    host.tap("Bright");
    EXPECT_TRUE(posted(1));
    auto back = host.describe();
    EXPECT_EQ(back["pane"], "LTRootListController") << "a choice goes back";
    EXPECT_EQ(row(back, "Brightness")["value"], 2);
    EXPECT_EQ(row(back, "Brightness")["detailText"], "Hi");
    EXPECT_TRUE(stored("brightness") && objc::send<int64_t>(stored("brightness"), "integerValue") == 2);
    host.tap("Brightness");
    EXPECT_TRUE(row(host.describe(), "Bright").value("checked", false)) << "the check mark follows the stored value";
}

TEST_F(OtherPackages, APlainRowCallsItsActionOnThePaneAndUnknownCellsArePlainRows) {
    SettingsHost host;
    host.openEntry("Lantern");
    auto ring = row(host.describe(), "Ring the bell");
    EXPECT_EQ(ring["cell"], "PSStaticTextCell");
    EXPECT_EQ(ring["action"], "ring:");
    host.tap("Ring the bell");
    host.tap("Ring the bell");
    EXPECT_EQ(row(host.describe(), "Rings")["value"], 2) << "the pane's action ran twice and showed its count";
    EXPECT_THROW(host.tap("Rings"), SettingsError) << "a row without an action does nothing when tapped";
    // An action the pane lacks is sent all the same: the runtime raises, and nothing here catches it.
    try {
        host.tap("Trim the wick");
        ADD_FAILURE() << "an action the pane lacks was not sent";
    } catch (const objc::Exception& e) {
        EXPECT_EQ(e.name(), objc::NSInvalidArgumentException);
        EXPECT_EQ(e.reason().rfind("-[LTRootListController trimWick:]: unrecognized selector sent to instance 0x", 0), 0u)
            << e.reason();
    }
    // Rows of a cell kind or a cell class the framework lacks: plain rows with their labels.
    for (const char* label : {"Made by Lantern", "Fancy"}) {
        EXPECT_EQ(row(host.describe(), label)["cell"], "PSStaticTextCell") << label;
        EXPECT_EQ(row(host.describe(), label)["visible"], true) << label;
    }
}

TEST_F(OtherPackages, ABundleBuiltForThePhoneSaysSoInTheErrorAndTheLog) {
    SettingsHost host;
    try {
        host.openEntry("Phonely");
        FAIL() << "a phone's executable opened";
    } catch (const SettingsError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("PhonelyPrefs.bundle/PhonelyPrefs is built for the phone (Mach-O arm64)"), std::string::npos) << what;
        EXPECT_EQ(what.find("ELF"), std::string::npos) << "not the loader's own words: " << what;
        EXPECT_NE(log().find("Settings: " + what), std::string::npos) << log();
    }
    EXPECT_EQ(host.depth(), 0u);
}

} // namespace
} // namespace sim
