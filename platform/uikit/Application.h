#pragma once
// UIApplication: the process's one application object. It knows the visible windows and the key
// window but holds none of them, as on the platform: a window is on screen while it is visible
// and someone (its maker) holds it; a window nobody holds is gone, with what it presents. Nor
// does it hide any window by itself: an overlay whose alert was dismissed stays on screen, above
// everything and key, until its owner hides it.
//
// Key status: the window made key last keeps it until it is hidden or gone; then it returns to
// the most recent earlier key window that is still visible (none when there is none).
//
// Registered as "UIApplication" with +sharedApplication, keyWindow, windows. Main thread only.
#include "Responder.h"

#include <vector>

namespace ui {

class Window;

class Application : public Responder {
public:
    static void registerClass();
    // Lives until the process ends.
    static Application* shared();

    Id keyWindow() const;
    Window* keyWindowPtr() const noexcept { return key_; }
    // The visible windows that live, bottom to top: by level, and among equal levels in the
    // order shown.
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

private:
    void keyWindowLeft(Window* w);

    std::vector<Window*> shown_;       // weak; in the order shown
    std::vector<Window*> keyHistory_;  // weak; most recent last
    Window* key_ = nullptr;
};

} // namespace ui
