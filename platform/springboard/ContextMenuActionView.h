#pragma once
// _UIContextMenuActionView: one row of a context menu (13.0 and later). Made with alloc then
// initWithTitle:subtitle:image:, which keeps the three values as given (the image may be any
// object or none) and returns the row itself. On 12.x, which has no context menus, the same row
// is the 3D Touch menu's SBUIActionView, made the same way: iOS 13's class does not exist there.
#include "uikit/View.h"

namespace springboard {

using objc::Id;

class ContextMenuActionView : public ui::View {
public:
    static void registerClass(bool contextMenus);
    // The row class's name on a release with or without context menus.
    static const char* className(bool contextMenus) { return contextMenus ? "_UIContextMenuActionView" : "SBUIActionView"; }

    Id initWithTitle(Id title, Id subtitle, Id image);
    Id title() const { return title_; }
    Id subtitle() const { return subtitle_; }
    Id image() const { return image_; }

private:
    Id title_, subtitle_, image_;
};

} // namespace springboard
