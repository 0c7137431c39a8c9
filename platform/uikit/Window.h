#pragma once
// UIWindow: the root of a view tree, shown by the application at its window level. A window
// starts hidden; makeKeyAndVisible (or setHidden: false) shows it. The application does not hold
// it: it is on screen while it is visible and its maker holds it, and its end (hidden, or
// released) gives key status back to the window that had it before.
//
// Registered as "UIWindow" (a "UIView") with: initWithFrame:, rootViewController,
// setRootViewController:, windowLevel, setWindowLevel:, makeKeyAndVisible, makeKeyWindow,
// isKeyWindow, setHidden:. Main thread only.
#include "View.h"

namespace ui {

class ViewController;

class Window : public View {
public:
    static void registerClass();
    Window() { View::setHidden(true); }
    ~Window() override;

    Id rootViewController() const;
    ViewController* rootController() const noexcept { return root_.get(); }
    // Puts the controller's view (loaded now) into the window as its first subview, filling it.
    void setRootViewController(Id controller);

    double windowLevel() const { return level_; }
    void setWindowLevel(double level);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;

private:
    Ref<ViewController> root_;
    double level_ = 0;
};

} // namespace ui
