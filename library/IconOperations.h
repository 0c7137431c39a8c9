#pragma once
// Home-screen work behind the folder actions: moving the app's icon into a folder (the root
// folder meaning the pages), making a folder for it under a typed name, moving it to a typed
// page, and after every move asking the host to place the icon and save the layout. All of it
// is done by the host's icon manager and folders; nothing is reported and no host result is
// tested. Main thread only.
#include "HookSlots.h"

#include <cstdint>

namespace corbelle {

// Moves the icon into the folder (without opening it); once the host reports the move done,
// places the icon. A none folder does nothing.
void addIconToFolder(const Id& icon, const Id& folder);
// Asks the host to put the icon at its designated location and save the layout, with the
// operation the system version has (14.0 and later: the list form).
void placeIconAtDesignatedLocation(const Id& icon);
// The new-folder prompt's answer: unless "Cancel" was pressed, makes a folder from the icon,
// names it with the text exactly as typed, and moves the icon into it.
void createFolderForIcon(const Id& icon, const Id& buttonTitle, const Id& text);
// The page prompt's answer: unless "Cancel" was pressed, inserts the icon on the page the text
// names (integerValue, page 1 first) and places it. The page is not bounded here: the host's
// insert decides what a page before the first or past the last means.
void moveIconToPage(const Id& icon, const Id& buttonTitle, const Id& text);
// The section (page from 0) for a typed page number: one less, saturating at the least value.
int64_t sectionForPageNumber(int64_t pageNumber);

// Replacement of -[SBHIconManager replaceFolderIcon:byContainedIcon:animated:]: does nothing,
// so a folder left holding one app stays a folder.
void replaceFolderIconReplacement(Object* iconManager, Sel cmd, Id folderIcon, Id containedIcon, bool animated);

} // namespace corbelle
