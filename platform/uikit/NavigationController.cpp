/*
 * Keeps a stack of view controllers and links each one back to the navigation controller that
 * holds it. The link also marks a controller as taken: push refuses one that has it, so pop and
 * the destructor must clear it. Both push and pop finish changing the stack before they send any
 * message.
 */
#include "NavigationController.h"

#include "DeviceModel.h"
#include "NavigationItem.h"

#include "foundation/Array.h"

namespace ui {

// The navigation parts of every view controller (declared in ViewController.h).
Id ViewController::navigationItem() {
    // Made on first request and then kept, so later calls return the same item with whatever was
    // set on it.
    if (!navigationItem_) navigationItem_ = objc::make<NavigationItem>();
    return navigationItem_;
}

Id ViewController::navigationController() const { return Id(navigation_); }

NavigationController::NavigationController() : bar_(objc::make<NavigationBar>()) {}

NavigationController::~NavigationController() {
    // A controller can outlive this object through other references, and its weak link would then
    // dangle.
    for (auto& c : stack_) c->setNavigationControllerLink(nullptr);
}

Id NavigationController::initWithRootViewController(Id root) {
    // If push refuses the root, the stack stays empty and this object is still returned.
    push(std::move(root), false);
    return Id(this);
}

void NavigationController::push(Id controller, bool animated) {
    Ref<ViewController> vc = objc::cast<ViewController>(controller);
    if (!vc || vc.get() == this || vc->navigationController()) return; // the platform refuses these too
    // Link and stack are set before the messages, so code run by loading the view or by
    // viewWillAppear: already finds its navigation controller and itself on top.
    vc->setNavigationControllerLink(this);
    stack_.push_back(vc);
    objc::send<Id>(vc, "view");
    objc::send<void>(vc, "viewWillAppear:", animated);
}

Id NavigationController::pop(bool animated) {
    if (stack_.size() < 2) return nullptr;
    // Holds the popped controller once the stack has let go of it, so it can be returned.
    Ref<ViewController> top = stack_.back();
    stack_.pop_back();
    top->setNavigationControllerLink(nullptr);
    objc::send<void>(stack_.back(), "viewWillAppear:", animated);
    return top;
}

Id NavigationController::viewControllers() const {
    // The array is built from a copy, so later pushes and pops do not change one already handed
    // out.
    std::vector<Id> items(stack_.begin(), stack_.end());
    return ns::array(std::move(items));
}

Id NavigationController::topViewController() const { return stack_.empty() ? Id() : Id(stack_.back()); }

double NavigationController::restingContentOffset() { return DeviceModel::current().restingContentOffset(); }

void NavigationBar::registerClass() {
    objc::define<NavigationBar>("UINavigationBar", "UIView")
        .property<&NavigationBar::prefersLargeTitles, &NavigationBar::setPrefersLargeTitles>(
            "prefersLargeTitles")
        .property<&NavigationBar::tintColor, &NavigationBar::setTintColor>("tintColor");
}

void NavigationController::registerClass() {
    objc::define<NavigationController>("UINavigationController", "UIViewController")
        .method<&NavigationController::initWithRootViewController>("initWithRootViewController:")
        .method<&NavigationController::push>("pushViewController:animated:")
        .method<&NavigationController::pop>("popViewControllerAnimated:")
        .method<&NavigationController::viewControllers>("viewControllers")
        .method<&NavigationController::topViewController>("topViewController")
        .method<&NavigationController::navigationBar>("navigationBar");
}

} // namespace ui
