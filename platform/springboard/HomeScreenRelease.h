#pragma once
// What the home screen of a system release has, by release and idiom:
//
//   release      long-press on an app                 the home screen's own rows          removing
//   12.x         3D Touch quick actions: the app's    —                                   in jiggle mode
//                shortcut items, then "Share…"
//                (SBUIActionView rows; iOS 13's context-menu classes and methods do not exist:
//                no _UIContextMenuActionView, no SBIconView applicationShortcutItems nor
//                class-level activateShortcut:withBundleIdentifier:forIconView:, no
//                SBHIconManager iconView:shouldActivateApplicationShortcutItem:atIndex: nor
//                replaceFolderIcon:byContainedIcon:animated:)
//   13.0–13.1    context menu                         "Rearrange Apps"                    in jiggle mode
//   13.2–13.7    context menu                         "Edit Home Screen", "Delete App"    the delete alert
//   14.x phone   context menu                         "Edit Home Screen", "Remove App"    the remove alert
//   14.x pad     context menu                         "Edit Home Screen", "Delete App"    the delete alert
//
// From 14.0 the icon selectors are the newer ones (applicationBundleIdentifierForShortcuts,
// addNewIconsToDesignatedLocations:saveIconState:). Widgets stand among the icons on the phones
// from 14.0 only: iPadOS 14 keeps them in Today View, so a widget a layout holds stays in the file
// but is not shown on a page.
#include <string>

namespace springboard {

struct HomeScreenRelease {
    bool contextMenus = true;       // 13.0 and later
    bool modern = true;             // 14.0 and later
    bool widgetsAmongIcons = true;  // 14.0 and later, phones
    const char* editTitle = nullptr;   // "Rearrange Apps", "Edit Home Screen"; none on 12.x
    const char* removeTitle = nullptr; // "Delete App", "Remove App"; none on 12.x and 13.0–13.1
    bool appLibrary = false;           // "Remove App" asks to keep the app in the App Library

    static constexpr const char* rearrangeAppsTitle = "Rearrange Apps";
    static constexpr const char* editHomeScreenTitle = "Edit Home Screen";
    static constexpr const char* deleteAppTitle = "Delete App";
    static constexpr const char* removeAppTitle = "Remove App";
    static constexpr const char* shareTitle = "Share\u2026"; // the 3D Touch menu's last row on 12.x

    static HomeScreenRelease of(const std::string& systemVersion, bool pad);
    // Of this process's device (its system version and model).
    static HomeScreenRelease current();
};

} // namespace springboard
