/*
 * Works out where a popover points, preferring the source view's current place and falling back on
 * the rectangle noted at presentation.
 */
#include "PopoverPresentationController.h"

#include "View.h"

namespace ui {

std::optional<CGRect> PopoverPresentationController::liveAnchor() const {
    Ref<View> view = objc::cast<View>(sourceView_);
    // A view outside a window has no place on the screen, so it gives none, as does a source that
    // is not a View.
    if (!view || !view->window()) return std::nullopt;
    return view->rectOnScreen(sourceRect_);
}

std::optional<CGRect> PopoverPresentationController::anchorOnScreen() const {
    if (auto live = liveAnchor()) return live;
    // Once the source view is set to none, the remembered rectangle no longer counts.
    return sourceView_ ? presentedAnchor_ : std::nullopt;
}

void PopoverPresentationController::registerClass() {
    // The platform's abstract superclass; nothing here makes one of its own.
    objc::defineWithoutInstances("UIPresentationController", "NSObject");
    objc::define<PopoverPresentationController>("UIPopoverPresentationController", "UIPresentationController")
        .property<&PopoverPresentationController::sourceView, &PopoverPresentationController::setSourceView>("sourceView")
        .property<&PopoverPresentationController::sourceRect, &PopoverPresentationController::setSourceRect>("sourceRect")
        .property<&PopoverPresentationController::barButtonItem, &PopoverPresentationController::setBarButtonItem>(
            "barButtonItem");
}

} // namespace ui
