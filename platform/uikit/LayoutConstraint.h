#pragma once
// Auto Layout as far as the panes use it, recorded and never solved: a view's edge anchors
// (topAnchor, leadingAnchor, trailingAnchor, bottomAnchor), constraints that make one anchor
// equal another plus a constant, and activation, which hands each constraint to the nearest
// common ancestor of its two views to keep (a view holds its constraints strongly; a constraint
// holds the view that keeps it weakly and the other one strongly, so nothing forms a cycle).
// Frames stay what was set; tests and drivers read the recorded constraints.
//
// Registered as "NSLayoutAnchor" with constraintEqualToAnchor:, constraintEqualToAnchor:constant:;
// "NSLayoutConstraint" with +activateConstraints:, +deactivateConstraints:, firstItem,
// secondItem, firstAttribute, secondAttribute, constant, setConstant:, isActive, setActive:.
#include "View.h"

#include <string>

namespace ui {

enum class LayoutAttribute : int64_t { Top = 3, Bottom = 4, Leading = 5, Trailing = 6 };

class LayoutAnchor : public objc::Object {
public:
    static void registerClass();
    LayoutAnchor() = default;
    LayoutAnchor(Ref<View> view, LayoutAttribute attribute) : view_(std::move(view)), attribute_(attribute) {}

    View* view() const noexcept { return view_.get(); }
    LayoutAttribute attribute() const noexcept { return attribute_; }
    // None when the other is not an anchor, or is one on the other axis (the platform refuses
    // to relate a vertical edge to a horizontal one).
    Id constraintEqualTo(Id other, double constant) const;

private:
    Ref<View> view_;
    LayoutAttribute attribute_ = LayoutAttribute::Top;
};

class LayoutConstraint : public objc::Object {
public:
    static void registerClass();
    LayoutConstraint() = default;
    LayoutConstraint(Ref<View> first, LayoutAttribute a1, Ref<View> second, LayoutAttribute a2, double constant);
    ~LayoutConstraint() override;

    View* firstView() const noexcept { return first_ ? first_.get() : firstWeak_; }
    View* secondView() const noexcept { return second_ ? second_.get() : secondWeak_; }
    LayoutAttribute firstAttribute() const noexcept { return a1_; }
    LayoutAttribute secondAttribute() const noexcept { return a2_; }
    double constant() const noexcept { return constant_; }
    void setConstant(double c) { constant_ = c; }
    bool isActive() const noexcept { return holder_ != nullptr; }
    // Activating needs the two views in one tree; otherwise nothing happens (the platform
    // raises), and false comes back.
    bool setActive(bool active);
    // The view that keeps the constraint while it is active.
    View* holder() const noexcept { return holder_; }

    static std::string attributeName(LayoutAttribute a);
    std::string description() const override;

private:
    void detachFromHolder();

    // While inactive both views are held strongly; while active the holder's own view is held
    // weakly (the holder keeps the constraint), the other one strongly.
    Ref<View> first_, second_;
    View* firstWeak_ = nullptr;
    View* secondWeak_ = nullptr;
    LayoutAttribute a1_ = LayoutAttribute::Top, a2_ = LayoutAttribute::Top;
    double constant_ = 0;
    View* holder_ = nullptr; // weak; the holder keeps this constraint in heldConstraints()
};

} // namespace ui
