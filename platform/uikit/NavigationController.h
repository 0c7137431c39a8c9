#pragma once
// UINavigationController and its UINavigationBar: a stack of view controllers, the top one
// shown. Each controller on the stack reaches the navigation controller through
// navigationController (weak); a navigation controller placed in another's stack is found
// through its own navigationController in turn.
//
// Registered as "UINavigationController" (a "UIViewController") with
// initWithRootViewController:, pushViewController:animated:, popViewControllerAnimated:,
// viewControllers, topViewController, navigationBar; and "UINavigationBar" (a "UIView") with
// prefersLargeTitles, setPrefersLargeTitles:, tintColor, setTintColor:.
//
// Pushing sends the pushed controller its view (loading it) and viewWillAppear:, as the
// platform does before it is shown; popping sends the controller below viewWillAppear: again.
// Main thread only.
#include "View.h"
#include "ViewController.h"

#include <vector>

namespace ui {

class NavigationBar : public View {
public:
    static void registerClass();
    bool prefersLargeTitles() const { return prefersLarge_; }
    void setPrefersLargeTitles(bool on) { prefersLarge_ = on; }
    Id tintColor() const { return tint_; }
    void setTintColor(Id color) { tint_ = std::move(color); }

private:
    bool prefersLarge_ = false;
    Id tint_;
};

class NavigationController : public ViewController {
public:
    static void registerClass();
    NavigationController();
    ~NavigationController() override;

    Id initWithRootViewController(Id root);
    void push(Id controller, bool animated);
    // The popped controller, or none when only the root is left (the root is never popped).
    Id pop(bool animated);
    Id viewControllers() const;
    Id topViewController() const;
    const std::vector<Ref<ViewController>>& stack() const noexcept { return stack_; }
    // Where the table of a pane pushed onto a navigation controller rests: its first row just below
    // the status bar and the navigation bar of the device's model (-64 on a 375×667 phone, -91 on
    // a 390×844 one, -74 on an iPad).
    static double restingContentOffset();
    Id navigationBar() const { return Id(bar_); }
    NavigationBar* bar() const noexcept { return bar_.get(); }

private:
    std::vector<Ref<ViewController>> stack_;
    Ref<NavigationBar> bar_;
};

} // namespace ui
