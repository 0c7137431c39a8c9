#pragma once
// UITableViewCell: one row of a table, with a text label and a detail text label (made with the
// cell). Registered as "UITableViewCell" (a "UIView") with textLabel, detailTextLabel,
// isUserInteractionEnabled, setUserInteractionEnabled: (the last two are every view's).
#include "Label.h"

namespace ui {

class TableViewCell : public View {
public:
    TableViewCell();

    Id textLabel() const { return Id(textLabel_); }
    Id detailTextLabel() const { return Id(detailTextLabel_); }
    Label* text() const noexcept { return textLabel_.get(); }
    Label* detailText() const noexcept { return detailTextLabel_.get(); }

private:
    Ref<Label> textLabel_;
    Ref<Label> detailTextLabel_;
};

} // namespace ui
