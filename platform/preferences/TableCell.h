#pragma once
// PSTableCell: a settings row's cell, a "UITableViewCell" that knows its specifier and kind.
// Subclasses: PSControlTableCell (a row with a control) with PSSwitchTableCell (a switch), and
// PSEditableTableCell (a text field). Registered as "PSTableCell" with specifier, setSpecifier:,
// type, refreshCellContentsWithSpecifier:.
#include "uikit/TableViewCell.h"

namespace ps {

using objc::Id;
using objc::Ref;

class TableCell : public ui::TableViewCell {
public:
    static void registerClass();
    Id specifier() const { return specifier_; }
    void setSpecifier(Id specifier) { specifier_ = std::move(specifier); }
    int64_t type() const { return type_; }
    void setType(int64_t type) { type_ = type; }

    // Shows a row value the way this kind of cell shows it (none clears it): a selection list's
    // row shows the chosen value's title, a title-value row the value itself.
    virtual void showValue(const Id& value);
    // The value the row shows, as the user set it (none for cells without one).
    virtual Id currentValue() const { return value_; }

private:
    Id value_;
    Id specifier_; // the pane's specifier list owns it too; a specifier never holds its cell
    int64_t type_ = 0;
};

} // namespace ps
