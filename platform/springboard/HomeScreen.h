#pragma once
// The home screen of a device's SpringBoard process, as drivers (the device's control socket,
// tests) see it. start() reads the system version, registers the home screen's classes with
// the selectors of that version, and loads the layout from IconState.plist (the default layout
// when the file is absent; a file that cannot be used is kept as IconState.plist.corrupt and
// the default layout is used). Call start() once per process on the main thread, BEFORE the
// loader injects libraries; later calls return the same home screen. Every other call belongs
// on the main thread too.
//
// Icon targets: an app's bundle identifier, a folder's display name, or "widget:<identifier>".
#include "AppCatalog.h"
#include "ContextMenu.h"
#include "HomeScreenRelease.h"
#include "HomeScreenSnapshot.h"
#include "IconController.h"
#include "IconStateWriter.h"
#include "MenuChoice.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace springboard {

class HomeScreenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HomeScreen {
public:
    static HomeScreen& start();
    // None before start().
    static HomeScreen* instance();

    const std::string& systemVersion() const { return version_; }
    // What this release's home screen has (see HomeScreenRelease.h), on this device's idiom.
    const HomeScreenRelease& release() const { return release_; }
    // 14.0 or later: applicationBundleIdentifierForShortcuts, addNewIconsToDesignatedLocations.
    bool isModern() const { return release_.modern; }

    // The whole home screen: its pages, dock and open menu.
    HomeScreenSnapshot snapshot() const;
    // What a list of icons (a page, the dock) shows, its folders with their pages.
    static IconSnapshot::List snapshotOf(const Folder::List& list);
    // The open menu (none when none), without the layout.
    std::optional<MenuSnapshot> menuSnapshot() const;
    // Opens the icon's context menu (closing one that is open) and returns it. Throws
    // HomeScreenError when no icon matches, or when an alert or sheet is shown: its window takes
    // the touch.
    MenuSnapshot longPress(const std::string& target);
    // Chooses the first row of the open menu with that title; the menu closes. A shortcut item
    // is offered to the icon manager and, when it agrees, activated through SBIconView's
    // class-level activateShortcut:withBundleIdentifier:forIconView: (on 12.x, which has neither,
    // the app is launched with it); the home screen's "Edit Home Screen" starts jiggle mode. "Delete App" and "Remove App" ask first: an alert in the home
    // screen's window, whose destructive button (and "Move to App Library") removes the app.
    // Throws HomeScreenError when no menu is open or it has no such row.
    MenuChoice tapMenu(const std::string& title);
    bool menuIsOpen() const { return menu_.has_value(); }
    void dismissMenu();

    // Jiggle mode, in which icons are rearranged: started by "Edit Home Screen" or a long hold,
    // ended by "Done" or the Home button. Starting it closes the open menu.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing);
    // Where a dragged icon is let go: a cell of a page (index among the page's icons; the page
    // just past the last makes a new page), a slot of the dock, or onto another icon (an app makes
    // a folder of the two, a folder takes the icon in).
    struct Drop {
        enum class Kind { Page, Dock, Onto } kind = Kind::Page;
        size_t page = 0;
        size_t index = 0;
        std::string onto;
    };
    // Moves the icon as a drag in jiggle mode does and saves the layout; throws HomeScreenError
    // (nothing moved) when the home screen is not being edited, a target names no icon, the
    // place does not exist, the dock is full, or the drop is one the home screen refuses (a
    // folder into a folder, anything onto a widget or onto itself).
    void moveIcon(const std::string& target, const Drop& drop);

    // Writes the layout atomically; false when it could not be written (no device root, disk error).
    bool saveLayout();
    // Reads the layout again, as a restarted home screen would; the root folder keeps its identity.
    void reloadLayout();
    // What writes the saves and remembers what they wrote; a driver that replaces the root
    // folder's contents itself has it forget() the old layout.
    IconStateWriter& layoutWriter() { return writer_; }
    // Why the last load fell back to the default layout ("" when it did not, or the file was absent).
    const std::string& layoutProblem() const { return layoutProblem_; }

    IconController& controller() const { return *controller_; }
    IconModel& model() const { return *controller_->iconModel(); }
    IconManager& manager() const { return *controller_->manager(); }
    RootFolder& root() const { return *controller_->iconModel()->root(); }

    // The icon a target names; throws HomeScreenError when none does.
    Ref<Icon> findIcon(const std::string& target) const;
    // A fresh icon view for the icon, standing in a new list view of the folder that holds it,
    // both framed where the screen shows them (see IconLayout; the icon's page or folder page
    // taken as the one shown). The icon view's superview link is weak: it answers the list view
    // while the caller holds it.
    Ref<IconView> makeIconView(const Ref<Icon>& icon, Ref<IconListView>& listView) const;

private:
    HomeScreen();
    // The home screen's own window (a UIWindow), below everything presented; made at start.
    const Id& window();

    // The alert "Delete App" or "Remove App" asks with; its buttons remove the icon.
    std::string askToRemove(const Ref<Icon>& icon);

    std::string version_;
    HomeScreenRelease release_;
    AppCatalog catalog_;
    Ref<IconController> controller_;
    Id window_;
    std::optional<ContextMenu> menu_;
    bool editing_ = false;
    std::string layoutProblem_;
    IconStateWriter writer_;
};

} // namespace springboard
