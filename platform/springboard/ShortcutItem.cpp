/*
 * Publishes a menu entry's four fields as runtime properties and builds filled-in entries for C++
 * callers. Property access and the C++ accessors share the same members, so a value set either way
 * shows up in description().
 */
#include "ShortcutItem.h"

#include "foundation/String.h"

namespace springboard {

void ShortcutItem::registerClass() {
    objc::define<ShortcutItem>("SBSApplicationShortcutItem", "NSObject")
        .property<&ShortcutItem::localizedTitle, &ShortcutItem::setLocalizedTitle>("localizedTitle")
        .property<&ShortcutItem::localizedSubtitle, &ShortcutItem::setLocalizedSubtitle>("localizedSubtitle")
        .property<&ShortcutItem::type, &ShortcutItem::setType>("type")
        .property<&ShortcutItem::bundleIdentifierToLaunch, &ShortcutItem::setBundleIdentifierToLaunch>(
            "bundleIdentifierToLaunch");
}

// The subtitle is not among the arguments and stays none until setLocalizedSubtitle() is called.
Ref<ShortcutItem> ShortcutItem::make(const std::string& title, const std::string& type, const std::string& bundleId) {
    auto item = objc::make<ShortcutItem>();
    item->title_ = ns::str(title);
    item->type_ = ns::str(type);
    item->bundleId_ = ns::str(bundleId);
    return item;
}

std::string ShortcutItem::description() const {
    return "<SBSApplicationShortcutItem: type=" + ns::text(type_) + " title=" + ns::text(title_) + ">";
}

} // namespace springboard
