/*
 * Builds each cell with its two labels already added as subviews, so callers can fill them in
 * straight away, and registers the cell's selectors under UIView.
 */
#include "TableViewCell.h"

namespace ui {

TableViewCell::TableViewCell() : textLabel_(objc::make<Label>()), detailTextLabel_(objc::make<Label>()) {
    addSubview(textLabel_);
    addSubview(detailTextLabel_);
}

void TableViewCell::registerClass() {
    objc::define<TableViewCell>("UITableViewCell", "UIView")
        .method<&TableViewCell::textLabel>("textLabel")
        .method<&TableViewCell::detailTextLabel>("detailTextLabel")
        .property<&TableViewCell::accessoryType, &TableViewCell::setAccessoryType>("accessoryType");
}

} // namespace ui
