#pragma once
// Typed access to the home screen's objects. Every call is a message through the runtime to an
// object whose class the library found by name; a none receiver yields none/false.
#include "objc/objc.h"

#include <cstdint>
#include <functional>

namespace corbelle::host {

using objc::Id;

// Icon views.
Id iconOf(const Id& iconView);                        // `icon`, only when the view answers it
bool answersIcon(const Id& iconView);
// The bundle identifier the view reports: `applicationBundleIdentifier`, else
// `applicationBundleIdentifierForShortcuts`. `answered` is false when it answers neither.
Id bundleIdentifierOf(const Id& iconView, bool& answered);

// Icons and folders.
Id displayNameOf(const Id& iconOrFolder);
bool isKindOfHostClass(const Id& object, objc::Class* cls);

// Shortcut items.
Id newShortcutItem(objc::Class* itemClass);           // plain creation
void setShortcutItemFields(const Id& item, const Id& title, const Id& type, const Id& bundleId);
Id shortcutItemType(const Id& item);

// The icon controller's icon manager; none when the class is not loaded.
Id iconManager();

// The system version as the platform's floatValue reads it (14.4.1 -> 14.4); 0 when unknown.
float systemVersion();
inline constexpr float modernSystemVersion = 14.0f; // from here on the newer host operations apply

// Every folder of the icon model: the `_folders` collection's allObjects, read through the
// runtime's description of the model's instance variable. None when the model is none, has no
// such variable, or the variable holds none.
Id allFolders();
// The icon manager's root folder (the same object each time), and a folder's own icon.
Id rootFolder();
Id folderIconOf(const Id& folder);
// Whether the app shown by the icon view stands on the pages rather than in a folder: below
// 14.0 its icon's `parentFolderIcon` is the root folder's icon, from 14.0 the `folder` of its
// superview's `model` is the root folder; by identity.
bool isAtRootLevel(const Id& iconView, float version);

// Icon manager operations. Each is sent only when the receiver answers it, so a host without
// the operation sees nothing; completion may then never run.
void addIconsIntoFolderIcon(const Id& icons, const Id& folderIcon, bool openFolder, std::function<void()> complete);
Id createNewFolderFromRecipientIcon(const Id& recipient, const Id& grabbed);
void addNewIconToDesignatedLocation(const Id& icon, bool animate, bool scrollToList, bool saveIconState);
void addNewIconsToDesignatedLocations(const Id& icons, bool saveIconState);

// Folders.
void setDisplayName(const Id& folder, const Id& name);
uint64_t maxIconCountInLists(const Id& rootFolder);
// How many lists (pages) the folder has, and how many icons stand in one of them, not counting
// `except` (0 for a list that does not exist).
uint64_t listCount(const Id& folder);
uint64_t iconCountInList(const Id& folder, uint64_t list, const Id& except);
// The index path goes by reference; the host may write into it. Its result is not used.
void insertIcon(const Id& rootFolder, const Id& icon, Id* indexPath, uint64_t options);
// An NSIndexPath (section = page from 0, row = place on it); none when no class is loaded.
Id indexPath(int64_t row, int64_t section);

} // namespace corbelle::host
