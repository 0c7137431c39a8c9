#pragma once
// UIPopoverPresentationController: where a popover points. On the pad idiom an action sheet is
// presented as a popover and must be anchored, either to a source view (with a rectangle in
// that view's coordinates, CGRectZero unless set) or to a bar button item; presenting one with
// neither raises NSGenericException (see AlertController).
//
// Registered as "UIPopoverPresentationController" (a "UIPresentationController") with
// sourceView, setSourceView:, sourceRect, setSourceRect:, barButtonItem, setBarButtonItem:. The
// anchors are held strongly, as on the platform. Main thread only.
#include "Geometry.h"

#include "objc/objc.h"

namespace ui {

using objc::Id;

class PopoverPresentationController : public objc::Object {
public:
    Id sourceView() const { return sourceView_; }
    void setSourceView(Id view) { sourceView_ = std::move(view); }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(CGRect rect) { sourceRect_ = rect; }
    Id barButtonItem() const { return barButtonItem_; }
    void setBarButtonItem(Id item) { barButtonItem_ = std::move(item); }

    // A source view or a bar button item is set.
    bool hasAnchor() const { return sourceView_ || barButtonItem_; }

private:
    Id sourceView_;
    CGRect sourceRect_;
    Id barButtonItem_;
};

} // namespace ui
