#pragma once
// UIControl and UISwitch. A control that is not enabled ignores the user: drivers check
// isEnabled before they change it. Registered as "UIControl" (a "UIView") with isEnabled,
// setEnabled:, and "UISwitch" with isOn, setOn:, setOn:animated:, onTintColor, setOnTintColor:.
#include "View.h"

namespace ui {

class Control : public View {
public:
    static void registerClass();
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    bool enabled_ = true;
};

class Switch : public Control {
public:
    static void registerClass();
    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }
    Id onTintColor() const { return onTint_; }
    void setOnTintColor(Id color) { onTint_ = std::move(color); }

private:
    bool on_ = false;
    Id onTint_;
};

} // namespace ui
