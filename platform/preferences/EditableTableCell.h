#pragma once
// PSEditableTableCell: a settings row with a one-line text field (a "UITextField", made with
// the cell and kept for its life). Registered as "PSEditableTableCell" (a "PSTableCell") with
// textField.
#include "TableCell.h"

#include "uikit/TextField.h"

namespace ps {

class EditableTableCell : public TableCell {
public:
    static void registerClass();
    EditableTableCell();
    Id textField() const { return Id(field_); }
    ui::TextField* field() const noexcept { return field_.get(); }
    // A string as it is, a number as its text, anything else as empty text.
    void showValue(const Id& value) override;
    Id currentValue() const override;

private:
    Ref<ui::TextField> field_;
};

} // namespace ps
