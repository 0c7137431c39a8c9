#include "TableCell.h"

#include "foundation/String.h"

namespace ps {

void TableCell::showValue(const Id& value) {
    // Title-value rows show their value beside the label; other plain rows show nothing.
    if (!value) {
        detailText()->setText(nullptr);
        return;
    }
    detailText()->setText(objc::cast<ns::String>(value) ? value : ns::str(value->description()));
}

} // namespace ps
