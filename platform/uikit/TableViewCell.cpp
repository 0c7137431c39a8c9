/*
 * Creates both labels with the cell and adds them as subviews.
 */
#include "TableViewCell.h"

namespace ui {

TableViewCell::TableViewCell() : textLabel_(objc::make<Label>()), detailTextLabel_(objc::make<Label>()) {
    addSubview(textLabel_);
    addSubview(detailTextLabel_);
}

} // namespace ui
