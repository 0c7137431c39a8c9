/*
 * Builds constraints from pairs of anchors and moves them into and out of the list of the view
 * that keeps them. Activation finds that view, weakens whichever reference points at it, then
 * joins its list. Deactivation restores the strong references before leaving the list. The two
 * class messages run the same path for each constraint in an array.
 */
#include "LayoutConstraint.h"

#include "foundation/Array.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {
bool vertical(LayoutAttribute a) { return a == LayoutAttribute::Top || a == LayoutAttribute::Bottom; }

// For each view from a upwards, searches the whole chain above b, so the first match is the
// nearest common ancestor. A view counts as its own ancestor: for a view and its superview the
// result is the superview. Null when either view is null or the trees are separate.
View* commonAncestor(View* a, View* b) {
    for (View* x = a; x; x = objc::cast<View>(x->superview()).get())
        for (View* y = b; y; y = objc::cast<View>(y->superview()).get())
            if (x == y) return x;
    return nullptr;
}
} // namespace

Id LayoutAnchor::constraintEqualTo(Id other, double constant) const {
    auto o = objc::cast<LayoutAnchor>(other);
    // An anchor made by the default constructor has no view and is refused too. Top with Bottom
    // passes; Top with Leading gives none.
    if (!o || !view_ || !o->view_ || vertical(attribute_) != vertical(o->attribute_)) return nullptr;
    return objc::make<LayoutConstraint>(view_, attribute_, o->view_, o->attribute_, constant);
}

LayoutConstraint::LayoutConstraint(Ref<View> first, LayoutAttribute a1, Ref<View> second, LayoutAttribute a2,
                                   double constant)
    : first_(std::move(first)), second_(std::move(second)), a1_(a1), a2_(a2), constant_(constant) {}

LayoutConstraint::~LayoutConstraint() = default;

bool LayoutConstraint::setActive(bool active) {
    // Activating twice must not add a second entry to the holder's list. The holder is chosen only
    // when an inactive constraint is activated, so it is not recomputed if the views move later.
    if (active == isActive()) return true;
    if (!active) {
        detachFromHolder();
        return true;
    }
    View* holder = commonAncestor(firstView(), secondView());
    if (!holder) return false;
    holder_ = holder;
    // The holder keeps us; we must not keep the holder.
    if (first_.get() == holder) {
        // The raw pointer is saved before the strong reference is dropped, because firstView()
        // falls back on it.
        firstWeak_ = first_.get();
        first_ = nullptr;
    }
    if (second_.get() == holder) {
        secondWeak_ = second_.get();
        second_ = nullptr;
    }
    holder->heldConstraints().push_back(Id(this));
    return true;
}

void LayoutConstraint::detachFromHolder() {
    View* holder = holder_;
    if (!holder) return;
    // The holder's list may own the last reference to this constraint, so this one keeps it alive
    // until the function returns.
    Ref<LayoutConstraint> keep(this);
    // An inactive constraint holds both views strongly again. When the holder is a third view,
    // both weak pointers are null and nothing changes here.
    if (firstWeak_) first_ = Ref<View>(std::exchange(firstWeak_, nullptr));
    if (secondWeak_) second_ = Ref<View>(std::exchange(secondWeak_, nullptr));
    holder_ = nullptr;
    auto& list = holder->heldConstraints();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Id& c) { return c.get() == this; }), list.end());
}

std::string LayoutConstraint::attributeName(LayoutAttribute a) {
    switch (a) {
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    }
    return "?";
}

std::string LayoutConstraint::description() const {
    char buf[160];
    // %+g always writes the sign, so a constant of 8 reads "+8" and -8 reads "-8". Text beyond the
    // buffer is cut off.
    std::snprintf(buf, sizeof buf, "<NSLayoutConstraint: %p.%s == %p.%s %+g>", static_cast<const void*>(firstView()),
                  attributeName(a1_).c_str(), static_cast<const void*>(secondView()), attributeName(a2_).c_str(),
                  constant_);
    return buf;
}

namespace {
using objc::Object;
using objc::Sel;
using objc::self;

// Does nothing for an object that is not an array, and skips elements that are not constraints.
// The result of setActive is dropped, so a constraint whose views share no tree does not stop the
// rest.
void setAllActive(Id list, bool active) {
    auto a = objc::cast<ns::Array>(list);
    if (!a) return;
    for (const Id& c : a->items())
        if (auto constraint = objc::cast<LayoutConstraint>(c)) constraint->setActive(active);
}
} // namespace

void LayoutAnchor::registerClass() {
    objc::define<LayoutAnchor>("NSLayoutAnchor", "NSObject")
        .method("constraintEqualToAnchor:",
                +[](Object* o, Sel, Id other) { return self<LayoutAnchor>(o)->constraintEqualTo(other, 0); })
        .method<&LayoutAnchor::constraintEqualTo>("constraintEqualToAnchor:constant:");
}

void LayoutConstraint::registerClass() {
    objc::define<LayoutConstraint>("NSLayoutConstraint", "NSObject")
        .classMethod("activateConstraints:", +[](Object*, Sel, Id list) { setAllActive(list, true); })
        .classMethod("deactivateConstraints:", +[](Object*, Sel, Id list) { setAllActive(list, false); })
        .method<&LayoutConstraint::firstView>("firstItem")
        .method<&LayoutConstraint::secondView>("secondItem")
        .method<&LayoutConstraint::firstAttribute>("firstAttribute")
        .method<&LayoutConstraint::secondAttribute>("secondAttribute")
        .property<&LayoutConstraint::constant, &LayoutConstraint::setConstant>("constant")
        .property<&LayoutConstraint::isActive, &LayoutConstraint::setActive>("active", "isActive");
}

} // namespace ui
