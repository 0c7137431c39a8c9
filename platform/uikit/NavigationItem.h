#pragma once
// UINavigationItem: what the navigation bar shows while its controller is on top: a title or a
// title view in its place, and bar buttons. Registered as "UINavigationItem" with title,
// setTitle:, titleView, setTitleView:, rightBarButtonItem, setRightBarButtonItem:,
// leftBarButtonItem, setLeftBarButtonItem:, largeTitleDisplayMode, setLargeTitleDisplayMode:.
#include "objc/objc.h"

namespace ui {

using objc::Id;
using objc::Ref;

class NavigationItem : public objc::Object {
public:
    static void registerClass();
    Id title() const { return title_; }
    void setTitle(Id title) { title_ = std::move(title); }
    Id titleView() const { return titleView_; }
    void setTitleView(Id view) { titleView_ = std::move(view); }
    Id rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(Id item) { right_ = std::move(item); }
    Id leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(Id item) { left_ = std::move(item); }
    int64_t largeTitleDisplayMode() const { return largeTitleMode_; }
    void setLargeTitleDisplayMode(int64_t mode) { largeTitleMode_ = mode; }

private:
    Id title_;
    Id titleView_;
    Id right_;
    Id left_;
    int64_t largeTitleMode_ = 0; // automatic
};

} // namespace ui
