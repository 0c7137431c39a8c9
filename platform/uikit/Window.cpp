#include "Window.h"

#include "Application.h"
#include "ViewController.h"

#include <cmath>

namespace ui {

Window::~Window() { Application::shared()->windowDestroyed(this); }

Id Window::rootViewController() const { return Id(root_.get()); }

void Window::setRootViewController(Id controller) {
    Ref<ViewController> vc = objc::cast<ViewController>(controller);
    if (vc == root_) return;
    // An unloaded controller has no view to take out, and asking for one would load it just to
    // remove it. A view that has since moved to another superview stays there.
    if (root_ && root_->isViewLoaded()) {
        Ref<View> old = objc::cast<View>(root_->view());
        if (old && old->superview().get() == this) old->removeFromSuperview();
    }
    root_ = vc;
    if (!vc) return;
    Ref<View> v = objc::cast<View>(objc::send<Id>(vc, "view"));
    if (!v) return;
    v->setFrame(bounds());
    addSubview(v);
}

void Window::setWindowLevel(double level) {
    // NaN and infinities are ignored and the former level stays.
    if (std::isfinite(level)) level_ = level;
}

void Window::makeKeyAndVisible() {
    Ref<Window> keep(this);
    setHidden(false);
    Application::shared()->makeKey(this);
}

void Window::makeKeyWindow() {
    if (!isHidden()) Application::shared()->makeKey(this);
}

bool Window::isKeyWindow() const { return Application::shared()->keyWindowPtr() == this; }

void Window::setHidden(bool hidden) {
    if (hidden == isHidden()) return;
    Ref<Window> keep(this); // a key window handed back may run code that drops the last other reference
    View::setHidden(hidden);
    if (hidden) Application::shared()->windowHidden(this);
    else Application::shared()->windowShown(this);
}

void Window::registerClass() {
    objc::define<Window>("UIWindow", "UIView")
        .property<&Window::rootViewController, &Window::setRootViewController>("rootViewController")
        .property<&Window::windowLevel, &Window::setWindowLevel>("windowLevel")
        .method<&Window::makeKeyAndVisible>("makeKeyAndVisible")
        .method<&Window::makeKeyWindow>("makeKeyWindow")
        .method<&Window::isKeyWindow>("isKeyWindow")
        .method<&Window::setHidden>("setHidden:");
}

} // namespace ui
