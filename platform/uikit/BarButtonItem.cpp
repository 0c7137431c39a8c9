#include "BarButtonItem.h"

#include "foundation/String.h"

namespace ui {

void BarButtonItem::initWith(Id title, int64_t style, objc::Object* target, objc::Sel action) {
    title_ = std::move(title);
    style_ = style;
    target_ = target;
    action_ = action;
}

void BarButtonItem::tap() {
    if (!target_ || !action_ || !objc::respondsTo(target_, action_)) return;
    Id keep(target_); // the action may drop the last other reference to its target
    objc::send<void>(keep.get(), action_, Id(this));
}

std::string BarButtonItem::description() const { return "<UIBarButtonItem: \"" + ns::text(title_) + "\">"; }

void BarButtonItem::registerClass() {
    using objc::Object;
    using objc::Sel;
    objc::define<BarButtonItem>("UIBarButtonItem", "NSObject")
        .method("initWithTitle:style:target:action:", +[](Object* o, Sel, Id title, int64_t style, Id target, Sel action) -> Id {
            objc::self<BarButtonItem>(o)->initWith(std::move(title), style, target.get(), action);
            return Id(o);
        })
        .property<&BarButtonItem::title, &BarButtonItem::setTitle>("title")
        .method<&BarButtonItem::style>("style")
        .method<&BarButtonItem::target>("target")
        .method<&BarButtonItem::setTarget>("setTarget:")
        .method<&BarButtonItem::action>("action");
}

} // namespace ui
