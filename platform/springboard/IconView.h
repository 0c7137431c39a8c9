#pragma once
// SBIconView: the view of one icon. Its superview is the SBIconListView of the list the icon
// stands in.
//
// By system version: below 14.0 it answers applicationBundleIdentifier, from 14.0
// applicationBundleIdentifierForShortcuts (the app's bundle identifier; none for folders and
// widgets). From 13.0, applicationShortcutItems gives the app's own items (new objects each time;
// none for folders and widgets), and the class-level
// activateShortcut:withBundleIdentifier:forIconView: launches the app with the item, which here
// is recorded ("launched <bundle> with <type>"). 12.x has neither (see HomeScreenRelease.h): its
// 3D Touch menu takes the app's items and launches them without them.
#include "HomeScreenRelease.h"
#include "Icon.h"

#include "uikit/View.h"

#include <string>
#include <vector>

namespace springboard {

class IconView : public ui::View {
public:
    IconView() = default;
    explicit IconView(Ref<Icon> icon) : icon_(std::move(icon)) {}

    static void registerClass(const HomeScreenRelease& release);

    Id icon() const { return icon_; }
    Id applicationBundleIdentifier() const;
    Id applicationShortcutItems() const;

    // Every launch the host's own activation made in this process, oldest first.
    static const std::vector<std::string>& launches();
    static void activateShortcut(Id item, Id bundleId, Id iconView);

private:
    Ref<Icon> icon_;
};

} // namespace springboard
