#include "IconOperations.h"

#include "foundation/Array.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "util/VelmaroTweakUtils.h"

#include <limits>

namespace corbelle {

void addIconToFolder(const Id& icon, const Id& folder) {
    if (!folder) return;
    Id folderIcon = host::folderIconOf(folder);
    host::addIconsIntoFolderIcon(ns::array({icon}), folderIcon, false, [icon] { placeIconAtDesignatedLocation(icon); });
}

void placeIconAtDesignatedLocation(const Id& icon) {
    if (host::systemVersion() >= host::modernSystemVersion) host::addNewIconsToDesignatedLocations(ns::array({icon}), true);
    else host::addNewIconToDesignatedLocation(icon, false, false, true);
}

void createFolderForIcon(const Id& icon, const Id& buttonTitle, const Id& text) {
    if (ns::equals(buttonTitle, VelmaroTweakUtils::cancelTitle)) return;
    Id folder = host::createNewFolderFromRecipientIcon(icon, Id());
    host::setDisplayName(folder, text);
    addIconToFolder(icon, folder);
}

int64_t sectionForPageNumber(int64_t pageNumber) {
    return pageNumber == std::numeric_limits<int64_t>::min() ? pageNumber : pageNumber - 1;
}

void moveIconToPage(const Id& icon, const Id& buttonTitle, const Id& text) {
    if (ns::equals(buttonTitle, VelmaroTweakUtils::cancelTitle)) return;
    Id root = host::rootFolder();
    int64_t pageNumber = objc::respondsTo(text, "integerValue") ? objc::send<int64_t>(text, "integerValue") : 0;
    float version = host::systemVersion();
    // From 14.0 the first place of the page; before, the place just past a full page.
    int64_t row = version >= host::modernSystemVersion ? 0 : static_cast<int64_t>(host::maxIconCountInLists(root));
    Id path = host::indexPath(row, sectionForPageNumber(pageNumber));
    host::insertIcon(root, icon, &path, 0);
    placeIconAtDesignatedLocation(icon);
}

void replaceFolderIconReplacement(Object*, Sel, Id, Id, bool) {}

} // namespace corbelle
