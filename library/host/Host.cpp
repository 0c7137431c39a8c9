#include "Host.h"

#include "HostClass.h"

namespace corbelle::host {

using rt::send;

namespace {
// Selectors interned once each: a menu is built on every long-press.
struct Selectors {
    rt::Sel icon, bundleId, bundleIdForShortcuts, newItem, setTitle, setType, setBundleId, type, displayName,
        superview, sharedInstance, iconManager, currentDevice, systemVersion, floatValue, model, allObjects,
        rootFolder, folder, parentFolderIcon, addIcons, createFolder, addNewIcon, addNewIcons, setDisplayName,
        maxIconCount, lists, count, objectAtIndex, containsObject, insertIcon, indexPathForRow;
};
void intern(void* context) {
    auto& s = *static_cast<Selectors*>(context);
    s.icon = rt::sel("icon");
    s.bundleId = rt::sel("applicationBundleIdentifier");
    s.bundleIdForShortcuts = rt::sel("applicationBundleIdentifierForShortcuts");
    s.newItem = rt::sel("new");
    s.setTitle = rt::sel("setLocalizedTitle:");
    s.setType = rt::sel("setType:");
    s.setBundleId = rt::sel("setBundleIdentifierToLaunch:");
    s.type = rt::sel("type");
    s.displayName = rt::sel("displayName");
    s.superview = rt::sel("superview");
    s.sharedInstance = rt::sel("sharedInstance");
    s.iconManager = rt::sel("iconManager");
    s.currentDevice = rt::sel("currentDevice");
    s.systemVersion = rt::sel("systemVersion");
    s.floatValue = rt::sel("floatValue");
    s.model = rt::sel("model");
    s.allObjects = rt::sel("allObjects");
    s.rootFolder = rt::sel("rootFolder");
    s.folder = rt::sel("folder");
    s.parentFolderIcon = rt::sel("parentFolderIcon");
    s.addIcons = rt::sel("addIcons:intoFolderIcon:openFolderOnFinish:complete:");
    s.createFolder = rt::sel("createNewFolderFromRecipientIcon:grabbedIcon:");
    s.addNewIcon = rt::sel("addNewIconToDesignatedLocation:animate:scrollToList:saveIconState:");
    s.addNewIcons = rt::sel("addNewIconsToDesignatedLocations:saveIconState:");
    s.setDisplayName = rt::sel("setDisplayName:");
    s.maxIconCount = rt::sel("maxIconCountInLists");
    s.lists = rt::sel("lists");
    s.count = rt::sel("count");
    s.objectAtIndex = rt::sel("objectAtIndex:");
    s.containsObject = rt::sel("containsObject:");
    s.insertIcon = rt::sel("insertIcon:atIndexPath:options:");
    s.indexPathForRow = rt::sel("indexPathForRow:inSection:");
}
const Selectors& sels() {
    static intptr_t once = 0;
    static Selectors s;
    rt::dispatchOnce(&once, &intern, &s);
    return s;
}

Id superviewOf(Id iconView) { return send<Id>(iconView, sels().superview); }
Id iconController() { return send<Id>(iconControllerClass().get(), sels().sharedInstance); }
// The result of a message the object may not answer: none (or 0) when it does not.
Id ifAnswered(Id object, rt::Sel s) { return rt::respondsTo(object, s) ? send<Id>(object, s) : nullptr; }
} // namespace

bool answersIcon(Id iconView) { return rt::respondsTo(iconView, sels().icon); }

Id iconOf(Id iconView) { return ifAnswered(iconView, sels().icon); }

Id bundleIdentifierOf(Id iconView, bool& answered) {
    answered = true;
    if (rt::respondsTo(iconView, sels().bundleId)) return send<Id>(iconView, sels().bundleId);
    if (rt::respondsTo(iconView, sels().bundleIdForShortcuts)) return send<Id>(iconView, sels().bundleIdForShortcuts);
    answered = false;
    return nullptr;
}

Id displayNameOf(Id iconOrFolder) { return send<Id>(iconOrFolder, sels().displayName); }

bool isKindOfHostClass(Id object, rt::Class cls) { return cls && rt::isKindOf(object, cls); }

Id newShortcutItem(rt::Class itemClass) { return itemClass ? send<Id>(itemClass, sels().newItem) : nullptr; }

void setShortcutItemFields(Id item, Id title, Id type, Id bundleId) {
    send<void, Id>(item, sels().setTitle, title);
    send<void, Id>(item, sels().setType, type);
    send<void, Id>(item, sels().setBundleId, bundleId);
}

Id shortcutItemType(Id item) { return send<Id>(item, sels().type); }

Id iconManager() { return send<Id>(iconController(), sels().iconManager); }

float systemVersion() {
    Id version = send<Id>(send<Id>(rt::getClass("UIDevice"), sels().currentDevice), sels().systemVersion);
    return rt::respondsTo(version, sels().floatValue) ? send<float>(version, sels().floatValue) : 0.0f;
}

Id allFolders() {
    Id model = send<Id>(iconController(), sels().model);
    if (!model) return nullptr;
    rt::Class cls = rt::classOf(model);
    const ptrdiff_t offset = rt::ivarOffset(cls, "_folders");
    if (offset < 0 || !rt::ivarHoldsObject(cls, "_folders")) return nullptr;
    return ifAnswered(rt::ivar<Id>(model, offset), sels().allObjects);
}

Id rootFolder() { return send<Id>(iconManager(), sels().rootFolder); }

Id folderIconOf(Id folder) { return send<Id>(folder, sels().icon); }

bool isAtRootLevel(Id iconView, float version) {
    Id root = rootFolder();
    if (version >= modernSystemVersion) {
        Id model = ifAnswered(superviewOf(iconView), sels().model);
        return ifAnswered(model, sels().folder) == root; // by identity, as the host compares
    }
    return ifAnswered(iconOf(iconView), sels().parentFolderIcon) == folderIconOf(root);
}

void addIconsIntoFolderIcon(Id icons, Id folderIcon, bool openFolder, rt::Block<void()> complete) {
    Id manager = iconManager();
    if (!rt::respondsTo(manager, sels().addIcons)) return;
    send<void, Id, Id, bool, rt::Block<void()>>(manager, sels().addIcons, icons, folderIcon, openFolder, complete);
}

Id createNewFolderFromRecipientIcon(Id recipient, Id grabbed) {
    Id manager = iconManager();
    if (!rt::respondsTo(manager, sels().createFolder)) return nullptr;
    return send<Id, Id, Id>(manager, sels().createFolder, recipient, grabbed);
}

void addNewIconToDesignatedLocation(Id icon, bool animate, bool scrollToList, bool saveIconState) {
    Id manager = iconManager();
    if (!rt::respondsTo(manager, sels().addNewIcon)) return;
    send<void, Id, bool, bool, bool>(manager, sels().addNewIcon, icon, animate, scrollToList, saveIconState);
}

void addNewIconsToDesignatedLocations(Id icons, bool saveIconState) {
    Id manager = iconManager();
    if (!rt::respondsTo(manager, sels().addNewIcons)) return;
    send<void, Id, bool>(manager, sels().addNewIcons, icons, saveIconState);
}

void setDisplayName(Id folder, Id name) {
    if (rt::respondsTo(folder, sels().setDisplayName)) send<void, Id>(folder, sels().setDisplayName, name);
}

uint64_t maxIconCountInLists(Id rootFolder) {
    return rt::respondsTo(rootFolder, sels().maxIconCount) ? send<uint64_t>(rootFolder, sels().maxIconCount) : 0;
}

uint64_t listCount(Id folder) {
    Id lists = ifAnswered(folder, sels().lists);
    return rt::respondsTo(lists, sels().count) ? send<uint64_t>(lists, sels().count) : 0;
}

uint64_t iconCountInList(Id folder, uint64_t list, Id except) {
    if (list >= listCount(folder)) return 0;
    Id icons = send<Id, uint64_t>(send<Id>(folder, sels().lists), sels().objectAtIndex, list);
    if (!rt::respondsTo(icons, sels().count)) return 0;
    const uint64_t count = send<uint64_t>(icons, sels().count);
    return except && count > 0 && send<bool, Id>(icons, sels().containsObject, except) ? count - 1 : count;
}

void insertIcon(Id rootFolder, Id icon, Id* indexPath, uint64_t options) {
    if (!rt::respondsTo(rootFolder, sels().insertIcon)) return;
    send<Id, Id, Id*, uint64_t>(rootFolder, sels().insertIcon, icon, indexPath, options);
}

Id indexPath(int64_t row, int64_t section) {
    return send<Id, int64_t, int64_t>(rt::getClass("NSIndexPath"), sels().indexPathForRow, row, section);
}

} // namespace corbelle::host
