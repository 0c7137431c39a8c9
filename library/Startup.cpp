#include "Startup.h"

#include "ContextMenuImage.h"
#include "CorbelleManager.h"
#include "FolderPicker.h"
#include "IconOperations.h"
#include "ShortcutItemInjection.h"
#include "foundation/Dictionary.h"
#include "foundation/DynamicLoader.h"
#include "foundation/Number.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "loader/Loader.h"
#include "settingskit/Store.h"
#include "util/BundleHelper.h"
#include "util/LocalizationHelper.h"
#include "util/VelmaroTweakUtils.h"

namespace corbelle {

using objc::Id;
using objc::send;

namespace {
StartupState& mutableState() {
    static auto* s = new StartupState; // lives until the process ends
    return *s;
}

bool isHomeScreenProcess() {
    Id info = send<Id>(objc::getClass("NSProcessInfo"), "processInfo");
    if (!info) return false;
    return ns::equals(send<Id>(info, "processName"), homeScreenProcessName);
}

void bindSettings(settingskit::Store& store) {
    store.registerBool(&CorbelleManager::enabled(), "enabled", true);
    store.registerBool(&CorbelleManager::showItemAfterOtherOnes(), "showItemAfterOtherOnes", true);
    // The record's title is a plain object variable holding its own reference, as the store binds one.
    store.registerObject(reinterpret_cast<objc::Object**>(&CorbelleManager::corbelleLocalizedTitle()),
                         "corbelleLocalizedTitle", ns::str(CorbelleManager::defaultTitle));
    store.registerBool(&showMoveToPageEntry(), "showMoveToPageEntry", false);
}

// Whether all five took. 12.x has none of them (no context menus, no _UIContextMenuActionView): the
// loader then logs each it cannot find and refuses it, and the library adds nothing.
bool installReplacements() {
    HookSlots& slots = hookSlots();
    rt::Class iconView = rt::getClass("SBIconView");
    rt::Class iconManager = rt::getClass("SBHIconManager");
    rt::Class menuRow = rt::getClass("_UIContextMenuActionView");
    int installed = 0;
    installed += rt::hookMessage<&applicationShortcutItemsReplacement>(iconView, rt::sel("applicationShortcutItems"),
                                                                        &slots.applicationShortcutItems);
    installed += rt::hookMessage<&activateShortcutReplacement>(
        iconView ? rt::metaClassOf(iconView) : nullptr, rt::sel("activateShortcut:withBundleIdentifier:forIconView:"),
        &slots.activateShortcut);
    installed += rt::hookMessage<&shouldActivateItemReplacement>(
        iconManager, rt::sel("iconView:shouldActivateApplicationShortcutItem:atIndex:"), &slots.shouldActivateItem);
    installed += rt::hookMessage<&replaceFolderIconReplacement>(
        iconManager, rt::sel("replaceFolderIcon:byContainedIcon:animated:"), &slots.replaceFolderIcon);
    installed += rt::hookMessage<&initMenuRowReplacement>(menuRow, rt::sel("initWithTitle:subtitle:image:"),
                                                           &slots.initMenuRow);
    return installed == 5;
}

Id makeDebugClient() {
    ns::DynamicLoader::open(debugClientLibraryPath, 1); // lazy binding; a failure only leaves the class absent
    if (!objc::getClass("VLDebugClient")) return Id();
    Id files = send<Id>(objc::getClass("NSFileManager"), "defaultManager");
    std::string serverPath = std::string(loader::Loader::injectionDirectory) + "/" + debugServerName;
    if (!send<bool>(files, "fileExistsAtPath:", ns::str(serverPath))) return Id();
    return send<Id>(objc::getClass("VLDebugClient"), "clientWithIdentifier:", ns::str(preferenceDomain));
}
} // namespace

const StartupState& Startup::state() { return mutableState(); }

void Startup::run() {
    if (!isHomeScreenProcess()) return;
    registerBundleHelperClass();
    registerLocalizationHelperClass();
    registerVelmaroTweakUtilsClass();
    StartupState& state = mutableState();

    auto store = settingskit::Store::preferencesForIdentifier(preferenceDomain);
    state.preferences = store;
    if (!store) return;
    bindSettings(*store);

    if (!CorbelleManager::enabled()) return;

    state.replacementsInstalled = installReplacements();

    state.debugClient = makeDebugClient();
    auto options = ns::mutableDictionary();
    options->set("tweakBundleId", ns::str(preferenceDomain));
    options->set("mail", ns::str(CORBELLE_BUGREPORT_MAIL));
    options->set("mailObject", ns::str("Corbelle Bugreport"));
    options->set("showToasts", ns::boolean(true));
    send<void>(state.debugClient, "configureWithOptions:", Id(options));

    ns::dispatchAfterMain(1'000'000'000, [] {
        send<void>(mutableState().debugClient, "toggleDebugWithScreenRecord:", false);
    });
}

} // namespace corbelle
