#pragma once
// UIBarButtonItem: a titled button of a navigation bar. Tapping it sends its action, with the
// item as the sender, to its target; the target is held weakly, as on the platform, so the
// controller that owns a button never keeps itself alive through it. Registered as
// "UIBarButtonItem" with initWithTitle:style:target:action:, title, setTitle:, style, target,
// setTarget:, action.
#include "objc/objc.h"

namespace ui {

using objc::Id;
using objc::Ref;

inline constexpr int64_t UIBarButtonItemStylePlain = 0;
inline constexpr int64_t UIBarButtonItemStyleDone = 2;

class BarButtonItem : public objc::Object {
public:
    static void registerClass();
    void initWith(Id title, int64_t style, objc::Object* target, objc::Sel action);

    Id title() const { return title_; }
    void setTitle(Id title) { title_ = std::move(title); }
    int64_t style() const { return style_; }
    Id target() const { return Id(target_); }
    // Weak: the item never keeps its target alive.
    void setTarget(Id target) noexcept { target_ = target.get(); }
    objc::Sel action() const { return action_; }

    // What a tap does. The target must still live (a target that ends before its item sets the
    // item's target to none first); an action the target does not answer is ignored.
    void tap();
    std::string description() const override;

private:
    Id title_;
    int64_t style_ = UIBarButtonItemStylePlain;
    objc::Object* target_ = nullptr; // weak
    objc::Sel action_ = nullptr;
};

} // namespace ui
