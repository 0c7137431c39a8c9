// The menu entry in app icons' shortcut item lists, and its acceptance.
#include "LibraryFixture.h"
#include "Replacements.h"

#include "CorbelleManager.h"
#include "FolderPicker.h"
#include "ShortcutItemInjection.h"
#include "Startup.h"
#include "foundation/Array.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "rt/Bridge.h"
#include "settingskit/Store.h"
#include "springboard/HomeScreen.h"
#include "springboard/testing/LayoutWalker.h"
#include "sim/screenjson/ScreenJson.h"
#include "foundation/RunLoop.h"
#include "uikit/Screen.h"

#include <nlohmann/json.hpp>

using namespace corbelle;
using corbelle::testing::asSlot;
using corbelle::testing::callAsHost;
using corbelle::testing::TempDevice;
using nlohmann::json;

namespace {

json itemsOf(const std::string& icon) { return sim::ScreenJson::menu(springboard::HomeScreen::start().longPress(icon))["items"]; }

// A null type becomes an empty string, since reading a JSON null as a string throws. The list
// keeps one element per item.
std::vector<std::string> typesOf(const json& items) {
    std::vector<std::string> types;
    for (auto& i : items) types.push_back(i["type"].is_null() ? "" : i["type"].get<std::string>());
    return types;
}

json hostItemsOf(const std::string& icon) {
    // What the host builds on its own: the previous implementation, asked through the same view.
    json items = itemsOf(icon);
    // Made an array at once: a default json is null, which would not equal the empty array of a
    // menu without items.
    json host = json::array();
    for (auto& i : items)
        if (i["type"] != menuEntryType) host.push_back(i);
    return host;
}

settingskit::Store& store() { return *objc::cast<settingskit::Store>(rt::standin::reference(Startup::state().preferences)); }

// The home screen comes up before the library's start-up. The device is not used here, but asking
// for it makes the caller create one first.
void start(TempDevice&) {
    springboard::HomeScreen::start();
    Startup::run();
}

TEST(ShortcutItems, DefaultMenuEndsWithTheEntryCarryingTheAppsIdentifier) {
    // One version on each side of 14.0, where the host's operations change.
    for (const char* version : {"13.7", "14.4.1"}) {
        IN_FRESH_PROCESS({
            TempDevice device(version);
            start(device);
            json items = itemsOf("com.apple.Maps");
            SCENARIO_CHECK(items.size() >= 2);
            if (!items.empty()) {
                SCENARIO_CHECK_EQ(items.back()["title"], json("Corbelle"));
                SCENARIO_CHECK_EQ(items.back()["type"], json("CustomCorbelleItem"));
                // The replacement records the identifier the view reports before it makes the
                // entry, so the entry carries the app pressed just now.
                SCENARIO_CHECK_EQ(items.back()["bundleIdentifierToLaunch"], json("com.apple.Maps"));
            }
            auto types = typesOf(items);
            SCENARIO_CHECK_EQ(std::count(types.begin(), types.end(), "CustomCorbelleItem"), 1);
        });
    }
}

// The replacement reads the settings at each build of a menu, so a write to the store must show at
// the next long press. The host's items are taken first, under the default settings, and must come
// back unchanged once the entry is switched off.
TEST(ShortcutItems, SettingsChangesShowInTheNextMenuWithoutARestart) {
    IN_FRESH_PROCESS({
        TempDevice device;
        start(device);
        json before = hostItemsOf("com.apple.Maps");

        store().setObject(ns::boolean(false), "showItemAfterOtherOnes");
        store().setObject(ns::str("Move…"), "corbelleLocalizedTitle");
        json items = itemsOf("com.apple.Maps");
        SCENARIO_CHECK_EQ(items.front()["type"], json("CustomCorbelleItem"));
        SCENARIO_CHECK_EQ(items.front()["title"], json("Move…"));
        json rest(items.begin() + 1, items.end());
        SCENARIO_CHECK_EQ(rest, before); // the host's items follow in their order

        store().setObject(ns::boolean(false), "enabled");
        SCENARIO_CHECK_EQ(itemsOf("com.apple.Maps"), before);
    });
}

TEST(ShortcutItems, FoldersAndWidgetsKeepTheHostsMenu) {
    IN_FRESH_PROCESS({
        TempDevice device("14.4.1");
        start(device);
        auto& home = springboard::HomeScreen::start();
        std::string folder, widget;
        using Kind = springboard::IconSnapshot::Kind;
        for (const auto& item : springboard::test::LayoutWalker::items(home.snapshot())) {
            if (item.page == 0 || !item.folder.empty()) continue; // what stands on the pages themselves
            const springboard::IconSnapshot& icon = item.icon;
            if (icon.kind == Kind::folder && folder.empty()) folder = icon.displayName;
            if (icon.kind == Kind::widget && widget.empty()) widget = "widget:" + icon.identifier;
        }
        SCENARIO_CHECK(!folder.empty());
        SCENARIO_CHECK(!widget.empty());
        itemsOf("com.apple.Maps");
        SCENARIO_CHECK(ns::equals(rt::standin::reference(currentForceTouchedAppBundleId()), "com.apple.Maps"));
        for (const std::string& target : {folder, widget}) {
            auto types = typesOf(itemsOf(target));
            SCENARIO_CHECK_EQ(std::count(types.begin(), types.end(), "CustomCorbelleItem"), 0);
            // Their views report no identifier on this version, and that none is recorded.
            SCENARIO_CHECK(!currentForceTouchedAppBundleId());
        }
    });
}

// A view of the host's that answers neither identifier operation, and a host list of none.
class BareIconView : public objc::Object {};
objc::Id noItems(objc::Object*, objc::Sel) { return nullptr; }
int hostListCalls = 0;
// Counts the calls, because a second request for the list in one build would not show in the
// result.
objc::Id countedNoItems(objc::Object*, objc::Sel) {
    ++hostListCalls;
    return nullptr;
}

TEST(ShortcutItems, NoneListAndViewsWithoutIdentifiers) {
    IN_FRESH_PROCESS({
        TempDevice device;
        start(device);
        itemsOf("com.apple.mobilenotes");
        objc::define<BareIconView>("TestBareIconView", "NSObject");
        auto view = objc::make<BareIconView>();
        hookSlots().applicationShortcutItems = asSlot(&countedNoItems);

        objc::Id first = callAsHost<&applicationShortcutItemsReplacement>(view.get(), objc::sel("applicationShortcutItems"));
        objc::Id second = callAsHost<&applicationShortcutItemsReplacement>(view.get(), objc::sel("applicationShortcutItems"));
        SCENARIO_CHECK_EQ(hostListCalls, 2); // the host's list is asked exactly once per build
        auto* a = dynamic_cast<ns::Array*>(first.get());
        auto* b = dynamic_cast<ns::Array*>(second.get());
        SCENARIO_CHECK(a && a->count() == 1 && b && b->count() == 1);
        if (a && b && a->count() == 1 && b->count() == 1) {
            SCENARIO_CHECK(a->objectAt(0) != b->objectAt(0)); // each list gets its own entry
            objc::Id launched = objc::send<objc::Id>(a->objectAt(0), "bundleIdentifierToLaunch");
            SCENARIO_CHECK(ns::equals(launched, "com.apple.mobilenotes")); // recorded from the earlier view
        }

        CorbelleManager::enabled() = false;
        hostListCalls = 0;
        objc::Id off = callAsHost<&applicationShortcutItemsReplacement>(view.get(), objc::sel("applicationShortcutItems"));
        SCENARIO_CHECK(!off);
        SCENARIO_CHECK_EQ(hostListCalls, 1);
        hookSlots().applicationShortcutItems = asSlot(&noItems);
    });
}

bool hostAnswer = false;
int hostAnswerCalls = 0;
// Says yes only at index 3, so a true answer also proves that the index was passed on unchanged.
bool recordingHostAnswer(objc::Object*, objc::Sel, objc::Id, objc::Id, int64_t index) {
    ++hostAnswerCalls;
    return hostAnswer && index == 3;
}

TEST(ShortcutItems, TheEntryIsAlwaysAcceptedOtherItemsGetTheHostsAnswer) {
    IN_FRESH_PROCESS({
        TempDevice device;
        start(device);
        hookSlots().shouldActivateItem = asSlot(&recordingHostAnswer);
        objc::Class* itemClass = objc::getClass("SBSApplicationShortcutItem");
        auto itemOfType = [&](const char* type) {
            objc::Id item = objc::send<objc::Id>(itemClass, "new");
            objc::send<void>(item, "setType:", ns::str(type));
            return item;
        };
        objc::Sel cmd = objc::sel("iconView:shouldActivateApplicationShortcutItem:atIndex:");
        SCENARIO_CHECK(callAsHost<&shouldActivateItemReplacement>(nullptr, cmd, objc::Id(), itemOfType("CustomCorbelleItem"), int64_t{0}));
        SCENARIO_CHECK_EQ(hostAnswerCalls, 0);
        for (bool answer : {false, true}) {
            hostAnswer = answer;
            SCENARIO_CHECK_EQ(callAsHost<&shouldActivateItemReplacement>(nullptr, cmd, objc::Id(), itemOfType("customCorbelleItem"), int64_t{3}),
                              answer);
            SCENARIO_CHECK_EQ(callAsHost<&shouldActivateItemReplacement>(nullptr, cmd, objc::Id(), itemOfType("com.apple.Maps.search"), int64_t{3}),
                              answer);
        }
        SCENARIO_CHECK_EQ(hostAnswerCalls, 4);
    });
}

TEST(ShortcutItems, ChoosingTheEntryIsAcceptedByTheHost) {
    IN_FRESH_PROCESS({
        TempDevice device;
        start(device);
        auto& home = springboard::HomeScreen::start();
        home.longPress("com.apple.Maps");
        json result = sim::ScreenJson::choice(home.tapMenu("Corbelle"));
        SCENARIO_CHECK_EQ(result["accepted"], json(true));
    });
}

} // namespace

namespace {
int forwarded = 0;
// Kept so that the test can compare identity: the host must get the very objects passed in, not
// equal ones.
objc::Id forwardedItem, forwardedBundle, forwardedView;
void recordingActivate(objc::Object*, objc::Sel, objc::Id item, objc::Id bundleId, objc::Id iconView) {
    ++forwarded;
    forwardedItem = item;
    forwardedBundle = bundleId;
    forwardedView = iconView;
}

TEST(ShortcutItems, OtherItemsReachTheHostsActivationUnchangedAndShowNoSheet) {
    IN_FRESH_PROCESS({
        TempDevice device;
        start(device);
        hookSlots().activateShortcut = asSlot(&recordingActivate);
        for (const char* type : {"customCorbelleItem", "CustomCorbelleItem ", "com.apple.Maps.search-nearby"}) {
            objc::Id item = objc::send<objc::Id>(objc::getClass("SBSApplicationShortcutItem"), "new");
            objc::send<void>(item, "setType:", ns::str(type));
            objc::Id bundle = ns::str("com.apple.Maps");
            objc::Id view = objc::send<objc::Id>(objc::getClass("NSObject"), "new");
            forwarded = 0;
            callAsHost<&activateShortcutReplacement>(objc::getClass("SBIconView"),
                                        objc::sel("activateShortcut:withBundleIdentifier:forIconView:"), item, bundle, view);
            ns::RunLoop::main().drain();
            SCENARIO_CHECK_EQ(forwarded, 1);
            SCENARIO_CHECK(forwardedItem == item && forwardedBundle == bundle && forwardedView == view);
            SCENARIO_CHECK(ui::Screen::alertSnapshots().empty());
        }
    });
}
} // namespace
