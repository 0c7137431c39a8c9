#include "FolderPicker.h"

#include "FolderActionDispatch.h"
#include "ShortcutItemInjection.h"
#include "host/Host.h"
#include "util/Text.h"
#include "util/VelmaroTweakUtils.h"

namespace corbelle {

using rt::Id;
using rt::sel;
using rt::send;

namespace {
bool moveToPageField = false; // the store writes it; lives for the process
} // namespace

bool& showMoveToPageEntry() { return moveToPageField; }

Id folderSheetTitle(Id displayName) {
    // The format's one %@ is replaced by the name as it is: nothing of the name is read again.
    Id name = displayName ? displayName : rt::string("(null)");
    return send<Id, Id, Id>(rt::string(sheetTitleFormat), sel("stringByReplacingOccurrencesOfString:withString:"),
                            rt::string("%@"), name);
}

Id sortedFolderNames(Id folders) {
    const rt::Sel count = sel("count"), objectAtIndex = sel("objectAtIndex:"), displayName = sel("displayName"),
                  addObject = sel("addObject:");
    Id sorted = rt::autorelease(send<Id>(rt::getClass("NSMutableArray"), sel("new")));
    if (!rt::isKindOf(folders, rt::getClass("NSArray"))) return sorted;
    // The names go straight into the array that is sorted in place: each name is reached once
    // here, in the host's order, not again by a copy and by letting go of the first list.
    const uint64_t n = send<uint64_t>(folders, count);
    for (uint64_t i = 0; i < n; ++i)
        if (Id name = send<Id>(send<Id, uint64_t>(folders, objectAtIndex, i), displayName))
            send<void, Id>(sorted, addObject, name);
    send<void, rt::Sel>(sorted, sel("sortUsingSelector:"), sel("localizedCaseInsensitiveCompare:"));
    return sorted;
}

Id withSpecialEntries(Id names, bool atRootLevel, bool offerMoveToPage) {
    send<void, Id, uint64_t>(names, sel("insertObject:atIndex:"), rt::string(atRootLevel ? newFolderEntry : removeFromFolderEntry),
                             0);
    if (offerMoveToPage) send<void, Id>(names, sel("addObject:"), rt::string(moveToPageEntry));
    return names;
}

Id folderSheetEntries(Id folders, bool atRootLevel, bool offerMoveToPage) {
    return withSpecialEntries(sortedFolderNames(folders), atRootLevel, offerMoveToPage);
}

namespace {
// What the sheet's choice keeps until its buttons go: the app's icon and the folder snapshot.
struct Choice {
    Id appIcon;
    Id folders;
};
void choose(void* context, Id pressed) {
    auto* c = static_cast<Choice*>(context);
    dispatchFolderAction(pressed, c->appIcon, c->folders);
}
void dropChoice(void* context) {
    auto* c = static_cast<Choice*>(context);
    rt::release(c->appIcon);
    rt::release(c->folders);
    rt::deallocate(c);
}
} // namespace

// Runs inside the run loop's pool, as every method the host calls.
void activateShortcutReplacement(Id iconViewClass, rt::Sel cmd, Id item, Id bundleId, Id iconView) {
    if (!isTextEqual(host::shortcutItemType(item), menuEntryType)) {
        rt::callImp<void, Id, Id, Id>(hookSlots().activateShortcut, iconViewClass, cmd, item, bundleId, iconView);
        return;
    }

    Id appIcon = host::iconOf(iconView);
    Id folders = host::allFolders(); // a snapshot, in the host's order
    Id names = sortedFolderNames(folders);
    bool atRootLevel = host::isAtRootLevel(iconView, host::systemVersion());
    Id entries = withSpecialEntries(names, atRootLevel, showMoveToPageEntry());
    Id title = folderSheetTitle(host::displayNameOf(appIcon));

    auto* c = static_cast<Choice*>(rt::allocate(sizeof(Choice)));
    if (!c) return; // no memory left: no sheet
    c->appIcon = rt::retain(appIcon);
    c->folders = rt::retain(folders);
    rt::Block<void(Id)> choice = rt::makeBlock<Id>(&choose, c, &dropChoice);
    // On a pad the sheet is a popover pointing at the icon the menu was opened from.
    VelmaroTweakUtils::showActionSheet(title, nullptr, entries, choice, iconView);
    rt::releaseBlock(choice);
}

} // namespace corbelle
