#include "IconOperations.h"

#include "host/Host.h"
#include "util/PageNumberReader.h"
#include "util/Text.h"
#include "util/VelmaroTweakUtils.h"

namespace corbelle {

using rt::Id;
using rt::sel;
using rt::send;

namespace {
// A new array holding the one icon, unowned.
Id arrayOf(Id icon) {
    Id list = send<Id>(rt::getClass("NSMutableArray"), sel("new"));
    send<void, Id>(list, sel("addObject:"), icon);
    return rt::autorelease(list);
}

// The completion's context: the icon (owned), until the host drops its last copy of the completion.
void placeKeptIcon(void* icon) { placeIconAtDesignatedLocation(static_cast<Id>(icon)); }
void dropKeptIcon(void* icon) { rt::release(static_cast<Id>(icon)); }
} // namespace

void addIconToFolder(Id icon, Id folder) {
    if (!folder) return;
    rt::AutoreleasePool pool; // the folder actions run outside any pool of ours
    Id folderIcon = host::folderIconOf(folder);
    rt::Block<void()> placeAfterwards = rt::makeBlock(&placeKeptIcon, rt::retain(icon), &dropKeptIcon);
    host::addIconsIntoFolderIcon(arrayOf(icon), folderIcon, false, placeAfterwards);
    rt::releaseBlock(placeAfterwards);
}

void placeIconAtDesignatedLocation(Id icon) {
    rt::AutoreleasePool pool;
    if (host::systemVersion() >= host::modernSystemVersion)
        host::addNewIconsToDesignatedLocations(arrayOf(icon), true);
    else
        host::addNewIconToDesignatedLocation(icon, false, false, true);
}

void createFolderForIcon(Id icon, Id buttonTitle, Id text) {
    if (isTextEqual(buttonTitle, VelmaroTweakUtils::cancelTitle)) return;
    rt::AutoreleasePool pool;
    Id folder = host::createNewFolderFromRecipientIcon(icon, nullptr);
    host::setDisplayName(folder, text);
    addIconToFolder(icon, folder);
}

bool pagePlaceFor(int64_t pageNumber, uint64_t pageCount, uint64_t iconsOnPage, uint64_t iconsPerPage, bool modern,
                  PagePlace& place) {
    if (pageNumber < 1 || static_cast<uint64_t>(pageNumber) > pageCount + 1) return false;
    const auto section = static_cast<uint64_t>(pageNumber - 1);
    if (section == pageCount || modern) {
        place = PagePlace{0, static_cast<int64_t>(section)};
        return true;
    }
    // After the page's last icon; on a full page in its last place, so that the host's overflow
    // moves the page's former last icon on, not this one.
    const uint64_t lastPlace = iconsPerPage == 0 ? 0 : iconsPerPage - 1;
    place = PagePlace{static_cast<int64_t>(iconsOnPage < lastPlace ? iconsOnPage : lastPlace), static_cast<int64_t>(section)};
    return true;
}

void moveIconToPage(Id icon, Id buttonTitle, Id text) {
    if (isTextEqual(buttonTitle, VelmaroTweakUtils::cancelTitle)) return;
    rt::AutoreleasePool pool;
    Id root = host::rootFolder();
    int64_t pageNumber = 0;
    if (!PageNumberReader::read(text, pageNumber)) return; // no number: nothing moves
    const uint64_t pageCount = host::listCount(root);
    // The icon's own place does not count: the host takes it out before it inserts it.
    const uint64_t iconsOnPage = pageNumber >= 1 ? host::iconCountInList(root, static_cast<uint64_t>(pageNumber - 1), icon) : 0;
    PagePlace place{};
    if (!pagePlaceFor(pageNumber, pageCount, iconsOnPage, host::maxIconCountInLists(root),
                      host::systemVersion() >= host::modernSystemVersion, place))
        return; // no such page: nothing moves
    Id path = host::indexPath(place.row, place.section);
    host::insertIcon(root, icon, &path, 0);
    placeIconAtDesignatedLocation(icon);
}

void replaceFolderIconReplacement(Id, rt::Sel, Id, Id, bool) {}

} // namespace corbelle
