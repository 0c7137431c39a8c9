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
#include "TraitCollection.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include "foundation/String.h"

namespace ui {

namespace {
using objc::Object;
using objc::Sel;

using objc::self;

// Nothing reads this constant; its initialiser exists to run the registrations once during static
// initialisation. Each define names its superclass by string, so a new class belongs below the one
// it extends.
[[maybe_unused]] const bool registered = [] {
    using objc::define;
    // Comes first because UIView, UIViewController and UIApplication all name it as their
    // superclass.
    define<Responder>("UIResponder", "NSObject");

    // Only the getter is registered, so a trait collection's style cannot be changed by message.
    // The function defined after it is shared by UIView and UIViewController and builds a new
    // collection at each call, which is how a changed setting shows up without any notification.
    define<TraitCollection>("UITraitCollection", "NSObject")
        .method<&TraitCollection::userInterfaceStyle>("userInterfaceStyle");
    // Every view and view controller is drawn with the device's traits (no overrides here).
    auto traitCollection = +[](Object*, Sel) -> Id { return TraitCollection::current(); };

    // A property with one name covers getter and setter, as frame and setFrame:. With two names
    // the second is the getter's, so hidden is read with isHidden and written with setHidden:. The
    // conversions are wrapped in lambdas because the message carries an Id where the C++ method
    // takes a View pointer.
    define<View>("UIView", "UIResponder")
        .method<&View::superview>("superview")
        .method<&View::addSubview>("addSubview:")
        .method<&View::removeFromSuperview>("removeFromSuperview")
        .method<&View::subviews>("subviews")
        .property<&View::frame, &View::setFrame>("frame")
        .method<&View::bounds>("bounds")
        .property<&View::backgroundColor, &View::setBackgroundColor>("backgroundColor")
        .property<&View::alpha, &View::setAlpha>("alpha")
        .property<&View::isHidden, &View::setHidden>("hidden", "isHidden")
        .property<&View::tag, &View::setTag>("tag")
        .method<&View::window>("window")
        .method("convertRect:toView:",
                +[](Object* o, Sel, CGRect r, Id to) { return self<View>(o)->convertRect(r, objc::cast<View>(to).get()); })
        .method("convertRect:fromView:",
                +[](Object* o, Sel, CGRect r, Id from) {
                    // The cast gives null when the argument is none or no View, and
                    // convertRectFrom receives that null as it is.
                    return self<View>(o)->convertRectFrom(r, objc::cast<View>(from).get());
                })
        .method("convertPoint:toView:",
                +[](Object* o, Sel, CGPoint p, Id to) { return self<View>(o)->convertPoint(p, objc::cast<View>(to).get()); })
        .method("convertPoint:fromView:",
                +[](Object* o, Sel, CGPoint p, Id from) {
                    return self<View>(o)->convertPointFrom(p, objc::cast<View>(from).get());
                })
        .method("traitCollection", traitCollection)
        .method("initWithFrame:", +[](Object* o, Sel, CGRect f) -> Id {
            // The object is already allocated when this runs, so it only sets the frame and hands
            // the same object back, as an init method must. UITextField and UIWindow inherit it.
            self<View>(o)->setFrame(f);
            return Id(o);
        });

    define<TextField>("UITextField", "UIView")
        .property<&TextField::text, &TextField::setText>("text")
        .property<&TextField::placeholder, &TextField::setPlaceholder>("placeholder")
        .property<&TextField::keyboardType, &TextField::setKeyboardType>("keyboardType")
        .property<&TextField::autocapitalizationType, &TextField::setAutocapitalizationType>(
            "autocapitalizationType");

    // setHidden: is registered again here so that the message reaches a window through Window's
    // method and not through the entry inherited from UIView. The getter isHidden stays the
    // inherited one.
    define<Window>("UIWindow", "UIView")
        .property<&Window::rootViewController, &Window::setRootViewController>("rootViewController")
        .property<&Window::windowLevel, &Window::setWindowLevel>("windowLevel")
        .method<&Window::makeKeyAndVisible>("makeKeyAndVisible")
        .method<&Window::makeKeyWindow>("makeKeyWindow")
        .method<&Window::isKeyWindow>("isKeyWindow")
        .method<&Window::setHidden>("setHidden:");

    // The appearance methods are empty so that they can be sent to a controller that does not
    // override them, and a subclass can call its superclass's version. loadView is bound to
    // loadDefaultView, the fallback for controllers that build no view of their own. The popover
    // answer is none here; UIAlertController replaces it.
    define<ViewController>("UIViewController", "UIResponder")
        .property<&ViewController::view, &ViewController::setView>("view")
        .method<&ViewController::isViewLoaded>("isViewLoaded")
        .method("traitCollection", traitCollection)
        .method<&ViewController::loadDefaultView>("loadView")
        .method("viewDidLoad", +[](Object*, Sel) {})
        .method("viewWillAppear:", +[](Object*, Sel, bool) {})
        .method("viewDidAppear:", +[](Object*, Sel, bool) {})
        .property<&ViewController::title, &ViewController::setTitle>("title")
        .method<&ViewController::present>("presentViewController:animated:completion:")
        .method<&ViewController::presentedViewController>("presentedViewController")
        .method<&ViewController::presentingViewController>("presentingViewController")
        .method<&ViewController::dismiss>("dismissViewControllerAnimated:completion:")
        .method("popoverPresentationController", +[](Object*, Sel) -> Id { return nullptr; });

    // Only the title's getter is replaced; setTitle: is still the one inherited from
    // UIViewController. New alerts come from the class method, which stands in for alloc and init.
    define<AlertController>("UIAlertController", "UIViewController")
        .classMethod<&AlertController::make>("alertControllerWithTitle:message:preferredStyle:")
        .method<&AlertController::title>("title")
        .method<&AlertController::message>("message")
        .method<&AlertController::preferredStyle>("preferredStyle")
        .method<&AlertController::addAction>("addAction:")
        .method<&AlertController::actions>("actions")
        .method<&AlertController::addTextField>("addTextFieldWithConfigurationHandler:")
        .method<&AlertController::textFields>("textFields")
        .method<&AlertController::popoverPresentationController>("popoverPresentationController");

    // Needed only as the named superclass of the popover class that follows, so it is registered
    // without a C++ type behind it.
    objc::defineWithoutInstances("UIPresentationController", "NSObject");
    define<PopoverPresentationController>("UIPopoverPresentationController", "UIPresentationController")
        .property<&PopoverPresentationController::sourceView, &PopoverPresentationController::setSourceView>("sourceView")
        .property<&PopoverPresentationController::sourceRect, &PopoverPresentationController::setSourceRect>("sourceRect")
        .property<&PopoverPresentationController::barButtonItem, &PopoverPresentationController::setBarButtonItem>(
            "barButtonItem");

    // As with hidden on UIView, the second name is the getter's: isEnabled reads the value and
    // setEnabled: writes it.
    define<AlertAction>("UIAlertAction", "NSObject")
        .classMethod<&AlertAction::make>("actionWithTitle:style:handler:")
        .method<&AlertAction::title>("title")
        .method<&AlertAction::style>("style")
        .property<&AlertAction::isEnabled, &AlertAction::setEnabled>("enabled", "isEnabled");

    define<Application>("UIApplication", "UIResponder")
        .classMethod<&Application::shared>("sharedApplication")
        .method<&Application::keyWindow>("keyWindow")
        .method<&Application::windows>("windows");

    // scale and nativeScale are bound to the same method, so the two cannot differ.
    define<Screen>("UIScreen", "NSObject")
        .classMethod<&Screen::main>("mainScreen")
        .method<&Screen::bounds>("bounds")
        .method<&Screen::scale>("scale")
        .method<&Screen::scale>("nativeScale");

    // The fixed colours go through Color::white, whose arguments are the white level and the
    // alpha: (0, 1) is opaque black and (1, 1) opaque white. They are lambdas because the messages
    // bring no arguments of their own to pass on.
    define<Color>("UIColor", "NSObject")
        .classMethod<&Color::clear>("clearColor")
        .classMethod("blackColor", +[](Object*, Sel) -> Id { return Color::white(0, 1); })
        .classMethod("whiteColor", +[](Object*, Sel) -> Id { return Color::white(1, 1); })
        .classMethod<&Color::white>("colorWithWhite:alpha:")
        .classMethod<&Color::rgba>("colorWithRed:green:blue:alpha:")
        .method<&Color::getRGBA>("getRed:green:blue:alpha:")
        .method("getWhite:alpha:", +[](Object* o, Sel, double* w, double* a) -> bool {
            Color* c = self<Color>(o);
            // Only a grey has a single white level, and two comparisons are enough to show that
            // three components are equal. The match is exact: 0.5, 0.5, 0.5 gives 0.5, while 1, 0,
            // 0 answers false and leaves both outputs unwritten.
            if (c->red() != c->green() || c->green() != c->blue()) return false;
            // Either pointer may be null when the caller wants just the other value.
            if (w) *w = c->red();
            if (a) *a = c->alpha();
            return true;
        });

    // The system name is a constant, while version, model and idiom come from Device.
    // systemVersion is bound to systemVersionObject, so the C++ and the message names differ here.
    define<Device>("UIDevice", "NSObject")
        .classMethod<&Device::current>("currentDevice")
        .method<&Device::systemVersionObject>("systemVersion")
        .method("systemName", +[](Object*, Sel) -> Id { return ns::str("iOS"); })
        .method<&Device::model>("model")
        .method<&Device::userInterfaceIdiom>("userInterfaceIdiom");

    // Called last, when the classes above exist and can be named as superclasses.
    registerSettingsViewClasses();
    // The value carries no result; it only gives the constant something to be initialised with.
    return true;
}();
} // namespace

} // namespace ui
