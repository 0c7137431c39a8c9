#pragma once
// PSControlTableCell: a settings row with a control ("control" answers it), and its switch
// subclass PSSwitchTableCell, whose control is a UISwitch. Registered as "PSControlTableCell"
// (a "PSTableCell") with control, setControl:; "PSSwitchTableCell" (a "PSControlTableCell").
#include "TableCell.h"

#include "uikit/Control.h"

namespace ps {

class ControlTableCell : public TableCell {
public:
    static void registerClass();
    Id control() const { return control_; }
    void setControl(Id control);

protected:
    Id control_;
};

class SwitchTableCell : public ControlTableCell {
public:
    static void registerClass();
    SwitchTableCell();
    ui::Switch* switchControl() const { return objc::cast<ui::Switch>(control_).get(); }
    // A number or a string reads through its boolValue; anything else is off.
    void showValue(const Id& value) override;
    Id currentValue() const override;
};

} // namespace ps
