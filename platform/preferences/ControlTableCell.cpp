/*
 * A row holds one control as a subview; the switch row installs its switch at construction and
 * converts between preference values and the switch's state.
 */
#include "ControlTableCell.h"

#include "foundation/Number.h"
#include "foundation/String.h"

namespace ps {

void ControlTableCell::setControl(Id control) {
    if (auto old = objc::cast<ui::View>(control_)) old->removeFromSuperview();
    // Anything that is not a view is stored as none, so the row ends up without a control.
    control_ = objc::cast<ui::View>(control) ? control : Id();
    if (control_) addSubview(control_);
}

SwitchTableCell::SwitchTableCell() { setControl(objc::make<ui::Switch>()); }

void SwitchTableCell::showValue(const Id& value) {
    bool on = false;
    if (auto n = objc::cast<ns::Number>(value)) on = n->boolValue();
    else if (auto s = objc::cast<ns::String>(value)) on = s->boolValue();
    if (auto* sw = switchControl()) sw->setOn(on);
}

Id SwitchTableCell::currentValue() const {
    // setControl: can replace the switch with another view, so the pointer may be null.
    auto* sw = switchControl();
    return sw ? Id(ns::boolean(sw->isOn())) : Id();
}

void ControlTableCell::registerClass() {
    objc::define<ControlTableCell>("PSControlTableCell", "PSTableCell")
        .property<&ControlTableCell::control, &ControlTableCell::setControl>("control");
}

void SwitchTableCell::registerClass() { objc::define<SwitchTableCell>("PSSwitchTableCell", "PSControlTableCell"); }

} // namespace ps
