/*
 * Shows a preference value as editable text and hands the field's current text back as the row's
 * value.
 */
#include "EditableTableCell.h"

#include "foundation/Number.h"
#include "foundation/String.h"

namespace ps {

EditableTableCell::EditableTableCell() : field_(objc::make<ui::TextField>()) { addSubview(field_); }

void EditableTableCell::showValue(const Id& value) {
    // The last branch clears the field, so a kept cell does not go on showing its earlier value.
    if (objc::cast<ns::String>(value)) field_->setText(value);
    else if (auto n = objc::cast<ns::Number>(value)) field_->setText(ns::str(n->stringValue()));
    else field_->setText(ns::str(""));
}

Id EditableTableCell::currentValue() const { return field_->text(); }

void EditableTableCell::registerClass() {
    objc::define<EditableTableCell>("PSEditableTableCell", "PSTableCell").method<&EditableTableCell::textField>("textField");
}

} // namespace ps
