#include "FolderPicker.h"

#include "FolderActionDispatch.h"
#include "ShortcutItemInjection.h"
#include "foundation/Collation.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "util/VelmaroTweakUtils.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

objc::Ref<ns::MutableArray> folderSheetEntries(const Id& folders, bool atRootLevel, bool offerMoveToPage) {
    auto entries = ns::mutableArray();
    entries->add(ns::str(atRootLevel ? newFolderEntry : removeFromFolderEntry));

    Id names = objc::respondsTo(folders, "valueForKey:") ? send<Id>(folders, "valueForKey:", ns::str("displayName"))
                                                         : Id();
    if (auto* list = dynamic_cast<ns::Array*>(names.get())) {
        // One collation key per name, then plain byte comparisons: the same order as comparing
        // every pair with localizedCaseInsensitiveCompare:, in n log n byte compares.
        std::vector<std::pair<std::string, Id>> keyed;
        keyed.reserve(list->count());
        for (const Id& name : list->items()) keyed.emplace_back(ns::Collation::sortKey(ns::text(name)), name);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        auto& items = entries->mutableItems();
        items.reserve(keyed.size() + 2);
        for (auto& [key, name] : keyed) items.push_back(std::move(name));
    }

    if (offerMoveToPage) entries->add(ns::str(moveToPageEntry));
    return entries;
}

void activateShortcutReplacement(Object* iconViewClass, Sel cmd, Id item, Id bundleId, Id iconView) {
    if (!ns::equals(host::shortcutItemType(item), menuEntryType)) {
        if (auto previous = hookSlots().activateShortcut) previous(iconViewClass, cmd, item, bundleId, iconView);
        return;
    }

    Id appIcon = host::iconOf(iconView);
    Id folders = host::allFolders(); // a snapshot, in the host's order
    bool atRootLevel = host::isAtRootLevel(iconView, host::systemVersion());
    auto entries = folderSheetEntries(folders, atRootLevel, showMoveToPageEntry());
    Id title = folderSheetTitle(host::displayNameOf(appIcon));

    VelmaroTweakUtils::showActionSheet(title, Id(), entries, [appIcon, folders](Id pressed) {
        dispatchFolderAction(pressed, appIcon, folders);
    });
}

} // namespace corbelle
