#include "FolderPicker.h"

#include "FolderActionDispatch.h"
#include "ShortcutItemInjection.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "rt/Bridge.h"
#include "util/Text.h"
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
    static const objc::Sel collating = objc::sel("localizedCaseInsensitiveCompare:"), count = objc::sel("count"),
                           objectAtIndex = objc::sel("objectAtIndex:"), displayName = objc::sel("displayName"),
                           addObject = objc::sel("addObject:");
    Id sorted = send<Id>(objc::getClass("NSMutableArray"), "new");
    if (!objc::isKindOf(folders, "NSArray")) return sorted;
    // The names go straight into the array that is sorted in place: each name is reached once
    // here, in the host's order, not again by a copy and by letting go of the first list.
    const uint64_t n = send<uint64_t>(folders, count);
    for (uint64_t i = 0; i < n; ++i)
        if (Id name = send<Id>(send<Id>(folders, objectAtIndex, i), displayName)) send<void>(sorted, addObject, std::move(name));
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

void activateShortcutReplacement(rt::Id iconViewClass, rt::Sel cmd, rt::Id item, rt::Id bundleId, rt::Id shimIconView) {
    using rt::standin::borrowed;
    using rt::standin::reference;
    // Runs inside the run loop's pool, as every method the host calls.
    if (!isTextEqual(host::shortcutItemType(item), menuEntryType)) {
        rt::callImp<void, rt::Id, rt::Id, rt::Id>(hookSlots().activateShortcut, iconViewClass, cmd, item, bundleId, shimIconView);
        return;
    }

    Id iconView = reference(shimIconView);
    Id appIcon = reference(host::iconOf(shimIconView));
    Id folders = reference(host::allFolders()); // a snapshot, in the host's order
    auto names = sortedFolderNames(folders);
    bool atRootLevel = host::isAtRootLevel(borrowed(iconView), host::systemVersion());
    auto entries = withSpecialEntries(names, atRootLevel, showMoveToPageEntry());
    Id title = folderSheetTitle(reference(host::displayNameOf(borrowed(appIcon))));

    // On a pad the sheet is a popover pointing at the icon the menu was opened from. The choice
    // keeps the app's icon and the folder snapshot until the sheet's buttons go.
    struct Captured {
        Id appIcon, folders;
    };
    auto choose = rt::makeBlock<rt::Id>(
        +[](void* held, rt::Id pressed) {
            auto* c = static_cast<Captured*>(held);
            dispatchFolderAction(reference(pressed), c->appIcon, c->folders);
        },
        new Captured{appIcon, folders}, +[](void* held) { delete static_cast<Captured*>(held); });
    VelmaroTweakUtils::showActionSheet(borrowed(title), nullptr, borrowed(entries), choose, shimIconView);
    rt::releaseBlock(choose);
}

} // namespace corbelle
