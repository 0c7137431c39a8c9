#pragma once
// One overlay of the alert presenter: a clear window one level above the platform's alert level
// whose root controller presents one alert, and the window that was key before it. The platform
// neither holds nor hides such a window for us, so the overlay holds it while the alert is up and
// ends it itself: the buttons the presenter builds run their work through handler(), which ends
// the overlay after the work, also when the work raised or there was none.
//
// Ownership: an overlay is counted (make() gives one reference; retain/release); it holds the
// window (and so its root controller and the presented alert); the alert's buttons hold the
// overlay through their handlers. That cycle is the overlay's life and end() breaks it. An alert
// that is never shown breaks it at once (present() ends the overlay). An alert built elsewhere
// (presentUntilDismissed) is watched instead.
// Main thread only, except make(), handler() and the count, which only build.
#include "rt/Runtime.h"

namespace corbelle {

class AlertOverlay {
public:
    using Work = rt::Block<void(rt::Id action)>;

    // A new overlay with one reference, the caller's; none when no memory is left.
    static AlertOverlay* make();
    void retain();
    void release();

    // A button handler (owned: hand it to the action, then releaseBlock it) that runs the work
    // (none: nothing) with the pressed action, swallowing anything it raises (a handler never
    // throws into the host's run loop), and then ends this overlay. The handler keeps its own
    // copy of the work and a reference to the overlay.
    Work handler(Work work);

    // Makes the window, shows it key and presents the alert from its root controller. An action
    // sheet gets a popover anchor, which the pad idiom requires: the source view's bounds when it
    // is in a window, else a point at the centre of the screen. Ends at once when the platform
    // did not show the alert.
    void present(rt::Id alert, rt::Id sourceView);

    // For an alert built elsewhere, whose buttons know nothing of the overlay: presents it and
    // ends the overlay once the alert is no longer presented, looking a few times a second
    // while it is up.
    void presentUntilDismissed(rt::Id alert);

    // Hides the window, lets it go and, when it was key, gives key status back to the window that
    // had it (when that one is still shown). Idempotent.
    void end();

    // The window while the overlay is up (unowned); none before present() and after end().
    rt::Id window() const { return window_; }

private:
    void anchor(rt::Id sheet, rt::Id root, rt::Id sourceView) const;
    void endOnceDismissed();
    static void endOnceDismissedLater(void* overlay);

    long refs_;
    rt::Id window_;            // owned
    rt::Id previousKeyWindow_; // owned
};

} // namespace corbelle
