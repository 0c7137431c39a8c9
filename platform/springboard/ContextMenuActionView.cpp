/*
 * Implements a menu row that only stores its three values, registered under the class name that
 * className gives, which the menu builder also uses to find it.
 */
#include "ContextMenuActionView.h"

namespace springboard {

void ContextMenuActionView::registerClass(bool contextMenus) {
    objc::define<ContextMenuActionView>(className(contextMenus), "UIView")
        .method<&ContextMenuActionView::initWithTitle>("initWithTitle:subtitle:image:")
        .method<&ContextMenuActionView::title>("title")
        .method<&ContextMenuActionView::subtitle>("subtitle")
        .method<&ContextMenuActionView::image>("image");
}

Id ContextMenuActionView::initWithTitle(Id title, Id subtitle, Id image) {
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
    image_ = std::move(image);
    // Callers use the returned object as the row.
    return Id(this);
}

} // namespace springboard
