/*
 * Keeps the tree of views and converts points and rectangles between their coordinate spaces.
 * Ownership runs downward through subviews_, while superview_ is a bare back pointer, so code that
 * adds, removes or destroys a view must keep both sides in step. Conversions add up frame origins
 * on the way to the root, and the rectangle versions move only the origin and leave the size
 * alone. registerClass puts these methods behind their selectors, with small adapters where an
 * object argument must first become a View pointer.
 */
#include "View.h"

#include "Animation.h"
#include "LayoutConstraint.h"
#include "TraitCollection.h"

#include "foundation/Array.h"

#include <algorithm>
#include <cmath>

namespace ui {

View::~View() {
    // A subview held by someone else outlives this view, so its back pointer is cleared before it
    // can dangle.
    for (auto& v : subviews_) v->superview_ = nullptr;
}

Id View::superview() const { return Id(superview_); }

bool View::isDescendantOf(const View* other) const noexcept {
    // The walk starts at this view itself, so a view counts as its own descendant; addSubview
    // relies on that to refuse adding a view to itself.
    for (const View* v = this; v; v = v->superview_)
        if (v == other) return true;
    return false;
}

void View::addSubview(Id view) {
    Ref<View> v = objc::cast<View>(view);
    // Asks whether this view lies inside the new one. With A holding B, adding A to B stops here:
    // the two would own each other and never be released, and the walks up to the root would never
    // end.
    if (!v || isDescendantOf(v.get())) return;
    if (v->superview_ == this) {
        // Already here: it moves to the top.
        auto it = std::find(subviews_.begin(), subviews_.end(), v);
        // With subviews [a, b, c], adding a again gives [b, c, a]: the others keep their order and
        // no reference is dropped on the way.
        std::rotate(it, it + 1, subviews_.end());
        return;
    }
    // The local reference v keeps the view alive while its old superview lets go of it.
    v->removeFromSuperview();
    v->superview_ = this;
    subviews_.push_back(std::move(v));
}

void View::removeFromSuperview() {
    // The parent's list may hold the last reference, and then this view is destroyed before the
    // call returns. A caller that still needs it must hold a reference of its own, as addSubview
    // does.
    View* parent = superview_;
    if (!parent) return;
    superview_ = nullptr;
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                           [this](const Ref<View>& v) { return v.get() == this; });
    if (it != parent->subviews_.end()) {
        Ref<View> keep = std::move(*it); // released after the list is consistent again
        parent->subviews_.erase(it);
    }
}

Id View::subviews() const {
    std::vector<Id> items(subviews_.begin(), subviews_.end());
    return ns::array(std::move(items));
}

void View::setAlpha(double alpha) {
    // Clamping would let NaN through, since each comparison with it is false, so it is caught
    // first.
    if (std::isnan(alpha)) return;
    alpha_ = std::clamp(alpha, 0.0, 1.0);
}

View* View::rootView() noexcept {
    View* v = this;
    while (v->superview_) v = v->superview_;
    return v;
}

const View* View::rootView() const noexcept { return const_cast<View*>(this)->rootView(); }

CGPoint View::originInRoot(const View*& root) const noexcept {
    CGPoint p;
    const View* v = this;
    // The loop ends at the root without adding the root's own frame. A label at (5, 5) in a panel
    // at (10, 20) in a window at (0, 100) gives (15, 25).
    for (; v->superview_; v = v->superview_) {
        p.x += v->frame_.origin.x;
        p.y += v->frame_.origin.y;
    }
    root = v;
    return p;
}

CGPoint View::originOnScreen() const noexcept {
    const View* root = nullptr;
    CGPoint p = originInRoot(root);
    // Adding the root's frame origin turns the (15, 25) of that label into (15, 125).
    return {p.x + root->frame_.origin.x, p.y + root->frame_.origin.y};
}

CGPoint View::convertPoint(CGPoint point, const View* to) const noexcept {
    const View* root = nullptr;
    const CGPoint mine = originInRoot(root);
    if (!to) return {point.x + mine.x, point.y + mine.y};
    const View* toRoot = nullptr;
    const CGPoint theirs = to->originInRoot(toRoot);
    // Within one tree the root's own origin would cancel out, so it is left out. From a view at
    // (10, 20) to one at (30, 5), the point (1, 1) becomes (-19, 16).
    if (root == toRoot) return {point.x + mine.x - theirs.x, point.y + mine.y - theirs.y};
    const CGPoint from = originOnScreen(), into = to->originOnScreen();
    return {point.x + from.x - into.x, point.y + from.y - into.y};
}

CGPoint View::convertPointFrom(CGPoint point, const View* from) const noexcept {
    // Converting from a view is that view's conversion to this one, so the cases of one tree and
    // of two trees are handled in convertPoint alone.
    if (from) return from->convertPoint(point, this);
    // From the window's (or root view's) coordinates into this view's.
    const View* root = nullptr;
    const CGPoint mine = originInRoot(root);
    return {point.x - mine.x, point.y - mine.y};
}

CGRect View::convertRect(CGRect rect, const View* to) const noexcept { return {convertPoint(rect.origin, to), rect.size}; }

CGRect View::convertRectFrom(CGRect rect, const View* from) const noexcept {
    return {convertPointFrom(rect.origin, from), rect.size};
}

CGRect View::rectOnScreen(CGRect rect) const noexcept {
    const CGPoint o = originOnScreen();
    return {{rect.origin.x + o.x, rect.origin.y + o.y}, rect.size};
}

Id View::window() const {
    View* root = const_cast<View*>(this)->rootView();
    // Only the root is tested, so a window that stands inside another view is not found; a root
    // window asked for its window answers itself.
    return objc::isKindOf(root, "UIWindow") ? Id(root) : Id();
}

namespace {
using objc::Object;
using objc::Sel;
using objc::self;

// Makes a new anchor at each request, so reading topAnchor twice gives two objects for the same
// view and edge.
Id anchor(Object* o, LayoutAttribute a) { return objc::make<LayoutAnchor>(Ref<View>(self<View>(o)), a); }
} // namespace

void View::registerClass() {
    objc::define<View>("UIView", "UIResponder")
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
                    // An argument that is none or not a view arrives as null, which the conversion
                    // takes to mean the root's coordinates.
                    return self<View>(o)->convertRectFrom(r, objc::cast<View>(from).get());
                })
        .method("convertPoint:toView:",
                +[](Object* o, Sel, CGPoint p, Id to) { return self<View>(o)->convertPoint(p, objc::cast<View>(to).get()); })
        .method("convertPoint:fromView:",
                +[](Object* o, Sel, CGPoint p, Id from) {
                    return self<View>(o)->convertPointFrom(p, objc::cast<View>(from).get());
                })
        // Every view is drawn with the device's traits (no overrides here).
        .method("traitCollection", +[](Object*, Sel) -> Id { return TraitCollection::current(); })
        .method("initWithFrame:", +[](Object* o, Sel, CGRect f) -> Id {
            self<View>(o)->setFrame(f);
            return Id(o);
        })
        .property<&View::isUserInteractionEnabled, &View::setUserInteractionEnabled>(
            "userInteractionEnabled", "isUserInteractionEnabled")
        .property<&View::translatesAutoresizingMaskIntoConstraints, &View::setTranslatesAutoresizingMaskIntoConstraints>(
            "translatesAutoresizingMaskIntoConstraints")
        .method("topAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Top); })
        .method("bottomAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Bottom); })
        .method("leadingAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Leading); })
        .method("trailingAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Trailing); })
        .method("constraints", +[](Object* o, Sel) -> Id { return ns::array(self<View>(o)->heldConstraints()); })
        .classMethod("animateWithDuration:animations:",
                     +[](Object*, Sel, double duration, Completion animations) { Animation::animate(duration, animations); })
        .classMethod("animateWithDuration:animations:completion:",
                     +[](Object*, Sel, double duration, Completion animations, Completion completion) {
                         Animation::animate(duration, animations, std::move(completion));
                     });
}

} // namespace ui
