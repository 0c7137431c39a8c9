#pragma once
// The folder picker: choosing the menu entry opens a sheet, titled with the app's name, that
// lists every home-screen folder by name under one special entry; the choice goes to the folder
// action dispatch (FolderActionDispatch.h). Every other shortcut item goes to the host.
#include "HookSlots.h"

namespace corbelle {


// The special entries. The dispatch recognises all three; the picker offers exactly one of the
// first two, and the third only when showMoveToPageEntry() is set.
inline constexpr const char* newFolderEntry = "\u2795 New folder";
inline constexpr const char* removeFromFolderEntry = "\u2796 Remove from folder";
inline constexpr const char* moveToPageEntry = "\U0001F522 Move to page number";
inline constexpr const char* sheetTitleFormat = "Add %@ to folder...";

// Whether the sheet offers moveToPageEntry, after the folder names. Bound by the start-up to
// the key showMoveToPageEntry of the preference domain (default false); lives for the process.
// Written only by the preferences store's binding; read on the main thread.
bool& showMoveToPageEntry();

// The sheet's title: the format with the display name put in place of %@ (the name is never
// read as a format). A none name shows as "(null)", as the platform's formatting does.
rt::Id folderSheetTitle(rt::Id displayName);

// The folders' display names, in the list's order, sorted by localizedCaseInsensitiveCompare:
// in the device's locale (equal names keep the list's order), as a new NSMutableArray (unowned,
// as every result here); empty when there is no list.
rt::Id sortedFolderNames(rt::Id folders);
// The sheet's entries from the sorted names: the one special entry on top, moveToPageEntry last
// when asked for. The names list (an NSMutableArray) is changed in place and returned.
rt::Id withSpecialEntries(rt::Id names, bool atRootLevel, bool offerMoveToPage);

// The sheet's entries, top to bottom: newFolderEntry when the app is at root level, else
// removeFromFolderEntry; then the `displayName` of every folder of the list, sorted by
// localizedCaseInsensitiveCompare: in the device's locale (equal names keep the list's order);
// then moveToPageEntry when asked for. A none list gives the special entries alone.
rt::Id folderSheetEntries(rt::Id folders, bool atRootLevel, bool offerMoveToPage);

// Replacement of +[SBIconView activateShortcut:withBundleIdentifier:forIconView:].
void activateShortcutReplacement(rt::Id iconViewClass, rt::Sel cmd, rt::Id item, rt::Id bundleId, rt::Id iconView);

} // namespace corbelle
