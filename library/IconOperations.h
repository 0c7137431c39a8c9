#pragma once
// Home-screen work behind the folder actions: moving the app's icon into a folder (the root
// folder meaning the pages), making a folder for it under a typed name, moving it to a typed
// page, and after every move asking the host to place the icon and save the layout. All of it
// is done by the host's icon manager and folders; nothing is reported and no host result is
// tested. Main thread only.
#include "HookSlots.h"

namespace corbelle {

// Moves the icon into the folder (without opening it); once the host reports the move done,
// places the icon. A none folder does nothing.
void addIconToFolder(rt::Id icon, rt::Id folder);
// Asks the host to put the icon at its designated location and save the layout, with the
// operation the system version has (14.0 and later: the list form).
void placeIconAtDesignatedLocation(rt::Id icon);
// The new-folder prompt's answer: unless "Cancel" was pressed, makes a folder from the icon,
// names it with the text exactly as typed, and moves the icon into it.
void createFolderForIcon(rt::Id icon, rt::Id buttonTitle, rt::Id text);
// The page prompt's answer: unless "Cancel" was pressed, inserts the icon on the page the text
// names (read in the device's locale, see PageNumberReader; page 1 first) and places it. Only
// the pages that exist and one past the last (a new last page) are sent to the host, which
// raises on any other index path; any other text moves nothing.
void moveIconToPage(rt::Id icon, rt::Id buttonTitle, rt::Id text);

// Where a typed page number puts the icon: section = page from 0, row = place on it. From 14.0
// the page's first place; below, after the page's icons but at most in its last place, so the
// icon stays on that page when it was full. A new last page gets place 0. False (no place) for
// a page outside 1 … pageCount + 1.
struct PagePlace {
    int64_t row;
    int64_t section;
    bool operator==(const PagePlace&) const = default;
};
bool pagePlaceFor(int64_t pageNumber, uint64_t pageCount, uint64_t iconsOnPage, uint64_t iconsPerPage, bool modern,
                  PagePlace& place);

// Replacement of -[SBHIconManager replaceFolderIcon:byContainedIcon:animated:]: does nothing,
// so a folder left holding one app stays a folder.
void replaceFolderIconReplacement(rt::Id iconManager, rt::Sel cmd, rt::Id folderIcon, rt::Id containedIcon, bool animated);

} // namespace corbelle
