#pragma once
// UITableViewCell: one row of a table, with a text label and a detail text label (made with the
// cell), and the accessory drawn at its trailing edge (UITableViewCellAccessory…, e.g. the
// check mark of a chosen row). Registered as "UITableViewCell" (a "UIView") with textLabel,
// detailTextLabel, accessoryType, setAccessoryType:, isUserInteractionEnabled, setUserInteractionEnabled: (the last two are every view's).
#include "Label.h"

namespace ui {

class TableViewCell : public View {
public:
    static void registerClass();
    TableViewCell();

    Id textLabel() const { return Id(textLabel_); }
    Id detailTextLabel() const { return Id(detailTextLabel_); }
    Label* text() const noexcept { return textLabel_.get(); }
    Label* detailText() const noexcept { return detailTextLabel_.get(); }
    int64_t accessoryType() const { return accessoryType_; }
    void setAccessoryType(int64_t type) { accessoryType_ = type; }

private:
    Ref<Label> textLabel_;
    Ref<Label> detailTextLabel_;
    int64_t accessoryType_ = 0; // UITableViewCellAccessoryNone
};

} // namespace ui
