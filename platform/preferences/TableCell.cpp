#include "TableCell.h"

#include "Specifier.h"

#include "foundation/String.h"

namespace ps {

void TableCell::showValue(const Id& value) {
    value_ = value;
    if (type_ == PSLinkListCell) {
        // The title of the value chosen (its short title first); nothing for a value not offered.
        auto s = objc::cast<Specifier>(specifier_);
        detailText()->setText(s ? s->titleForValue(value, true) : Id());
        return;
    }
    // Title-value rows show their value beside the label; other plain rows show nothing.
    if (!value) {
        detailText()->setText(nullptr);
        return;
    }
    detailText()->setText(objc::cast<ns::String>(value) ? value : ns::str(value->description()));
}

void TableCell::registerClass() {
    objc::define<TableCell>("PSTableCell", "UITableViewCell")
        .property<&TableCell::specifier, &TableCell::setSpecifier>("specifier")
        .method<&TableCell::type>("type")
        .method("refreshCellContentsWithSpecifier:", +[](objc::Object* o, objc::Sel, Id s) {
            auto sp = objc::cast<Specifier>(s);
            if (sp) objc::self<TableCell>(o)->text()->setText(sp->name());
        });
}

} // namespace ps
