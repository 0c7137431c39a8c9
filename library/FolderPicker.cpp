#include "FolderPicker.h"

#include "FolderActionDispatch.h"
#include "ShortcutItemInjection.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "util/VelmaroTweakUtils.h"

#include <string>

namespace corbelle {

using objc::send;

bool& showMoveToPageEntry() {
    static bool* field = new bool(false); // lives until the process ends; the store writes it
    return *field;
}

Id folderSheetTitle(const Id& displayName) {
    std::string format = sheetTitleFormat;
    std::string name = displayName ? ns::text(displayName) : std::string("(null)");
    size_t at = format.find("%@");
    return ns::str(format.substr(0, at) + name + format.substr(at + 2));
}

Id sortedFolderNames(const Id& folders) {
    static const objc::Sel collating = objc::sel("localizedCaseInsensitiveCompare:");
    Id names = objc::respondsTo(folders, "valueForKey:") ? send<Id>(folders, "valueForKey:", ns::str("displayName"))
                                                         : Id();
    if (!objc::isKindOf(names, "NSArray")) return send<Id>(objc::getClass("NSMutableArray"), "new");
    // The mutable copy sorted in place is the sorted names' mutable copy, with the names counted
    // once and in the host's order, not again in the sorted one.
    Id sorted = send<Id>(names, "mutableCopy");
    send<void>(sorted, "sortUsingSelector:", collating);
    return sorted;
}

Id withSpecialEntries(Id names, bool atRootLevel, bool offerMoveToPage) {
    send<void>(names, "insertObject:atIndex:", Id(ns::str(atRootLevel ? newFolderEntry : removeFromFolderEntry)),
               uint64_t{0});
    if (offerMoveToPage) send<void>(names, "addObject:", Id(ns::str(moveToPageEntry)));
    return names;
}

Id folderSheetEntries(const Id& folders, bool atRootLevel, bool offerMoveToPage) {
    return withSpecialEntries(sortedFolderNames(folders), atRootLevel, offerMoveToPage);
}

void activateShortcutReplacement(Object* iconViewClass, Sel cmd, Id item, Id bundleId, Id iconView) {
    if (!ns::equals(host::shortcutItemType(item), menuEntryType)) {
        if (auto previous = hookSlots().activateShortcut) previous(iconViewClass, cmd, item, bundleId, iconView);
        return;
    }

    Id appIcon = host::iconOf(iconView);
    Id folders = host::allFolders(); // a snapshot, in the host's order
    auto names = sortedFolderNames(folders);
    bool atRootLevel = host::isAtRootLevel(iconView, host::systemVersion());
    auto entries = withSpecialEntries(names, atRootLevel, showMoveToPageEntry());
    Id title = folderSheetTitle(host::displayNameOf(appIcon));

    // On a pad the sheet is a popover pointing at the icon the menu was opened from.
    VelmaroTweakUtils::showActionSheet(
        title, Id(), entries, [appIcon, folders](Id pressed) { dispatchFolderAction(pressed, appIcon, folders); },
        iconView);
}

} // namespace corbelle
