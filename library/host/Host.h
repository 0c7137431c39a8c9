#pragma once
// Typed access to the home screen's objects. Every call is a message through the runtime to an
// object whose class the library found by name; a none receiver yields none/false. Results are
// unowned unless said otherwise, so callers run inside an autorelease pool.
#include "rt/Runtime.h"

namespace corbelle::host {

using rt::Id;

// Icon views.
Id iconOf(Id iconView);                        // `icon`, only when the view answers it
bool answersIcon(Id iconView);
// The bundle identifier the view reports: `applicationBundleIdentifier`, else
// `applicationBundleIdentifierForShortcuts`. `answered` is false when it answers neither.
Id bundleIdentifierOf(Id iconView, bool& answered);

// Icons and folders.
Id displayNameOf(Id iconOrFolder);
bool isKindOfHostClass(Id object, rt::Class cls);

// Shortcut items.
Id newShortcutItem(rt::Class itemClass);       // plain creation: owned
void setShortcutItemFields(Id item, Id title, Id type, Id bundleId);
Id shortcutItemType(Id item);

// The icon controller's icon manager; none when the class is not loaded.
Id iconManager();

// The system version as the platform's floatValue reads it (14.4.1 -> 14.4); 0 when unknown.
float systemVersion();
inline constexpr float modernSystemVersion = 14.0f; // from here on the newer host operations apply

// Every folder of the icon model: the `_folders` collection's allObjects, read through the
// runtime's description of the model's instance variable. None when the model is none, has no
// such object variable, or the variable holds none.
Id allFolders();
// The icon manager's root folder (the same object each time), and a folder's own icon.
Id rootFolder();
Id folderIconOf(Id folder);
// Whether the app shown by the icon view stands on the pages rather than in a folder: below
// 14.0 its icon's `parentFolderIcon` is the root folder's icon, from 14.0 the `folder` of its
// superview's `model` is the root folder; by identity.
bool isAtRootLevel(Id iconView, float version);

// Icon manager operations. Each is sent only when the receiver answers it, so a host without
// the operation sees nothing; completion may then never run. The host keeps its own copy of the
// completion; the caller still releases its own.
void addIconsIntoFolderIcon(Id icons, Id folderIcon, bool openFolder, rt::Block<void()> complete);
Id createNewFolderFromRecipientIcon(Id recipient, Id grabbed);
void addNewIconToDesignatedLocation(Id icon, bool animate, bool scrollToList, bool saveIconState);
void addNewIconsToDesignatedLocations(Id icons, bool saveIconState);

// Folders.
void setDisplayName(Id folder, Id name);
uint64_t maxIconCountInLists(Id rootFolder);
// How many lists (pages) the folder has, and how many icons stand in one of them, not counting
// `except` (0 for a list that does not exist).
uint64_t listCount(Id folder);
uint64_t iconCountInList(Id folder, uint64_t list, Id except);
// The index path goes by reference; the host may write into it (an unowned object, as the
// platform's out-arguments are). Its result is not used.
void insertIcon(Id rootFolder, Id icon, Id* indexPath, uint64_t options);
// An NSIndexPath (section = page from 0, row = place on it); none when no class is loaded.
Id indexPath(int64_t row, int64_t section);

} // namespace corbelle::host
