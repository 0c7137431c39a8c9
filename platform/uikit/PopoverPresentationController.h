#pragma once
// UIPopoverPresentationController: where a popover points. On the pad idiom an action sheet is
// presented as a popover and must be anchored, either to a source view (with a rectangle in
// that view's coordinates, CGRectZero unless set) or to a bar button item; presenting one with
// neither raises NSGenericException (see AlertController).
//
// Registered as "UIPopoverPresentationController" (a "UIPresentationController") with
// sourceView, setSourceView:, sourceRect, setSourceRect:, barButtonItem, setBarButtonItem:. The
// anchors are held strongly, as on the platform. Main thread only.
//
// For drivers it also tells where the popover points on the screen (anchorOnScreen).
#include "Geometry.h"

#include "objc/objc.h"

#include <optional>

namespace ui {

using objc::Id;

class PopoverPresentationController : public objc::Object {
public:
    static void registerClass();
    Id sourceView() const { return sourceView_; }
    void setSourceView(Id view) { sourceView_ = std::move(view); }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(CGRect rect) { sourceRect_ = rect; }
    Id barButtonItem() const { return barButtonItem_; }
    void setBarButtonItem(Id item) { barButtonItem_ = std::move(item); }

    // A source view or a bar button item is set.
    bool hasAnchor() const { return sourceView_ || barButtonItem_; }

    // Where the popover points, in screen points: the source rectangle converted from the source
    // view while that view is in a window, else where it pointed when it was presented (a popover
    // stays where it was put when its source view leaves the screen). None for a bar button item,
    // whose place in its bar no bar here lays out, and before an anchor is known.
    std::optional<CGRect> anchorOnScreen() const;
    // Notes where the popover points as it is presented (see AlertController).
    void presented() { presentedAnchor_ = liveAnchor(); }

private:
    std::optional<CGRect> liveAnchor() const;

    Id sourceView_;
    CGRect sourceRect_;
    Id barButtonItem_;
    std::optional<CGRect> presentedAnchor_;
};

} // namespace ui
