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

objc::Ref<ns::MutableArray> sortedFolderNames(const Id& folders) {
    auto sorted = ns::mutableArray();
    Id names = objc::respondsTo(folders, "valueForKey:") ? send<Id>(folders, "valueForKey:", ns::str("displayName"))
                                                         : Id();
    auto* list = dynamic_cast<ns::Array*>(names.get());
    if (!list) return sorted;
    // One collation key per name, then plain byte comparisons: the same order as comparing
    // every pair with localizedCaseInsensitiveCompare:, in n log n byte compares.
    std::vector<std::pair<std::string, Id>> keyed;
    keyed.reserve(list->count());
    for (const Id& name : list->items()) keyed.emplace_back(ns::Collation::sortKey(ns::text(name)), name);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto& items = sorted->mutableItems();
    items.reserve(keyed.size() + 2);
    for (auto& [key, name] : keyed) items.push_back(std::move(name));
    return sorted;
}

objc::Ref<ns::MutableArray> withSpecialEntries(objc::Ref<ns::MutableArray> names, bool atRootLevel, bool offerMoveToPage) {
    names->insert(ns::str(atRootLevel ? newFolderEntry : removeFromFolderEntry), 0);
    if (offerMoveToPage) names->add(ns::str(moveToPageEntry));
    return names;
}

objc::Ref<ns::MutableArray> folderSheetEntries(const Id& folders, bool atRootLevel, bool offerMoveToPage) {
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

    VelmaroTweakUtils::showActionSheet(title, Id(), entries, [appIcon, folders](Id pressed) {
        dispatchFolderAction(pressed, appIcon, folders);
    });
}

} // namespace corbelle
