// Registers the UIKit classes with the runtime under the platform's names, superclasses first.
// Everything is registered from this one file so the order does not depend on how the linker
// orders static initialisers.
#include "AlertController.h"
#include "Application.h"
#include "Color.h"
#include "Device.h"
#include "LayoutConstraint.h"
#include "Screen.h"
#include "TextField.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include "foundation/String.h"

namespace ui {

namespace {
using objc::Object;
using objc::Sel;

using objc::self;

[[maybe_unused]] const bool registered = [] {
    using objc::define;
    define<Responder>("UIResponder", "NSObject");

    define<View>("UIView", "UIResponder")
        .method<&View::superview>("superview")
        .method<&View::addSubview>("addSubview:")
        .method<&View::removeFromSuperview>("removeFromSuperview")
        .method<&View::subviews>("subviews")
        .method<&View::frame>("frame")
        .method<&View::setFrame>("setFrame:")
        .method<&View::bounds>("bounds")
        .method<&View::backgroundColor>("backgroundColor")
        .method<&View::setBackgroundColor>("setBackgroundColor:")
        .method<&View::alpha>("alpha")
        .method<&View::setAlpha>("setAlpha:")
        .method<&View::isHidden>("isHidden")
        .method("setHidden:", +[](Object* o, Sel, bool h) { self<View>(o)->setHidden(h); })
        .method<&View::tag>("tag")
        .method<&View::setTag>("setTag:")
        .method<&View::window>("window")
        .method("initWithFrame:", +[](Object* o, Sel, CGRect f) -> Id {
            self<View>(o)->setFrame(f);
            return Id(o);
        });

    define<TextField>("UITextField", "UIView")
        .method<&TextField::text>("text")
        .method<&TextField::setText>("setText:")
        .method<&TextField::placeholder>("placeholder")
        .method<&TextField::setPlaceholder>("setPlaceholder:")
        .method<&TextField::keyboardType>("keyboardType")
        .method<&TextField::setKeyboardType>("setKeyboardType:")
        .method<&TextField::autocapitalizationType>("autocapitalizationType")
        .method<&TextField::setAutocapitalizationType>("setAutocapitalizationType:");

    define<Window>("UIWindow", "UIView")
        .method<&Window::rootViewController>("rootViewController")
        .method<&Window::setRootViewController>("setRootViewController:")
        .method<&Window::windowLevel>("windowLevel")
        .method<&Window::setWindowLevel>("setWindowLevel:")
        .method<&Window::makeKeyAndVisible>("makeKeyAndVisible")
        .method<&Window::makeKeyWindow>("makeKeyWindow")
        .method<&Window::isKeyWindow>("isKeyWindow")
        .method("setHidden:", +[](Object* o, Sel, bool h) { self<Window>(o)->setHidden(h); });

    define<ViewController>("UIViewController", "UIResponder")
        .method<&ViewController::view>("view")
        .method<&ViewController::setView>("setView:")
        .method<&ViewController::isViewLoaded>("isViewLoaded")
        .method<&ViewController::loadDefaultView>("loadView")
        .method("viewDidLoad", +[](Object*, Sel) {})
        .method("viewWillAppear:", +[](Object*, Sel, bool) {})
        .method("viewDidAppear:", +[](Object*, Sel, bool) {})
        .method<&ViewController::title>("title")
        .method<&ViewController::setTitle>("setTitle:")
        .method<&ViewController::present>("presentViewController:animated:completion:")
        .method<&ViewController::presentedViewController>("presentedViewController")
        .method<&ViewController::presentingViewController>("presentingViewController")
        .method<&ViewController::dismiss>("dismissViewControllerAnimated:completion:");

    define<AlertController>("UIAlertController", "UIViewController")
        .classMethod("alertControllerWithTitle:message:preferredStyle:",
                     +[](Object*, Sel, Id title, Id message, int64_t style) -> Id {
                         return AlertController::make(std::move(title), std::move(message), style);
                     })
        .method<&AlertController::title>("title")
        .method<&AlertController::message>("message")
        .method<&AlertController::preferredStyle>("preferredStyle")
        .method<&AlertController::addAction>("addAction:")
        .method<&AlertController::actions>("actions")
        .method<&AlertController::addTextField>("addTextFieldWithConfigurationHandler:")
        .method<&AlertController::textFields>("textFields");

    define<AlertAction>("UIAlertAction", "NSObject")
        .classMethod("actionWithTitle:style:handler:",
                     +[](Object*, Sel, Id title, int64_t style, ActionHandler handler) -> Id {
                         return AlertAction::make(std::move(title), style, std::move(handler));
                     })
        .method<&AlertAction::title>("title")
        .method<&AlertAction::style>("style")
        .method<&AlertAction::isEnabled>("isEnabled")
        .method<&AlertAction::setEnabled>("setEnabled:");

    define<Application>("UIApplication", "UIResponder")
        .classMethod("sharedApplication", +[](Object*, Sel) -> Id { return Id(Application::shared()); })
        .method<&Application::keyWindow>("keyWindow")
        .method<&Application::windows>("windows");

    define<Screen>("UIScreen", "NSObject")
        .classMethod("mainScreen", +[](Object*, Sel) -> Id { return Screen::main(); })
        .method<&Screen::bounds>("bounds")
        .method<&Screen::scale>("scale")
        .method<&Screen::scale>("nativeScale");

    define<Color>("UIColor", "NSObject")
        .classMethod("clearColor", +[](Object*, Sel) -> Id { return Color::clear(); })
        .classMethod("blackColor", +[](Object*, Sel) -> Id { return Color::white(0, 1); })
        .classMethod("whiteColor", +[](Object*, Sel) -> Id { return Color::white(1, 1); })
        .classMethod("colorWithWhite:alpha:", +[](Object*, Sel, double w, double a) -> Id { return Color::white(w, a); })
        .classMethod("colorWithRed:green:blue:alpha:", +[](Object*, Sel, double r, double g, double b, double a) -> Id {
            return Color::rgba(r, g, b, a);
        })
        .method("getRed:green:blue:alpha:", +[](Object* o, Sel, double* r, double* g, double* b, double* a) -> bool {
            return self<Color>(o)->getRGBA(r, g, b, a);
        })
        .method("getWhite:alpha:", +[](Object* o, Sel, double* w, double* a) -> bool {
            Color* c = self<Color>(o);
            if (c->red() != c->green() || c->green() != c->blue()) return false;
            if (w) *w = c->red();
            if (a) *a = c->alpha();
            return true;
        });

    define<Device>("UIDevice", "NSObject")
        .classMethod("currentDevice", +[](Object*, Sel) -> Id { return Device::current(); })
        .method<&Device::systemVersionObject>("systemVersion")
        .method("systemName", +[](Object*, Sel) -> Id { return ns::str("iOS"); })
        .method("model", +[](Object*, Sel) -> Id { return ns::str("iPhone"); });

    registerSettingsViewClasses();
    return true;
}();
} // namespace

} // namespace ui
