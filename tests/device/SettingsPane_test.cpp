// The settings pane in the device's Settings app, end to end: the bundle loaded by the app, its
// writes reaching the library in SpringBoard, and "Respring" restarting the home screen.
#include "TempDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using devicetest::TempDevice;
using nlohmann::json;

namespace {

// Drives the Settings app of a simulated device through commands and reads the effects back as
// JSON: rows and header from the pane, menu titles from the home screen. The fixture creates and
// boots a fresh device for a test, settings() sends one pane command, and titles() and
// rowWithKey() pick values out of the answers. A change goes from the pane to the preferences
// domain and from there to the home screen process, which is why the tests check both ends.
// Process ids taken before a step tell a live update from a restart.
const char* const prefsPlist = "/Library/PreferenceBundles/CorbellePrefs.bundle/Prefs.plist";

// Keeps one entry per menu item, with an empty string for an item without a title, so front() and
// back() on the result speak of the menu's real first and last items. Those calls need a menu that
// is not empty.
std::vector<std::string> titles(const json& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu["items"]) out.push_back(item.value("title", ""));
    return out;
}

// A missing row is recorded as a non-fatal failure and yields an empty object, so a caller's
// ["value"] reads as null and the test runs on to its other checks.
json rowWithKey(const json& pane, const std::string& key) {
    for (const auto& r : pane["rows"])
        if (r["key"] == key) return r;
    ADD_FAILURE() << "no row " << key << " in " << pane.dump();
    return json::object();
}

class SettingsPane : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can take a booted
    // device as given.
    void SetUp() override {
        ASSERT_TRUE(device.create());
        ASSERT_TRUE(device.boot());
    }
    json settings(std::vector<std::string> args) {
        args.insert(args.begin(), "settings");
        return device.json(args);
    }
    // devicePath is absolute as the device sees it and is appended to root() as it stands. The
    // stream is a temporary, so the file is truncated, written and closed before the next
    // statement runs.
    void writeOnDevice(const std::string& devicePath, const std::string& contents) {
        std::ofstream(device.root() + devicePath) << contents;
    }
    TempDevice device;
};

TEST_F(SettingsPane, TitleTypedShowsInTheNextMenuAndTheHeaderFollowsTheList) {
    json pane = settings({"open"});
    ASSERT_EQ(pane["pane"], "CRBPrefsListController");
    EXPECT_EQ(pane["titleLabel"], (json{{"text", "Corbelle"}, {"alpha", 1.0}}));
    EXPECT_EQ(pane["rightBarButton"], nullptr);
    EXPECT_EQ(pane["tintColor"], "#923671") << "the bundle's tint (146, 54, 113)";

    const pid_t home = device.pidOf("SpringBoard");
    pane = settings({"set", "corbelleLocalizedTitle", "Into folder"});
    EXPECT_EQ(pane["rightBarButton"], nullptr) << "only the master switch brings the restart button";
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})).back(), "Into folder");
    pane = settings({"set", "showItemAfterOtherOnes", "off"});
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})).front(), "Into folder");
    EXPECT_EQ(device.pidOf("SpringBoard"), home) << "no restart was needed";

    // The frame's bottom edge stays at 160 while its top follows the offset as 131 + y: -91 gives
    // top 40 and height 120, -100 gives 31 and 129. At 0 that sum would be 131, but the top stops
    // at 111, which leaves a height of 49.
    const std::pair<const char*, json> offsets[] = {
        {"-91", {10, 40, 370, 120}}, {"-64", {10, 67, 370, 93}}, {"-100", {10, 31, 370, 129}}, {"0", {10, 111, 370, 49}}};
    for (const auto& [y, frame] : offsets) EXPECT_EQ(settings({"scroll", y})["headerImageFrame"], frame) << y;
    pane = settings({"scroll", "200"});
    EXPECT_EQ(pane["iconAlpha"], 1.0);
    EXPECT_EQ(pane["titleLabel"]["alpha"], 0.0);

    const std::string log = device.run({"log", "Preferences"}).out;
    EXPECT_NE(log.find("enableDisableCellIfNeededForKey corbelleLocalizedTitle value Into folder"), std::string::npos) << log;
}

TEST_F(SettingsPane, MasterSwitchGreysOutTheRestAndRespringDecidesTheHooks) {
    settings({"open"});
    json pane = settings({"set", "enabled", "off"});
    EXPECT_EQ(pane["rightBarButton"], "Respring");
    for (const auto& r : pane["rows"]) {
        if (r["cell"] == "PSGroupCell") continue;
        // One comparison covers both sides: the master row must stay enabled, or it could not be
        // switched back on, and the other rows must be disabled.
        EXPECT_EQ(r["enabled"], r["key"] == "enabled") << r.dump();
    }
    EXPECT_NE(device.run({"settings", "set", "showItemAfterOtherOnes", "off"}).status, 0) << "a greyed-out row takes no change";

    // Taken before the tap, since the wait below needs the old process id to tell the new home
    // screen from the one going down.
    pid_t home = device.pidOf("SpringBoard");
    settings({"tap", "Respring"});
    ASSERT_FALSE(device.statusOnceANewHomeScreenAnswers(home).is_discarded());
    EXPECT_EQ(device.process("SpringBoard")["replacedMethods"], json::array()) << "the library installed nothing";
    for (const auto& t : titles(device.json({"long-press", "com.apple.Maps"}))) EXPECT_NE(t, "Corbelle");

    // The restart closed the Settings app too; open it again and switch back on.
    pane = settings({"open"});
    EXPECT_EQ(rowWithKey(pane, "enabled")["value"], false);
    EXPECT_EQ(rowWithKey(pane, "corbelleLocalizedTitle")["enabled"], false);
    // The switch is still off, yet there is no button: it answers a change made in the pane, not
    // the stored value.
    EXPECT_EQ(pane["rightBarButton"], nullptr);
    pane = settings({"set", "enabled", "on"});
    EXPECT_EQ(rowWithKey(pane, "corbelleLocalizedTitle")["enabled"], true);
    home = device.pidOf("SpringBoard");
    settings({"tap", "Respring"});
    ASSERT_FALSE(device.statusOnceANewHomeScreenAnswers(home).is_discarded());
    EXPECT_EQ(device.process("SpringBoard")["replacedMethods"].size(), 5u);
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})).back(), "Corbelle");
}

TEST_F(SettingsPane, ASubPanesRowsNeverGreyOut) {
    json pane = settings({"open", "More options"});
    EXPECT_EQ(pane["pane"], "CRBSubPrefsListController");
    EXPECT_EQ(pane["titleLabel"]["text"], "More options");
    // Written with the defaults command and not through the pane, so the root pane underneath has
    // had no tap that would make it refresh its rows.
    ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "enabled", "-bool", "false"}).status, 0);
    pane = settings({"set", "showMoveToPageEntry", "on"});
    EXPECT_EQ(rowWithKey(pane, "showMoveToPageEntry")["enabled"], true);
    EXPECT_EQ(rowWithKey(pane, "showMoveToPageEntry")["value"], true);
    pane = settings({"back"});
    EXPECT_EQ(rowWithKey(pane, "showItemAfterOtherOnes")["enabled"], true) << "shown as it was, until rows are shown again";
    pane = settings({"open"});
    EXPECT_EQ(rowWithKey(pane, "showItemAfterOtherOnes")["enabled"], false) << "the root pane does follow the switch";
}

TEST_F(SettingsPane, BadPlistsGiveAnEmptyOrPartialPaneAndTheAppKeepsRunning) {
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>items</key><array>";
    const std::string tail = "</array></dict></plist>";
    const std::string master =
        "<dict><key>cell</key><string>PSSwitchCell</string><key>label</key><string>Enabled</string>"
        "<key>key</key><string>enabled</string><key>defaults</key><string>com.velmaro.corbelle</string>"
        "<key>default</key><array/></dict>"; // not a boolean: reads as off
    const std::string keyless = "<dict><key>cell</key><string>PSSwitchCell</string><key>label</key><string>No key</string></dict>";
    const std::string silent =
        "<dict><key>cell</key><string>PSEditTextCell</string><key>label</key><string>Silent</string>"
        "<key>key</key><string>corbelleLocalizedTitle</string><key>defaults</key><string>com.velmaro.corbelle</string></dict>";

    std::filesystem::remove(device.root() + prefsPlist);
    EXPECT_TRUE(settings({"open"})["rows"].empty()) << "a missing Prefs";
    writeOnDevice(prefsPlist, "bplist00 this is not a property list");
    EXPECT_TRUE(settings({"open"})["rows"].empty()) << "a corrupt Prefs";

    writeOnDevice(prefsPlist, head + master + keyless + silent + tail);
    json pane = settings({"open"});
    ASSERT_EQ(pane["rows"].size(), 3u);
    EXPECT_EQ(pane["rows"][1]["enabled"], false) << "a non-boolean default of the master switch counts as off";
    ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "enabled", "-bool", "true"}).status, 0);
    settings({"set", "enabled", "on"});
    pane = settings({"set", "corbelleLocalizedTitle", "Quiet"});
    EXPECT_EQ(rowWithKey(pane, "corbelleLocalizedTitle")["value"], "Quiet");
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})).back(), "Quiet")
        << "stored without a PostNotification: the library follows the domain, not the post";
    EXPECT_NE(device.pidOf("Preferences"), 0);
}

} // namespace

namespace {

// The domain file broken by hand while both processes have it open: as with the platform's
// preferences daemon there is one view of the domain, the same in both, and the next write keeps
// it whole (the broken file kept aside).
TEST_F(SettingsPane, ADomainBrokenByHandKeepsOneViewInBothProcesses) {
    const std::string domain = "/var/mobile/Library/Preferences/com.velmaro.corbelle.plist";
    settings({"open"});
    settings({"set", "corbelleLocalizedTitle", "Into folder"});
    // Makes sure the home screen holds the title before the file is broken; otherwise there would
    // be no earlier value for it to keep.
    ASSERT_EQ(titles(device.json({"long-press", "com.apple.Maps"})).back(), "Into folder");

    writeOnDevice(domain, "bplist00 broken by hand");
    // Both processes have heard of the file by the time the home screen has logged it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms for the log line and gives up after 10 s. Running out of time is no
    // failure in itself: the checks that follow decide.
    while (device.run({"log", "SpringBoard"}).out.find("keeping the domain's values") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})).back(), "Into folder")
        << "the home screen kept the domain's values";
    json pane = settings({"open"});
    EXPECT_EQ(rowWithKey(pane, "corbelleLocalizedTitle")["value"], "Into folder");

    // The pane's next write stores the one view with its change.
    settings({"set", "showItemAfterOtherOnes", "off"});
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})).front(), "Into folder")
        << "the title survived the pane's write";
    // Reads the domain through a separate command. The title dates from before the damage and the
    // other key from the write after it, so finding both shows that the write did not start from
    // an empty domain.
    const std::string stored = device.run({"defaults", "read", "com.velmaro.corbelle"}).out;
    EXPECT_NE(stored.find("Into folder"), std::string::npos) << stored;
    EXPECT_NE(stored.find("showItemAfterOtherOnes"), std::string::npos) << stored;
    // The damaged bytes must survive unchanged beside the new file, under the same path with
    // .corrupt added.
    std::ifstream kept(device.root() + domain + ".corrupt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "bplist00 broken by hand");
}

} // namespace
