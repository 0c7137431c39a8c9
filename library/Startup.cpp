#include "Startup.h"

#include "ContextMenuImage.h"
#include "CorbelleManager.h"
#include "FolderPicker.h"
#include "IconOperations.h"
#include "ShortcutItemInjection.h"
#include "util/BundleHelper.h"
#include "util/LocalizationHelper.h"
#include "util/Text.h"
#include "util/VelmaroTweakUtils.h"

namespace corbelle {

using rt::Id;
using rt::sel;
using rt::send;

namespace {
constexpr int rtldLazy = 1;
constexpr int64_t oneSecond = 1'000'000'000;

StartupState startupState; // constant-initialised; filled by run()

bool isHomeScreenProcess() {
    Id info = send<Id>(rt::getClass("NSProcessInfo"), sel("processInfo"));
    return isTextEqual(send<Id>(info, sel("processName")), homeScreenProcessName);
}

void bindBool(Id store, bool* field, const char* key, bool defaultValue) {
    send<void, bool*, bool, Id>(store, sel("registerBool:default:forKey:"), field, defaultValue, rt::string(key));
}

void bindSettings(Id store) {
    bindBool(store, &CorbelleManager::enabled(), "enabled", true);
    bindBool(store, &CorbelleManager::showItemAfterOtherOnes(), "showItemAfterOtherOnes", true);
    // The record's title is an `id` variable holding its own reference, as the store binds one.
    send<void, void*, Id, Id>(store, sel("registerObject:default:forKey:"), &CorbelleManager::corbelleLocalizedTitle(),
                              rt::string(CorbelleManager::defaultTitle), rt::string("corbelleLocalizedTitle"));
    bindBool(store, &showMoveToPageEntry(), "showMoveToPageEntry", false);
}

// Whether all five took. 12.x has none of them (no context menus, no _UIContextMenuActionView): the
// loader then logs each it cannot find and refuses it, and the library adds nothing.
bool installReplacements() {
    HookSlots& slots = hookSlots();
    rt::Class iconView = rt::getClass("SBIconView");
    rt::Class iconManager = rt::getClass("SBHIconManager");
    rt::Class menuRow = rt::getClass("_UIContextMenuActionView");
    int installed = 0;
    installed += rt::hookMessage<&applicationShortcutItemsReplacement>(iconView, sel("applicationShortcutItems"),
                                                                        &slots.applicationShortcutItems);
    installed += rt::hookMessage<&activateShortcutReplacement>(
        iconView ? rt::metaClassOf(iconView) : nullptr, sel("activateShortcut:withBundleIdentifier:forIconView:"),
        &slots.activateShortcut);
    installed += rt::hookMessage<&shouldActivateItemReplacement>(
        iconManager, sel("iconView:shouldActivateApplicationShortcutItem:atIndex:"), &slots.shouldActivateItem);
    installed += rt::hookMessage<&replaceFolderIconReplacement>(
        iconManager, sel("replaceFolderIcon:byContainedIcon:animated:"), &slots.replaceFolderIcon);
    installed += rt::hookMessage<&initMenuRowReplacement>(menuRow, sel("initWithTitle:subtitle:image:"),
                                                           &slots.initMenuRow);
    return installed == 5;
}

// Owned; none unless the client's library loads and the server's file is there.
Id makeDebugClient() {
    rt::openLibrary(debugClientLibraryPath, rtldLazy); // a failure only leaves the class absent
    rt::Class client = rt::getClass("VLDebugClient");
    if (!client) return nullptr;
    Id files = send<Id>(rt::getClass("NSFileManager"), sel("defaultManager"));
    if (!send<bool, Id>(files, sel("fileExistsAtPath:"), rt::string(debugServerPath))) return nullptr;
    return rt::retain(send<Id, Id>(client, sel("clientWithIdentifier:"), rt::string(preferenceDomain)));
}

void configureDebugClient(Id client) {
    Id options = send<Id>(rt::getClass("NSMutableDictionary"), sel("new"));
    const rt::Sel set = sel("setObject:forKey:");
    send<void, Id, Id>(options, set, rt::string(preferenceDomain), rt::string("tweakBundleId"));
    send<void, Id, Id>(options, set, rt::string(CORBELLE_BUGREPORT_MAIL), rt::string("mail"));
    send<void, Id, Id>(options, set, rt::string("Corbelle Bugreport"), rt::string("mailObject"));
    send<void, Id, Id>(options, set, send<Id, bool>(rt::getClass("NSNumber"), sel("numberWithBool:"), true),
                       rt::string("showToasts"));
    send<void, Id>(client, sel("configureWithOptions:"), options);
    rt::release(options);
}

void toggleDebugClient(void*) { send<void, bool>(startupState.debugClient, sel("toggleDebugWithScreenRecord:"), false); }
} // namespace

const StartupState& Startup::state() { return startupState; }

void Startup::run() {
    rt::AutoreleasePool pool; // the loader runs initialisers outside any pool
    if (!isHomeScreenProcess()) return;
    registerBundleHelperClass();
    registerLocalizationHelperClass();
    registerVelmaroTweakUtilsClass();

    Id store = send<Id, Id>(rt::getClass("HBPreferences"), sel("preferencesForIdentifier:"), rt::string(preferenceDomain));
    startupState.preferences = rt::retain(store);
    if (!store) return;
    bindSettings(store);

    if (!CorbelleManager::enabled()) return;

    startupState.replacementsInstalled = installReplacements();

    startupState.debugClient = makeDebugClient();
    configureDebugClient(startupState.debugClient);
    rt::dispatchAfterMain(oneSecond, &toggleDebugClient, nullptr);
}

} // namespace corbelle
