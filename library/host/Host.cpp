#include "Host.h"

#include "HostClass.h"

namespace corbelle::host {

using objc::send;

namespace {
// Selectors of the menu's hot path, interned once: a menu is built on every long-press.
objc::Sel selector(const char* name) { return objc::sel(name); }
const objc::Sel iconSel = selector("icon");
const objc::Sel bundleIdSel = selector("applicationBundleIdentifier");
const objc::Sel bundleIdForShortcutsSel = selector("applicationBundleIdentifierForShortcuts");
const objc::Sel newSel = selector("new");
const objc::Sel setTitleSel = selector("setLocalizedTitle:");
const objc::Sel setTypeSel = selector("setType:");
const objc::Sel setBundleIdSel = selector("setBundleIdentifierToLaunch:");
const objc::Sel typeSel = selector("type");

Id superviewOf(const Id& iconView) { return send<Id>(iconView, "superview"); }
Id iconController() {
    return send<Id>(reinterpret_cast<objc::Class*>(iconControllerClass().get()), "sharedInstance");
}
} // namespace

bool answersIcon(const Id& iconView) { return objc::respondsTo(iconView.get(), iconSel); }

Id iconOf(const Id& iconView) { return answersIcon(iconView) ? send<Id>(iconView, iconSel) : Id(); }

Id bundleIdentifierOf(const Id& iconView, bool& answered) {
    answered = true;
    if (objc::respondsTo(iconView.get(), bundleIdSel)) return send<Id>(iconView, bundleIdSel);
    if (objc::respondsTo(iconView.get(), bundleIdForShortcutsSel)) return send<Id>(iconView, bundleIdForShortcutsSel);
    answered = false;
    return Id();
}

Id displayNameOf(const Id& iconOrFolder) {
    static const objc::Sel displayName = selector("displayName");
    return send<Id>(iconOrFolder, displayName);
}

bool isKindOfHostClass(const Id& object, objc::Class* cls) { return cls && objc::isKindOf(object.get(), cls); }

Id newShortcutItem(objc::Class* itemClass) { return itemClass ? send<Id>(itemClass, newSel) : Id(); }

void setShortcutItemFields(const Id& item, const Id& title, const Id& type, const Id& bundleId) {
    send<void>(item, setTitleSel, title);
    send<void>(item, setTypeSel, type);
    send<void>(item, setBundleIdSel, bundleId);
}

Id shortcutItemType(const Id& item) { return send<Id>(item, typeSel); }

Id iconManager() { return send<Id>(iconController(), "iconManager"); }

float systemVersion() {
    Id version = send<Id>(send<Id>(objc::getClass("UIDevice"), "currentDevice"), "systemVersion");
    return objc::respondsTo(version, "floatValue") ? send<float>(version, "floatValue") : 0.0f;
}

Id allFolders() {
    Id model = send<Id>(iconController(), "model");
    if (!model) return Id();
    const objc::Ivar* ivar = model->isa()->instanceVariable("_folders");
    if (!ivar || ivar->type != objc::signatureOf<Id>()) return Id();
    Id folders = objc::ivarValue<Id>(model.get(), ivar);
    return objc::respondsTo(folders, "allObjects") ? send<Id>(folders, "allObjects") : Id();
}

Id rootFolder() { return send<Id>(iconManager(), "rootFolder"); }

Id folderIconOf(const Id& folder) { return send<Id>(folder, "icon"); }

bool isAtRootLevel(const Id& iconView, float version) {
    Id root = rootFolder();
    if (version >= modernSystemVersion) {
        Id superview = superviewOf(iconView);
        Id model = objc::respondsTo(superview, "model") ? send<Id>(superview, "model") : Id();
        Id folder = objc::respondsTo(model, "folder") ? send<Id>(model, "folder") : Id();
        return folder == root; // by identity, as the host compares
    }
    Id icon = iconOf(iconView);
    Id parent = objc::respondsTo(icon, "parentFolderIcon") ? send<Id>(icon, "parentFolderIcon") : Id();
    return parent == folderIconOf(root);
}

void addIconsIntoFolderIcon(const Id& icons, const Id& folderIcon, bool openFolder, std::function<void()> complete) {
    Id manager = iconManager();
    if (!objc::respondsTo(manager, "addIcons:intoFolderIcon:openFolderOnFinish:complete:")) return;
    send<void>(manager, "addIcons:intoFolderIcon:openFolderOnFinish:complete:", icons, folderIcon, openFolder,
               std::move(complete));
}

Id createNewFolderFromRecipientIcon(const Id& recipient, const Id& grabbed) {
    Id manager = iconManager();
    if (!objc::respondsTo(manager, "createNewFolderFromRecipientIcon:grabbedIcon:")) return Id();
    return send<Id>(manager, "createNewFolderFromRecipientIcon:grabbedIcon:", recipient, grabbed);
}

void addNewIconToDesignatedLocation(const Id& icon, bool animate, bool scrollToList, bool saveIconState) {
    Id manager = iconManager();
    if (!objc::respondsTo(manager, "addNewIconToDesignatedLocation:animate:scrollToList:saveIconState:")) return;
    send<void>(manager, "addNewIconToDesignatedLocation:animate:scrollToList:saveIconState:", icon, animate,
               scrollToList, saveIconState);
}

void addNewIconsToDesignatedLocations(const Id& icons, bool saveIconState) {
    Id manager = iconManager();
    if (!objc::respondsTo(manager, "addNewIconsToDesignatedLocations:saveIconState:")) return;
    send<void>(manager, "addNewIconsToDesignatedLocations:saveIconState:", icons, saveIconState);
}

void setDisplayName(const Id& folder, const Id& name) {
    if (objc::respondsTo(folder, "setDisplayName:")) send<void>(folder, "setDisplayName:", name);
}

uint64_t maxIconCountInLists(const Id& rootFolder) {
    return objc::respondsTo(rootFolder, "maxIconCountInLists") ? send<uint64_t>(rootFolder, "maxIconCountInLists") : 0;
}

uint64_t listCount(const Id& folder) {
    Id lists = objc::respondsTo(folder, "lists") ? send<Id>(folder, "lists") : Id();
    return objc::respondsTo(lists, "count") ? send<uint64_t>(lists, "count") : 0;
}

uint64_t iconCountInList(const Id& folder, uint64_t list, const Id& except) {
    if (list >= listCount(folder)) return 0;
    Id icons = send<Id>(send<Id>(folder, "lists"), "objectAtIndex:", list);
    if (!objc::respondsTo(icons, "count")) return 0;
    const uint64_t count = send<uint64_t>(icons, "count");
    return except && count > 0 && send<bool>(icons, "containsObject:", except) ? count - 1 : count;
}

void insertIcon(const Id& rootFolder, const Id& icon, Id* indexPath, uint64_t options) {
    if (!objc::respondsTo(rootFolder, "insertIcon:atIndexPath:options:")) return;
    send<Id>(rootFolder, "insertIcon:atIndexPath:options:", icon, indexPath, options);
}

Id indexPath(int64_t row, int64_t section) {
    return send<Id>(objc::getClass("NSIndexPath"), "indexPathForRow:inSection:", row, section);
}

} // namespace corbelle::host
