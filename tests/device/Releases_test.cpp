// Each release's own home screen on a device that existed, with the library injected: 12.x's 3D
// Touch menu where iOS 13's host methods do not exist, the rows of 13.0–13.1, 13.2–13.7 and 14.x,
// the iPad's, and removing that asks first.
#include "TempDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using devicetest::TempDevice;
using nlohmann::json;

namespace {

// An entry without a title becomes an empty string instead of being skipped, so the result keeps
// the list's length and order and an untitled row shows up as a mismatch. A null list gives an
// empty vector.
std::vector<std::string> titlesOf(const json& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.value("title", ""));
    return out;
}

// Looks only under "pages", which the screen must contain because a const json cannot add a
// missing key. An icon without a "kind" counts as no widget.
bool anyWidget(const json& screen) {
    for (const auto& page : screen["pages"])
        for (const auto& icon : page)
            if (icon.value("kind", "") == "widget") return true;
    return false;
}

TEST(Releases, EachReleaseShowsItsOwnRowsAndTheLibraryAddsItsEntryOnlyWhereTheHostHasTheMethods) {
    struct Case {
        const char* model;
        const char* version;
        std::vector<std::string> hostRows; // after the app's own items (and the entry)
        // Decides both whether the menu gains the "Corbelle" row and which branch checks the
        // loader's replaced methods.
        bool entry;
        bool widget;
    };
    // The row sets change between 13.1 and 13.7 and again at 14.0. At 14.0 the iPad differs from
    // the iPhone in its last row and in showing no widget.
    const Case cases[] = {
        {"iphone-8", "12.4", {"Share\u2026"}, false, false},
        {"iphone-8", "13.1", {"Rearrange Apps"}, true, false},
        {"iphone-8", "13.7", {"Edit Home Screen", "Delete App"}, true, false},
        {"iphone-8", "14.0", {"Edit Home Screen", "Remove App"}, true, true},
        {"iphone-12", "14.4.1", {"Edit Home Screen", "Remove App"}, true, true},
        {"ipad", "14.0", {"Edit Home Screen", "Delete App"}, true, false},
    };
    const std::vector<std::string> mapsItems = {"Directions Home", "Mark My Location", "Search Nearby"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.version);
        TempDevice device;
        // A failed ASSERT leaves the whole test, so the cases after it do not run.
        ASSERT_TRUE(device.create({"--model", c.model, "--system-version", c.version}));
        ASSERT_TRUE(device.boot());
        // Kept for the end of the case: a home screen that crashed and was started again would
        // have another pid.
        const pid_t home = device.pidOf("SpringBoard");

        json menu = device.json({"long-press", "com.apple.Maps"});
        std::vector<std::string> rows = mapsItems;
        // The entry belongs between the app's items and the host's rows, and the comparison is
        // ordered. For 13.1 the full list is Directions Home, Mark My Location, Search Nearby,
        // Corbelle, Rearrange Apps; for 12.4 it is the three items and then Share….
        if (c.entry) rows.push_back("Corbelle");
        rows.insert(rows.end(), c.hostRows.begin(), c.hostRows.end());
        EXPECT_EQ(titlesOf(menu["rows"]), rows);
        EXPECT_EQ(anyWidget(device.json({"screen"})), c.widget);

        json status = device.process("SpringBoard");
        // This holds for 12.4 too, so the missing entry there comes from the methods not being
        // found, not from the library being left out.
        EXPECT_EQ(status["injected"].size(), 1u) << "the loader injects the library on every release";
        if (!c.entry) {
            // An empty array is not equal to null in this json type, so the field has to be
            // present and empty.
            EXPECT_EQ(status["replacedMethods"], json::array());
            // The loader names each method it cannot find; the class 12.x lacks is a nil class.
            const std::string log = device.run({"log", "SpringBoard"}).out;
            for (const char* missing : {"[SBIconView applicationShortcutItems]",
                                        "[SBIconView activateShortcut:withBundleIdentifier:forIconView:]",
                                        "[SBHIconManager iconView:shouldActivateApplicationShortcutItem:atIndex:]",
                                        "[SBHIconManager replaceFolderIcon:byContainedIcon:animated:]"})
                EXPECT_NE(log.find(std::string("MS:Error: message not found ") + missing), std::string::npos) << missing << log;
            EXPECT_NE(log.find("MS:Warning: nil class argument"), std::string::npos) << log;
            // The host's own menu still works, and nothing crashed.
            json chosen = device.json({"tap-menu", "Search Nearby"});
            // Acts on the menu the long press above opened; the screen and process queries in
            // between must leave it open.
            EXPECT_EQ(chosen["launched"], "launched com.apple.Maps with com.apple.Maps.search-nearby") << chosen.dump();
            EXPECT_NE(device.run({"tap-menu", "Share\u2026"}).status, 0) << "the menu closed with the choice";
            EXPECT_EQ(device.json({"long-press", "Utilities"})["rows"], json::array()) << "12.x: no menu for a folder";
        } else {
            EXPECT_EQ(status["replacedMethods"].size(), 5u);
        }
        EXPECT_EQ(device.pidOf("SpringBoard"), home) << "the home screen kept running";
        EXPECT_EQ(device.process("SpringBoard")["safeMode"], false);
    }
}

// "Delete App" and "Remove App" ask first; only the alert's destructive button removes the app.
TEST(Releases, RemovingAnAppAsksFirstInTheWordsOfTheRelease) {
    struct Case {
        const char* model;
        const char* version;
        const char* row;
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
        // The button pressed in the second pass, after which the app must be gone from the screen.
        // The iPhone alert's "Delete App" is compared as a label but not pressed.
        const char* removes;
    };
    const Case cases[] = {
        {"ipad", "14.4.1", "Delete App", "Delete \u201cMaps\u201d?", "Deleting this app will also delete its data.",
         {"Cancel", "Delete"}, "Delete"},
        {"iphone-12", "14.4.1", "Remove App", "Remove \u201cMaps\u201d?",
         "Removing from Home Screen will keep the app in your App Library.",
         {"Delete App", "Move to App Library", "Cancel"}, "Move to App Library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        TempDevice device;
        ASSERT_TRUE(device.create({"--model", c.model, "--system-version", c.version}));
        ASSERT_TRUE(device.boot());
        // Asks the device afresh on each call and searches the whole screen's text, not only its
        // pages. The quotes around the identifier keep a longer one, such as
        // com.apple.Maps.search-nearby, from matching.
        auto onPages = [&] { return device.json({"screen"}).dump().find("\"com.apple.Maps\"") != std::string::npos; };
        // Cancel has to come first, since the removing pass leaves no Maps icon to press again.
        // Making each label a std::string lets the comparison with "Cancel" below compare text,
        // not pointers.
        for (const std::string press : {"Cancel", c.removes}) {
            ASSERT_EQ(device.run({"long-press", "com.apple.Maps"}).status, 0);
            json chosen = device.json({"tap-menu", c.row});
            EXPECT_EQ(chosen["alert"], c.title);
            json alerts = device.json({"screen"})["alerts"];
            // The checks below index the first alert, so the test stops here unless there is
            // exactly one.
            ASSERT_EQ(alerts.size(), 1u) << alerts.dump();
            EXPECT_EQ(alerts[0]["title"], c.title);
            EXPECT_EQ(alerts[0]["message"], c.message);
            EXPECT_EQ(alerts[0]["style"], "alert");
            EXPECT_EQ(titlesOf(alerts[0]["buttons"]), c.buttons);
            EXPECT_TRUE(onPages()) << "nothing is removed before the alert is answered";
            ASSERT_EQ(device.run({"press", press}).status, 0);
            EXPECT_TRUE(device.json({"screen"})["alerts"].empty());
            // Expects Maps still present after Cancel and absent after the other button.
            EXPECT_EQ(onPages(), press == "Cancel") << press;
        }
    }
}

// iPadOS 14 keeps widgets in Today View: a widget a layout holds among the icons is not shown on
// a page, and stays in the file through the home screen's saves.
TEST(Releases, TheIPadShowsNoWidgetAmongTheIconsAndKeepsItInTheFile) {
    TempDevice device;
    const std::string layout = device.parent() + "/IconState.plist";
    // The temporary stream closes at the end of this statement, so the layout is fully written
    // before create is given its path.
    std::ofstream(layout) << "{ buttonBar = ( com.apple.mobilesafari ); iconLists = ( ( { elementType = widget; "
                             "gridSize = medium; widgetIdentifier = com.apple.weather.widget; "
                             "containerBundleIdentifier = com.apple.weather; }, com.apple.Maps, com.apple.camera ) ); }";
    ASSERT_TRUE(device.create({"--model", "ipad", "--layout", layout}));
    ASSERT_TRUE(device.boot());
    EXPECT_FALSE(anyWidget(device.json({"screen"})));
    EXPECT_NE(device.run({"long-press", "widget:com.apple.weather.widget"}).status, 0) << "no widget to press";

    // A save of the layout (Maps deleted) keeps the widget's dictionary where it stood.
    ASSERT_EQ(device.run({"long-press", "com.apple.Maps"}).status, 0);
    ASSERT_EQ(device.run({"tap-menu", "Delete App"}).status, 0);
    ASSERT_EQ(device.run({"press", "Delete"}).status, 0);
    // Read only after the press has returned, and as raw bytes, so the searches below do not
    // depend on parsing the saved format.
    std::ifstream in(device.root() + "/var/mobile/Library/SpringBoard/IconState.plist", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Maps was in the layout supplied, so its absence shows that the file was rewritten; without
    // this, finding the widget below could merely mean that the original file was still there.
    EXPECT_EQ(saved.find("com.apple.Maps"), std::string::npos) << "the layout was saved";
    EXPECT_NE(saved.find("com.apple.weather.widget"), std::string::npos) << "the widget stays in the file";
}

} // namespace
