#include "IconOperations.h"

#include "foundation/Array.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "rt/Bridge.h"
#include "util/PageNumberReader.h"
#include "util/VelmaroTweakUtils.h"

#include <algorithm>

namespace corbelle {

using rt::standin::borrowed;
using rt::standin::reference;

namespace {
// The completion's context: the icon, until the host drops its last copy of the completion.
void placeKeptIcon(void* icon) { placeIconAtDesignatedLocation(*static_cast<Id*>(icon)); }
void dropKeptIcon(void* icon) { delete static_cast<Id*>(icon); }
} // namespace

void addIconToFolder(const Id& icon, const Id& folder) {
    if (!folder) return;
    rt::AutoreleasePool pool; // the folder actions run outside any pool of ours
    Id folderIcon = reference(host::folderIconOf(borrowed(folder)));
    rt::Block<void()> placeAfterwards = rt::makeBlock(&placeKeptIcon, new Id(icon), &dropKeptIcon);
    host::addIconsIntoFolderIcon(borrowed(ns::array({icon})), borrowed(folderIcon), false, placeAfterwards);
    rt::releaseBlock(placeAfterwards);
}

void placeIconAtDesignatedLocation(const Id& icon) {
    rt::AutoreleasePool pool;
    if (host::systemVersion() >= host::modernSystemVersion)
        host::addNewIconsToDesignatedLocations(borrowed(ns::array({icon})), true);
    else
        host::addNewIconToDesignatedLocation(borrowed(icon), false, false, true);
}

void createFolderForIcon(const Id& icon, const Id& buttonTitle, const Id& text) {
    if (ns::equals(buttonTitle, VelmaroTweakUtils::cancelTitle)) return;
    rt::AutoreleasePool pool;
    Id folder = reference(host::createNewFolderFromRecipientIcon(borrowed(icon), nullptr));
    host::setDisplayName(borrowed(folder), borrowed(text));
    addIconToFolder(icon, folder);
}

std::optional<PagePlace> pagePlaceFor(std::optional<int64_t> pageNumber, uint64_t pageCount, uint64_t iconsOnPage,
                                      uint64_t iconsPerPage, bool modern) {
    if (!pageNumber || *pageNumber < 1 || static_cast<uint64_t>(*pageNumber) > pageCount + 1) return std::nullopt;
    const auto section = static_cast<uint64_t>(*pageNumber - 1);
    if (section == pageCount || modern) return PagePlace{0, static_cast<int64_t>(section)};
    // After the page's last icon; on a full page in its last place, so that the host's overflow
    // moves the page's former last icon on, not this one.
    const uint64_t lastPlace = iconsPerPage == 0 ? 0 : iconsPerPage - 1;
    return PagePlace{static_cast<int64_t>(std::min(iconsOnPage, lastPlace)), static_cast<int64_t>(section)};
}

void moveIconToPage(const Id& icon, const Id& buttonTitle, const Id& text) {
    if (ns::equals(buttonTitle, VelmaroTweakUtils::cancelTitle)) return;
    rt::AutoreleasePool pool;
    Id root = reference(host::rootFolder());
    const std::optional<int64_t> pageNumber = PageNumberReader::forCurrentLocale().read(text);
    const uint64_t pageCount = host::listCount(borrowed(root));
    // The icon's own place does not count: the host takes it out before it inserts it.
    const uint64_t iconsOnPage = pageNumber && *pageNumber >= 1
                                     ? host::iconCountInList(borrowed(root), static_cast<uint64_t>(*pageNumber - 1), borrowed(icon))
                                     : 0;
    auto place = pagePlaceFor(pageNumber, pageCount, iconsOnPage, host::maxIconCountInLists(borrowed(root)),
                              host::systemVersion() >= host::modernSystemVersion);
    if (!place) return; // no such page: nothing moves
    rt::Id path = host::indexPath(place->row, place->section);
    host::insertIcon(borrowed(root), borrowed(icon), &path, 0);
    placeIconAtDesignatedLocation(icon);
}

void replaceFolderIconReplacement(rt::Id, rt::Sel, rt::Id, rt::Id, bool) {}

} // namespace corbelle
