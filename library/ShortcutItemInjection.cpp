#include "ShortcutItemInjection.h"

#include "CorbelleManager.h"
#include "host/Host.h"
#include "host/HostClass.h"
#include "util/Text.h"

namespace corbelle {

using rt::Id;
using rt::Sel;
using rt::sel;
using rt::send;

namespace {
// Written and read only on the host's main thread; holds its own reference.
Id lastBundleId = nullptr;

void rememberBundleId(Id reported) {
    Id previous = lastBundleId;
    lastBundleId = rt::retain(reported);
    rt::release(previous);
}

// Made once: a menu is built on every long-press. Strings are immutable, so every entry shares
// one type string, kept for the process.
struct Kept {
    Sel mutableCopy, addObject, insertObject, newObject;
    Id type;
};
void make(void* context) {
    auto& k = *static_cast<Kept*>(context);
    k.mutableCopy = sel("mutableCopy");
    k.addObject = sel("addObject:");
    k.insertObject = sel("insertObject:atIndex:");
    k.newObject = sel("new");
    rt::AutoreleasePool pool;
    k.type = rt::retain(rt::string(menuEntryType));
}
const Kept& kept() {
    static intptr_t once = 0;
    static Kept k;
    rt::dispatchOnce(&once, &make, &k);
    return k;
}

// A host class that had no such method leaves no previous implementation: its list is none.
Id hostItems(Id self, Sel cmd) { return rt::callImp<Id>(hookSlots().applicationShortcutItems, self, cmd); }
} // namespace

Id currentForceTouchedAppBundleId() { return lastBundleId; }

// Runs inside the run loop's pool, as every method the host calls.
Id applicationShortcutItemsReplacement(Id self, Sel cmd) {
    bool answered = false;
    Id reported = host::bundleIdentifierOf(self, answered);
    if (answered) rememberBundleId(reported);

    // Folders and widgets keep the host's menu.
    if (host::answersIcon(self)) {
        if (host::isKindOfHostClass(host::iconOf(self), host::folderIconClass().get())) return hostItems(self, cmd);
        if (host::isKindOfHostClass(host::iconOf(self), host::widgetIconClass().get())) return hostItems(self, cmd);
    }

    bool enabled = CorbelleManager::enabled();
    Id items = hostItems(self, cmd);
    if (!enabled) return items;

    rt::Class itemClass = host::shortcutItemClass().get();
    if (!itemClass) return items; // no entry can be made: leave the host's list as it is

    const Kept& k = kept();
    // The host's list is an array or none; anything else is treated as none. Both are owned.
    Id list = rt::respondsTo(items, k.mutableCopy) ? send<Id>(items, k.mutableCopy) : nullptr;
    if (!list) list = send<Id>(rt::getClass("NSMutableArray"), k.newObject);

    Id entry = host::newShortcutItem(itemClass);
    if (!entry) {
        rt::release(list);
        return items;
    }
    host::setShortcutItemFields(entry, CorbelleManager::getCorbelleLocalizedText(), k.type, lastBundleId);

    if (CorbelleManager::showItemAfterOtherOnes()) send<void, Id>(list, k.addObject, entry);
    else send<void, Id, uint64_t>(list, k.insertObject, entry, 0);
    rt::release(entry);
    return rt::autorelease(list);
}

bool shouldActivateItemReplacement(Id self, Sel cmd, Id iconView, Id item, int64_t index) {
    if (isTextEqual(host::shortcutItemType(item), menuEntryType)) return true;
    return rt::callImp<bool, Id, Id, int64_t>(hookSlots().shouldActivateItem, self, cmd, iconView, item, index);
}

} // namespace corbelle
