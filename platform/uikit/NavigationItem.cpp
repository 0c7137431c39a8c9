/*
 * Binds the UINavigationItem messages to plain accessors, which store and return values without
 * checking them.
 */
#include "NavigationItem.h"

namespace ui {

// Each entry names only the getter; the setter message, such as setTitle: for title, comes from
// the same entry.
void NavigationItem::registerClass() {
    objc::define<NavigationItem>("UINavigationItem", "NSObject")
        .property<&NavigationItem::title, &NavigationItem::setTitle>("title")
        .property<&NavigationItem::titleView, &NavigationItem::setTitleView>("titleView")
        .property<&NavigationItem::rightBarButtonItem, &NavigationItem::setRightBarButtonItem>(
            "rightBarButtonItem")
        .property<&NavigationItem::leftBarButtonItem, &NavigationItem::setLeftBarButtonItem>(
            "leftBarButtonItem")
        .property<&NavigationItem::largeTitleDisplayMode, &NavigationItem::setLargeTitleDisplayMode>(
            "largeTitleDisplayMode");
}

} // namespace ui
