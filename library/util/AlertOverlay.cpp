/*
 * Shows one alert in a window of its own and takes that window down again. present() remembers the
 * key window, puts up a clear window and presents the alert from its root controller; end()
 * reverses this. Control reaches end() by one of three ways: a button's handler, a presentation
 * that did not take place, or the repeated check that presentUntilDismissed() starts. The two
 * window members are the shared state, and an empty window_ means the overlay is not up.
 */
#include "AlertOverlay.h"

#include "foundation/RunLoop.h"
#include "uikit/Geometry.h"

namespace corbelle {

using objc::getClass;
using objc::send;

namespace {
Id clearColor() { return send<Id>(getClass("UIColor"), "clearColor"); }
} // namespace

std::shared_ptr<AlertOverlay> AlertOverlay::make() { return std::shared_ptr<AlertOverlay>(new AlertOverlay()); }

ui::ActionHandler AlertOverlay::handler(std::function<void(Id action)> work) {
    // The captured shared pointer keeps the overlay alive after the caller drops its own.
    // shared_from_this() needs an owning shared pointer, which make() guarantees because the
    // constructor is private.
    return [overlay = shared_from_this(), work = std::move(work)](Id action) {
        if (work) {
            try {
                work(action);
            } catch (...) {
                // The work is the library's own; whatever it raised ends here, in doing less.
            }
        }
        overlay->end();
    };
}

void AlertOverlay::present(const Id& alert, const Id& sourceView) {
    if (window_) return; // one alert per overlay
    Id root = send<Id>(send<Id>(getClass("UIViewController"), "alloc"), "init");
    send<void>(send<Id>(root, "view"), "setBackgroundColor:", clearColor());
    ui::CGRect frame = send<ui::CGRect>(send<Id>(getClass("UIScreen"), "mainScreen"), "bounds");
    Id window = send<Id>(send<Id>(getClass("UIWindow"), "alloc"), "initWithFrame:", frame);
    send<void>(window, "setRootViewController:", root);
    send<void>(window, "setBackgroundColor:", clearColor());
    send<void>(window, "setWindowLevel:", ui::UIWindowLevelAlert + 1.0);
    // Read before makeKeyAndVisible, after which the key window would be the overlay's own.
    previousKeyWindow_ = send<Id>(send<Id>(getClass("UIApplication"), "sharedApplication"), "keyWindow");
    window_ = window;
    send<void>(window, "makeKeyAndVisible");
    // The anchor has to be in place before presenting, since UIKit raises for an action sheet
    // shown as a popover without one.
    if (send<int64_t>(alert, "preferredStyle") == ui::UIAlertControllerStyleActionSheet) anchor(alert, root, sourceView);
    try {
        send<void>(root, "presentViewController:animated:completion:", alert, true, ui::Completion());
    } catch (...) {
        // The platform refused to show it (a sheet it cannot anchor, say): nothing stays up.
    }
    // Covers a refusal that raised as well as one that passed silently.
    if (send<Id>(root, "presentedViewController") != alert) end();
}

void AlertOverlay::anchor(const Id& sheet, const Id& root, const Id& sourceView) const {
    if (!objc::respondsTo(sheet, "popoverPresentationController")) return;
    Id popover = send<Id>(sheet, "popoverPresentationController");
    if (!popover) return; // not presented as a popover on this idiom
    if (sourceView && send<Id>(sourceView, "window")) {
        send<void>(popover, "setSourceView:", sourceView);
        send<void>(popover, "setSourceRect:", send<ui::CGRect>(sourceView, "bounds"));
        return;
    }
    // An empty rectangle at the middle serves as the anchor: bounds of 768 by 1024 at the origin
    // give the point 384, 512.
    Id view = send<Id>(root, "view");
    ui::CGRect bounds = send<ui::CGRect>(view, "bounds");
    send<void>(popover, "setSourceView:", view);
    send<void>(popover, "setSourceRect:",
               ui::CGRectMake(bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2, 0, 0));
}

void AlertOverlay::presentUntilDismissed(const Id& alert) {
    present(alert, Id());
    endOnceDismissed();
}

void AlertOverlay::endOnceDismissed() {
    // A check still pending when end() has run stops here and schedules no other.
    if (!window_) return;
    Id root = send<Id>(window_, "rootViewController");
    if (!send<Id>(root, "presentedViewController")) {
        end();
        return;
    }
    constexpr int64_t quarterSecond = 250'000'000;
    // The delay is in nanoseconds. The capture holds the overlay between checks, so the caller
    // need not keep it.
    ns::dispatchAfterMain(quarterSecond, [overlay = shared_from_this()] { overlay->endOnceDismissed(); });
}

void AlertOverlay::end() {
    // Both members are emptied before the first message goes out, so a call to end() made during
    // those messages returns at once.
    Id window = std::move(window_);
    Id previous = std::move(previousKeyWindow_);
    if (!window) return;
    // Asked before hiding, which can itself take key status away.
    const bool wasKey = send<bool>(window, "isKeyWindow");
    send<void>(window, "setHidden:", true);
    if (wasKey && previous && !send<bool>(previous, "isHidden")) send<void>(previous, "makeKeyWindow");
    // The window, its root controller and whatever it still presents go with the last reference.
}

} // namespace corbelle
