#include "ShortcutItemInjection.h"

#include "CorbelleManager.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "host/HostClass.h"
#include "rt/Bridge.h"

namespace corbelle {

using rt::standin::borrowed;
using rt::standin::reference;

namespace {
// Written and read only on the host's main thread.
Id& lastBundleId() {
    static Id* id = new Id; // lives until the process ends
    return *id;
}
} // namespace

Id currentForceTouchedAppBundleId() { return lastBundleId(); }

Id applicationShortcutItemsReplacement(Object* self, Sel cmd) {
    rt::AutoreleasePool pool; // as the run loop's pool around the host's call
    Id iconView(self);
    // A host class that had no such method leaves no previous implementation: its list is none.
    auto previous = [&] {
        auto host = hookSlots().applicationShortcutItems;
        return host ? host(self, cmd) : Id();
    };

    bool answered = false;
    Id reported = reference(host::bundleIdentifierOf(borrowed(iconView), answered));
    if (answered) lastBundleId() = reported;

    // Folders and widgets keep the host's menu.
    if (host::answersIcon(borrowed(iconView))) {
        if (host::isKindOfHostClass(host::iconOf(borrowed(iconView)), host::folderIconClass().get())) return previous();
        if (host::isKindOfHostClass(host::iconOf(borrowed(iconView)), host::widgetIconClass().get())) return previous();
    }

    bool enabled = CorbelleManager::enabled();
    Id hostItems = previous();
    if (!enabled) return hostItems;

    rt::Class itemClass = host::shortcutItemClass().get();
    if (!itemClass) return hostItems; // no entry can be made: leave the host's list as it is

    // Interned once: a menu is built on every long-press.
    static const objc::Sel mutableCopySel = objc::sel("mutableCopy");
    static const objc::Sel addSel = objc::sel("addObject:");
    static const objc::Sel insertSel = objc::sel("insertObject:atIndex:");
    // The host's list is an array or none; anything else is treated as none.
    Id items = objc::respondsTo(hostItems.get(), mutableCopySel) ? objc::send<Id>(hostItems, mutableCopySel) : Id();
    if (!items) items = objc::send<Id>(objc::getClass("NSMutableArray"), "new");

    Id entry = rt::standin::adopted(host::newShortcutItem(itemClass));
    if (!entry) return hostItems;
    // Strings are immutable, so every entry can share one type string.
    static const Id* type = new Id(ns::str(menuEntryType));
    host::setShortcutItemFields(borrowed(entry), CorbelleManager::getCorbelleLocalizedText(), borrowed(*type),
                                borrowed(lastBundleId()));

    if (CorbelleManager::showItemAfterOtherOnes()) objc::send<void>(items, addSel, entry);
    else objc::send<void>(items, insertSel, entry, uint64_t{0});
    return items;
}

bool shouldActivateItemReplacement(Object* self, Sel cmd, Id iconView, Id item, int64_t index) {
    rt::AutoreleasePool pool;
    if (ns::equals(reference(host::shortcutItemType(borrowed(item))), menuEntryType)) return true;
    auto host = hookSlots().shouldActivateItem;
    return host && host(self, cmd, iconView, item, index);
}

} // namespace corbelle
