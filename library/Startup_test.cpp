// Start-up: the hooks it installs and the debug client, each scenario in a fresh process named
// SpringBoard.
#include "LibraryFixture.h"
#include "Replacements.h"

#include "ContextMenuImage.h"
#include "CorbelleManager.h"
#include "FolderPicker.h"
#include "IconOperations.h"
#include "ShortcutItemInjection.h"
#include "Startup.h"
#include "foundation/Number.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "springboard/HomeScreen.h"

using namespace corbelle;
using corbelle::testing::installedForm;
using corbelle::testing::TempDevice;

namespace {

// Returns the implementation a message would reach now, or null when the class has no such method.
// Class methods are looked up on the metaclass, so classLevel must be true for them; the class has
// to be registered by then.
objc::Imp impOf(const char* cls, const char* selector, bool classLevel = false) {
    objc::Class* c = objc::getClass(cls);
    if (classLevel) c = c->metaClass();
    const objc::Method* m = objc::Runtime::findMethod(c, objc::sel(selector));
    return m ? m->imp.load() : nullptr;
}

bool allFiveInstalled() {
    return impOf("SBIconView", "applicationShortcutItems") == installedForm<&applicationShortcutItemsReplacement>() &&
           impOf("SBIconView", "activateShortcut:withBundleIdentifier:forIconView:", true) ==
               installedForm<&activateShortcutReplacement>() &&
           impOf("SBHIconManager", "iconView:shouldActivateApplicationShortcutItem:atIndex:") ==
               installedForm<&shouldActivateItemReplacement>() &&
           impOf("SBHIconManager", "replaceFolderIcon:byContainedIcon:animated:") ==
               installedForm<&replaceFolderIconReplacement>() &&
           impOf("_UIContextMenuActionView", "initWithTitle:subtitle:image:") == installedForm<&initMenuRowReplacement>();
}

bool noneInstalled() {
    return impOf("SBIconView", "applicationShortcutItems") != installedForm<&applicationShortcutItemsReplacement>() &&
           impOf("SBIconView", "activateShortcut:withBundleIdentifier:forIconView:", true) !=
               installedForm<&activateShortcutReplacement>() &&
           impOf("SBHIconManager", "iconView:shouldActivateApplicationShortcutItem:atIndex:") !=
               installedForm<&shouldActivateItemReplacement>() &&
           impOf("SBHIconManager", "replaceFolderIcon:byContainedIcon:animated:") !=
               installedForm<&replaceFolderIconReplacement>() &&
           impOf("_UIContextMenuActionView", "initWithTitle:subtitle:image:") != installedForm<&initMenuRowReplacement>();
}

bool slotsHoldHostImplementations() {
    const HookSlots& s = hookSlots();
    return s.applicationShortcutItems && s.activateShortcut && s.shouldActivateItem && s.replaceFolderIcon &&
           s.initMenuRow &&
           reinterpret_cast<objc::Imp>(s.applicationShortcutItems) != installedForm<&applicationShortcutItemsReplacement>();
}

// The order matters: the home screen comes up first so that its classes can be found by name when
// run() installs the hooks.
void startHomeScreenAndLibrary() {
    springboard::HomeScreen::start();
    Startup::run();
}

TEST(Startup, NothingStoredBindsDefaultsAndInstallsAllFiveReplacements) {
    IN_FRESH_PROCESS({
        TempDevice device;
        startHomeScreenAndLibrary();
        SCENARIO_CHECK(CorbelleManager::enabled());
        SCENARIO_CHECK(CorbelleManager::showItemAfterOtherOnes());
        SCENARIO_CHECK_EQ(std::string(rt::utf8(CorbelleManager::getCorbelleLocalizedText())), std::string("Corbelle"));
        SCENARIO_CHECK(Startup::state().preferences);
        SCENARIO_CHECK(Startup::state().replacementsInstalled);
        SCENARIO_CHECK(allFiveInstalled());
        SCENARIO_CHECK(slotsHoldHostImplementations());
        SCENARIO_CHECK(!Startup::state().debugClient);
    });
}

TEST(Startup, MasterSwitchStoredOffReplacesNothing) {
    IN_FRESH_PROCESS({
        TempDevice device;
        device.installDebugClient();
        device.installDebugServer();
        device.storePreference("enabled", ns::boolean(false));
        startHomeScreenAndLibrary();
        SCENARIO_CHECK(Startup::state().preferences); // the store still exists and follows the domain
        SCENARIO_CHECK(!CorbelleManager::enabled());
        SCENARIO_CHECK(!Startup::state().replacementsInstalled);
        SCENARIO_CHECK(noneInstalled());
        SCENARIO_CHECK(!Startup::state().debugClient);
        SCENARIO_CHECK_EQ(ns::RunLoop::main().pendingTasks(), size_t(0)); // no delayed call
        corbelle::testing::pumpUntil([] { return false; }, 1300);
        SCENARIO_CHECK(device.debugClientCalls().empty()); // client and server present, never made
    });
}

// The server file alone is not enough, since the class lookup fails first. The toggle is queued
// regardless of the client, hence one pending task that is not yet due; 3000 ms leaves ample room
// for the one-second delay.
TEST(Startup, DebugClientAbsentLeavesTheClientNone) {
    IN_FRESH_PROCESS({
        TempDevice device;
        device.installDebugServer();
        startHomeScreenAndLibrary();
        SCENARIO_CHECK(allFiveInstalled());
        SCENARIO_CHECK(!Startup::state().debugClient);
        // The delayed call is queued for a second from now, and runs (sending to none) when due.
        SCENARIO_CHECK_EQ(ns::RunLoop::main().pendingTasks(), size_t(1));
        SCENARIO_CHECK(!ns::RunLoop::main().hasDueTasks());
        SCENARIO_CHECK(corbelle::testing::pumpUntil([] { return ns::RunLoop::main().pendingTasks() == 0; }, 3000));
    });
}

// The library is opened before the server file is looked for, so the class exists although no
// client is made. After 1300 ms the delayed toggle has had its turn, and the log must still be
// empty.
TEST(Startup, DebugClientWithoutServerFileIsNotMade) {
    IN_FRESH_PROCESS({
        TempDevice device;
        device.installDebugClient();
        startHomeScreenAndLibrary();
        SCENARIO_CHECK(objc::getClass("VLDebugClient") != nullptr);
        SCENARIO_CHECK(!Startup::state().debugClient);
        corbelle::testing::pumpUntil([] { return false; }, 1300);
        SCENARIO_CHECK(device.debugClientCalls().empty());
    });
}

// Creation and configuration are logged during run(), giving two lines at once; the toggle adds
// the third about a second later. The log is read again after the wait because the earlier copy
// does not grow.
TEST(Startup, DebugClientIsMadeConfiguredAndToggledOneSecondLater) {
    IN_FRESH_PROCESS({
        TempDevice device;
        device.installDebugClient();
        device.installDebugServer();
        startHomeScreenAndLibrary();
        SCENARIO_CHECK(Startup::state().debugClient);
        auto calls = device.debugClientCalls();
        SCENARIO_CHECK_EQ(calls.size(), size_t(2)); // the toggle waits a second
        corbelle::testing::pumpUntil([&] { return device.debugClientCalls().size() >= 3; }, 3000);
        calls = device.debugClientCalls();
        SCENARIO_CHECK_EQ(calls.size(), size_t(3));
        if (calls.size() == 3) {
            // A failed SCENARIO_CHECK counts the failure and carries on, so the size test above is
            // what keeps these indexes in range.
            SCENARIO_CHECK_EQ(calls[0], std::string(R"({"args":["com.velmaro.corbelle"],"call":"clientWithIdentifier:"})"));
            // The whole line is compared as text, so key order counts: mail comes first here
            // although run() sets tweakBundleId first.
            SCENARIO_CHECK_EQ(calls[1], std::string(R"({"args":[{"mail":")") + CORBELLE_BUGREPORT_MAIL +
                                            R"(","mailObject":"Corbelle Bugreport","showToasts":true,"tweakBundleId":"com.velmaro.corbelle"}],"call":"configureWithOptions:"})");
            SCENARIO_CHECK_EQ(calls[2], std::string(R"({"args":[false],"call":"toggleDebugWithScreenRecord:"})"));
        }
    });
}

} // namespace
