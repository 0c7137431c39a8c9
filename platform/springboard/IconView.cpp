/*
 * Registers the icon view's class under the selectors the given release answers, and answers them
 * from the icon it holds. Both getters cast that icon to an application icon and give null when it
 * is something else. Activating a shortcut starts nothing: it adds a line to a log that all views
 * share.
 */
#include "IconView.h"

#include "ApplicationIcon.h"

#include "foundation/String.h"

namespace springboard {

namespace {
std::vector<std::string>& launchLog() {
    // Built on first use and not cleared here, so entries pile up over the life of the process.
    static std::vector<std::string> log;
    return log;
}
} // namespace

void IconView::registerClass(const HomeScreenRelease& release) {
    auto b = objc::define<IconView>("SBIconView", "UIView")
                 .method<&IconView::icon>("icon")
                 .method<&IconView::applicationBundleIdentifier>(release.modern ? "applicationBundleIdentifierForShortcuts"
                                                                                : "applicationBundleIdentifier");
    if (release.contextMenus)
        b.method<&IconView::applicationShortcutItems>("applicationShortcutItems")
            .classMethod<&IconView::activateShortcut>("activateShortcut:withBundleIdentifier:forIconView:");
}

Id IconView::applicationBundleIdentifier() const {
    auto app = objc::cast<ApplicationIcon>(icon_);
    return app ? app->applicationBundleID() : nullptr;
}

Id IconView::applicationShortcutItems() const {
    auto app = objc::cast<ApplicationIcon>(icon_);
    return app ? app->shortcutItems() : nullptr;
}

const std::vector<std::string>& IconView::launches() { return launchLog(); }

void IconView::activateShortcut(Id item, Id bundleId, Id) {
    std::string bundle = ns::text(bundleId);
    // An empty identifier falls back to the one the item itself names.
    if (bundle.empty()) bundle = ns::text(objc::send<Id>(item, "bundleIdentifierToLaunch"));
    launchLog().push_back("launched " + bundle + " with " + ns::text(objc::send<Id>(item, "type")));
}

} // namespace springboard
