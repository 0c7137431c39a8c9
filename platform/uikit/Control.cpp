#include "Control.h"

namespace ui {

void Control::registerClass() {
    objc::define<Control>("UIControl", "UIView").property<&Control::isEnabled, &Control::setEnabled>("enabled", "isEnabled");
}

void Switch::registerClass() {
    objc::define<Switch>("UISwitch", "UIControl")
        .property<&Switch::isOn, &Switch::setOn>("on", "isOn")
        .method("setOn:animated:", +[](objc::Object* o, objc::Sel, bool on, bool) { objc::self<Switch>(o)->setOn(on); })
        .property<&Switch::onTintColor, &Switch::setOnTintColor>("onTintColor");
}

} // namespace ui
