#pragma once
// UIAlertAction: one button of an alert: a title (may be none), a style and an optional handler.
// Registered as "UIAlertAction" with +actionWithTitle:style:handler: (handler: ui::ActionHandler,
// empty for none), title, style, isEnabled, setEnabled:. A style the platform does not know
// becomes the default style.
//
// A sheet may hold one action per folder of the home screen: an action is small (the handler is
// a shared block, not a copy of it) and lies in a slab pool (ns::SlabPool), beside the actions made before it.
#include "Constants.h"

#include <cstddef>

namespace ui {

using objc::Ref;

class AlertAction : public objc::Object {
public:
    static void registerClass();
    static Ref<AlertAction> make(Id title, int64_t style, ActionHandler handler);

    Id title() const { return title_; }
    // The title without a reference of its own: valid while the action lives.
    objc::Object* titleObject() const noexcept { return title_.get(); }
    int64_t style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Kept for as long as the action lives, with whatever it captured.
    const ActionHandler& handler() const { return handler_; }

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

private:
    int8_t style_ = static_cast<int8_t>(UIAlertActionStyleDefault);
    bool enabled_ = true;
    Id title_;
    ActionHandler handler_;
};

} // namespace ui
