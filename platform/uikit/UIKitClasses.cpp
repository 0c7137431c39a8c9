// Registers the UIKit classes with the runtime under the platform's names, superclasses first.
// Everything is registered from this one file so the order does not depend on how the linker
// orders static initialisers.
#include "Device.h"
#include "View.h"

#include "foundation/String.h"

namespace ui {

namespace {
using objc::Object;
using objc::Sel;

template <class T> T* self(Object* o) { return static_cast<T*>(o); }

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

    define<Device>("UIDevice", "NSObject")
        .classMethod("currentDevice", +[](Object*, Sel) -> Id { return Device::current(); })
        .method<&Device::systemVersionObject>("systemVersion")
        .method("systemName", +[](Object*, Sel) -> Id { return ns::str("iOS"); })
        .method("model", +[](Object*, Sel) -> Id { return ns::str("iPhone"); });
    return true;
}();
} // namespace

} // namespace ui
