#include "ShortcutItem.h"

#include "foundation/String.h"

namespace springboard {

void ShortcutItem::registerClass() {
    objc::define<ShortcutItem>("SBSApplicationShortcutItem", "NSObject")
        .method<&ShortcutItem::localizedTitle>("localizedTitle")
        .method<&ShortcutItem::setLocalizedTitle>("setLocalizedTitle:")
        .method<&ShortcutItem::localizedSubtitle>("localizedSubtitle")
        .method<&ShortcutItem::setLocalizedSubtitle>("setLocalizedSubtitle:")
        .method<&ShortcutItem::type>("type")
        .method<&ShortcutItem::setType>("setType:")
        .method<&ShortcutItem::bundleIdentifierToLaunch>("bundleIdentifierToLaunch")
        .method<&ShortcutItem::setBundleIdentifierToLaunch>("setBundleIdentifierToLaunch:");
}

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
