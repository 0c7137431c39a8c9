// The menu entry across the device's real processes: the library injected into SpringBoard by
// the loader, settings written by another process of the device, restarts.
#include "TempDevice.h"

#include "sim/screenjson/ScreenJson.h"
#include "springboard/testing/LayoutWalker.h"

#include <gtest/gtest.h>

using devicetest::TempDevice;
using springboard::test::LayoutWalker;
using nlohmann::json;

namespace {

// An item without a title gives an empty string instead of being left out, so the result has one
// entry per menu item and can be compared whole, order included.
std::vector<std::string> titles(const json& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu["items"]) out.push_back(item.value("title", ""));
    return out;
}

// The order counts: as JSON this becomes an array, and arrays are compared element by element, so
// the same five names reported in another sequence fail the checks.
const std::vector<std::string> allFive = {
    "-[SBIconView applicationShortcutItems]",
    "+[SBIconView activateShortcut:withBundleIdentifier:forIconView:]",
    "-[SBHIconManager iconView:shouldActivateApplicationShortcutItem:atIndex:]",
    "-[SBHIconManager replaceFolderIcon:byContainedIcon:animated:]",
    "-[_UIContextMenuActionView initWithTitle:subtitle:image:]",
};

TEST(MenuEntry, FollowsTheSettingsAcrossProcessesAndRestarts) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    EXPECT_EQ(device.process("SpringBoard")["replacedMethods"], json(allFive)) << "in the order of installation";

    json menu = device.json({"long-press", "com.apple.Maps"});
    ASSERT_FALSE(menu["items"].empty());
    EXPECT_EQ(menu["items"].back()["title"], "Corbelle");
    EXPECT_EQ(menu["items"].back()["type"], "CustomCorbelleItem");
    EXPECT_EQ(menu["items"].back()["bundleIdentifierToLaunch"], "com.apple.Maps");
    // With the entry, just checked to be the last item, dropped, what remains is the host's own
    // list. The later steps compare against it, with the entry in front or with no entry at all.
    std::vector<std::string> hostItems = titles(menu);
    hostItems.pop_back();
    // One row per item, then the host's own actions.
    ASSERT_GE(menu["rows"].size(), menu["items"].size() + 2);
    // Rows count from zero: with three items the entry is row 2 and the host's first action is row
    // 3. The size check above keeps both indexes inside the array.
    EXPECT_EQ(menu["rows"][menu["items"].size() - 1]["title"], "Corbelle");
    EXPECT_EQ(menu["rows"][menu["items"].size()]["title"], "Edit Home Screen");

    // Choosing the entry is accepted by the host.
    json chosen = device.json({"tap-menu", "Corbelle"});
    EXPECT_EQ(chosen["accepted"], true);
    // Its sheet takes every touch until it goes.
    ASSERT_EQ(device.run({"press", "Cancel"}).status, 0);

    // Written by another process on the device: the very next menu follows, SpringBoard keeps running.
    pid_t home = device.pidOf("SpringBoard");
    // Both settings are written before the next menu opens, so a single long-press must show the
    // new place and the new title together. The pid taken above is compared afterwards to show
    // that no restart was needed.
    ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "showItemAfterOtherOnes", "-bool", "false"}).status, 0);
    ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "corbelleLocalizedTitle", "-string", "Into folder"}).status, 0);
    std::vector<std::string> expected = hostItems;
    // With the setting off the entry leads: host items {A, B} become {"Into folder", A, B}.
    expected.insert(expected.begin(), "Into folder");
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})), expected);
    EXPECT_EQ(device.pidOf("SpringBoard"), home);

    // The master switch off takes the entry away at once; after a restart nothing is replaced at all.
    ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "enabled", "-bool", "false"}).status, 0);
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})), hostItems);
    ASSERT_EQ(device.run({"respring"}).status, 0);
    // The pid is still the one read before the settings were written, so a different one proves
    // that the status below comes from a new process.
    EXPECT_NE(device.pidOf("SpringBoard"), home);
    json status = device.process("SpringBoard");
    EXPECT_EQ(status["injected"].size(), 1u) << "the loader still injects the library";
    // An absent key would read as null, which is not equal to an empty array, so the status has to
    // report the empty list itself.
    EXPECT_EQ(status["replacedMethods"], json::array()) << "but it installs nothing";
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})), hostItems);

    // On again, and a restart brings the entry back.
    ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "enabled", "-bool", "true"}).status, 0);
    // Off acts at once, but on does not: this process started with the switch off and replaced no
    // method, so nothing in it can add the entry.
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})), hostItems) << "not hooked until the restart";
    ASSERT_EQ(device.run({"respring"}).status, 0);
    EXPECT_EQ(device.process("SpringBoard")["replacedMethods"], json(allFive));
    // The title and the place written earlier also outlast both restarts and the switching off and
    // on.
    EXPECT_EQ(titles(device.json({"long-press", "com.apple.Maps"})), expected);
}

TEST(MenuEntry, FoldersAndWidgetsKeepTheirMenusOnBothSidesOf14) {
    // The loop variable is a std::string so that the comparison with "13.7" below compares text,
    // not pointers.
    for (std::string version : {"13.7", "14.4.1"}) {
        SCOPED_TRACE(version);
        TempDevice device;
        ASSERT_TRUE(device.create({"--system-version", version, "--model", version == "13.7" ? "iphone-8" : "iphone-12"}));
        ASSERT_TRUE(device.boot());
        json screen = device.json({"screen"});
        std::vector<std::string> others;
        using Kind = springboard::IconSnapshot::Kind;
        for (const LayoutWalker::Item& item : LayoutWalker::items(sim::ScreenJson::layoutFrom(screen))) {
            if (item.page == 0 || !item.folder.empty()) continue; // what stands on the pages themselves
            // A folder is addressed by its shown name and a widget by "widget:" and its
            // identifier. Both forms go into one list because long-press takes either as its
            // target.
            if (item.icon.kind == Kind::folder) others.push_back(item.icon.displayName);
            if (item.icon.kind == Kind::widget) others.push_back("widget:" + item.icon.identifier);
        }
        ASSERT_FALSE(others.empty());
        // The equality checks both runs: a widget must be found on 14.4.1, and none may be found
        // on 13.7.
        EXPECT_EQ(version == "14.4.1", std::any_of(others.begin(), others.end(), [](const std::string& t) {
                      return t.rfind("widget:", 0) == 0;
                  })) << "widgets exist from 14.0";
        for (const std::string& target : others) {
            json menu = device.json({"long-press", target});
            for (const auto& item : menu["items"]) EXPECT_NE(item.value("type", ""), "CustomCorbelleItem") << target;
        }
        // The counter-check on the same device: without it the loop above would also pass if the
        // entry appeared nowhere.
        json app = device.json({"long-press", "com.apple.mobilenotes"});
        ASSERT_FALSE(app["items"].empty());
        EXPECT_EQ(app["items"].back()["type"], "CustomCorbelleItem");
        EXPECT_EQ(app["items"].back()["bundleIdentifierToLaunch"], "com.apple.mobilenotes");
    }
}

} // namespace
