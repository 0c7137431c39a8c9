/*
 * Presents one app's catalog entry as a home-screen icon object, holding its own copy of the
 * entry, so later catalog changes do not reach an existing icon.
 */
#include "ApplicationIcon.h"

#include "ShortcutItem.h"

#include "foundation/Array.h"
#include "foundation/String.h"

namespace springboard {

void ApplicationIcon::registerClass() {
    objc::define<ApplicationIcon>("SBApplicationIcon", "SBIcon")
        .method<&ApplicationIcon::applicationBundleID>("applicationBundleID");
}

Ref<ApplicationIcon> ApplicationIcon::make(AppInfo info) { return objc::make<ApplicationIcon>(std::move(info)); }

Id ApplicationIcon::applicationBundleID() const { return ns::str(info_.bundleId); }

Id ApplicationIcon::shortcutItems() const {
    auto items = ns::mutableArray();
    // The factory takes the title before the type, the reverse of the field order in ShortcutSpec.
    for (const ShortcutSpec& s : info_.shortcuts) items->add(ShortcutItem::make(s.title, s.type, info_.bundleId));
    return items;
}

IconSnapshot ApplicationIcon::snapshot() const {
    IconSnapshot s;
    s.kind = IconSnapshot::Kind::app;
    s.bundleId = info_.bundleId;
    s.displayName = info_.displayName;
    return s;
}

} // namespace springboard
