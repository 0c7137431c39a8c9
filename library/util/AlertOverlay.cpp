#include "AlertOverlay.h"

namespace corbelle {

using rt::Id;
using rt::sel;
using rt::send;

namespace {
constexpr double windowLevelAlert = 2000;                // UIWindowLevelAlert
constexpr int64_t alertControllerStyleActionSheet = 0;   // UIAlertControllerStyleActionSheet
constexpr int64_t quarterSecond = 250'000'000;

Id clearColor() { return send<Id>(rt::getClass("UIColor"), sel("clearColor")); }

// What a handler holds: the overlay and the work, each a reference of its own.
struct HandlerContext {
    AlertOverlay* overlay;
    AlertOverlay::Work work;
};

void runHandler(void* context, Id action) {
    auto* held = static_cast<HandlerContext*>(context);
    if (held->work) {
        try {
            rt::callBlock(held->work, action);
        } catch (...) {
            // The work is the library's own; whatever it raised ends here, in doing less.
        }
    }
    held->overlay->end();
}

void disposeHandler(void* context) {
    auto* held = static_cast<HandlerContext*>(context);
    rt::releaseBlock(held->work);
    held->overlay->release();
    rt::deallocate(held);
}
} // namespace

AlertOverlay* AlertOverlay::make() {
    auto* overlay = static_cast<AlertOverlay*>(rt::allocate(sizeof(AlertOverlay)));
    if (!overlay) return nullptr;
    overlay->refs_ = 1;
    overlay->window_ = nullptr;
    overlay->previousKeyWindow_ = nullptr;
    return overlay;
}

void AlertOverlay::retain() { __atomic_add_fetch(&refs_, 1, __ATOMIC_RELAXED); }

void AlertOverlay::release() {
    if (__atomic_sub_fetch(&refs_, 1, __ATOMIC_ACQ_REL) != 0) return;
    rt::release(window_);
    rt::release(previousKeyWindow_);
    rt::deallocate(this);
}

AlertOverlay::Work AlertOverlay::handler(Work work) {
    auto* held = static_cast<HandlerContext*>(rt::allocate(sizeof(HandlerContext)));
    if (!held) return nullptr;
    retain();
    held->overlay = this;
    held->work = rt::copyBlock(work);
    return rt::makeBlock<Id>(&runHandler, held, &disposeHandler);
}

void AlertOverlay::present(Id alert, Id sourceView) {
    if (window_) return; // one alert per overlay
    rt::AutoreleasePool pool;
    Id root = send<Id>(send<Id>(rt::getClass("UIViewController"), sel("alloc")), sel("init"));
    send<void, Id>(send<Id>(root, sel("view")), sel("setBackgroundColor:"), clearColor());
    rt::Rect frame = send<rt::Rect>(send<Id>(rt::getClass("UIScreen"), sel("mainScreen")), sel("bounds"));
    Id window = send<Id, rt::Rect>(send<Id>(rt::getClass("UIWindow"), sel("alloc")), sel("initWithFrame:"), frame);
    send<void, Id>(window, sel("setRootViewController:"), root);
    send<void, Id>(window, sel("setBackgroundColor:"), clearColor());
    send<void, double>(window, sel("setWindowLevel:"), windowLevelAlert + 1.0);
    previousKeyWindow_ = rt::retain(send<Id>(send<Id>(rt::getClass("UIApplication"), sel("sharedApplication")), sel("keyWindow")));
    window_ = window; // the overlay's reference
    send<void>(window, sel("makeKeyAndVisible"));
    if (send<int64_t>(alert, sel("preferredStyle")) == alertControllerStyleActionSheet) anchor(alert, root, sourceView);
    try {
        send<void, Id, bool, rt::Block<void()>>(root, sel("presentViewController:animated:completion:"), alert, true, nullptr);
    } catch (...) {
        // The platform refused to show it (a sheet it cannot anchor, say): nothing stays up.
    }
    const bool shown = send<Id>(root, sel("presentedViewController")) == alert;
    rt::release(root); // the window holds it
    if (!shown) end();
}

void AlertOverlay::anchor(Id sheet, Id root, Id sourceView) const {
    const rt::Sel popoverController = sel("popoverPresentationController");
    if (!rt::respondsTo(sheet, popoverController)) return;
    Id popover = send<Id>(sheet, popoverController);
    if (!popover) return; // not presented as a popover on this idiom
    if (sourceView && send<Id>(sourceView, sel("window"))) {
        send<void, Id>(popover, sel("setSourceView:"), sourceView);
        send<void, rt::Rect>(popover, sel("setSourceRect:"), send<rt::Rect>(sourceView, sel("bounds")));
        return;
    }
    Id view = send<Id>(root, sel("view"));
    rt::Rect bounds = send<rt::Rect>(view, sel("bounds"));
    send<void, Id>(popover, sel("setSourceView:"), view);
    rt::Rect centre{{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2}, {0, 0}};
    send<void, rt::Rect>(popover, sel("setSourceRect:"), centre);
}

void AlertOverlay::presentUntilDismissed(Id alert) {
    present(alert, nullptr);
    endOnceDismissed();
}

void AlertOverlay::endOnceDismissedLater(void* overlay) {
    auto* self = static_cast<AlertOverlay*>(overlay);
    self->endOnceDismissed();
    self->release(); // the reference the look was queued with
}

void AlertOverlay::endOnceDismissed() {
    if (!window_) return;
    Id root = send<Id>(window_, sel("rootViewController"));
    if (!send<Id>(root, sel("presentedViewController"))) {
        end();
        return;
    }
    retain();
    rt::dispatchAfterMain(quarterSecond, &endOnceDismissedLater, this);
}

void AlertOverlay::end() {
    Id window = window_;
    Id previous = previousKeyWindow_;
    window_ = nullptr;
    previousKeyWindow_ = nullptr;
    if (window) {
        const bool wasKey = send<bool>(window, sel("isKeyWindow"));
        send<void, bool>(window, sel("setHidden:"), true);
        if (wasKey && previous && !send<bool>(previous, sel("isHidden"))) send<void>(previous, sel("makeKeyWindow"));
    }
    // The window, its root controller and whatever it still presents go with the last reference.
    rt::release(window);
    rt::release(previous);
}

} // namespace corbelle
