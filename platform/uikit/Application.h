#pragma once
// UIApplication: the process's one application object. It holds every visible window (so a
// shown window stays on screen with no other owner) and knows the key window.
//
// Key status: the window made key last keeps it until it is hidden; then it returns to the
// most recent earlier key window that is still visible (none when there is none).
//
// The end of an overlay: when a dismissal leaves a window's root controller presenting nothing,
// and the window lies above the normal level (an overlay made to present something above the
// screen, like the alert presenter's), the window is hidden, which releases it and gives key
// status back. Windows at the normal level (the home screen's own) stay as they are.
//
// Registered as "UIApplication" with +sharedApplication, keyWindow, windows. Main thread only.
#include "Responder.h"

#include <vector>

namespace ui {

class Window;
class ViewController;

class Application : public Responder {
public:
    // Lives until the process ends.
    static Application* shared();

    Id keyWindow() const;
    Window* keyWindowPtr() const noexcept { return key_; }
    // The visible windows, bottom to top: by level, and among equal levels in the order shown.
    std::vector<Ref<Window>> visibleWindows() const;
    // The same as an NSArray ("windows").
    Id windows() const;
    // Hides every visible window (drivers and tests tidying up).
    void hideAllWindows();

    // Called by windows and controllers; not for other callers.
    void windowShown(Window* w);
    void windowHidden(Window* w);
    void windowDestroyed(Window* w);
    void makeKey(Window* w);
    void presentationEnded(ViewController* chainRoot);

private:
    std::vector<Ref<Window>> shown_;   // in the order shown
    std::vector<Window*> keyHistory_;  // weak; most recent last
    Window* key_ = nullptr;
};

} // namespace ui
