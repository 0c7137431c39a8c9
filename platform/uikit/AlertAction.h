#pragma once
// UIAlertAction: one button of an alert: a title (may be none), a style and an optional handler.
// Registered as "UIAlertAction" with +actionWithTitle:style:handler: (handler: ui::ActionHandler,
// empty for none), title, style, isEnabled, setEnabled:. A style the platform does not know
// becomes the default style.
#include "Constants.h"

namespace ui {

using objc::Ref;

class AlertAction : public objc::Object {
public:
    static Ref<AlertAction> make(Id title, int64_t style, ActionHandler handler);

    Id title() const { return title_; }
    int64_t style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Kept for as long as the action lives, with whatever it captured.
    const ActionHandler& handler() const { return handler_; }

private:
    friend class AlertController;
    // The controller this action was first added to, by identity only (never followed), so that
    // a controller tells its own actions without a look-up; AlertController keeps it.
    const void* firstController_ = nullptr;
    Id title_;
    int64_t style_ = UIAlertActionStyleDefault;
    bool enabled_ = true;
    ActionHandler handler_;
};

} // namespace ui
