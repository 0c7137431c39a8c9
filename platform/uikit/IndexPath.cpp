/*
 * Registers NSIndexPath and reads row and section from index paths, whether they are this C++
 * class or another object of that Objective-C class.
 */
#include "IndexPath.h"

#include <string>

namespace ui {

void IndexPath::registerClass() {
    objc::define<IndexPath>("NSIndexPath", "NSObject")
        .classMethod<&IndexPath::make>("indexPathForRow:inSection:")
        .method<&IndexPath::row>("row")
        .method<&IndexPath::section>("section");
}

bool IndexPath::read(const Id& o, int64_t& row, int64_t& section) {
    if (auto p = objc::cast<IndexPath>(o)) {
        row = p->row();
        section = p->section();
        return true;
    }
    // Another implementation's index path fails the cast above and is asked by message instead. On
    // false, row and section keep the caller's values.
    if (!objc::isKindOf(o, "NSIndexPath")) return false;
    row = objc::send<int64_t>(o, "row");
    section = objc::send<int64_t>(o, "section");
    return true;
}

std::string IndexPath::description() const {
    return "<NSIndexPath> {length = 2, path = " + std::to_string(section_) + " - " + std::to_string(row_) + "}";
}

bool IndexPath::isEqual(const Object* other) const {
    auto* o = dynamic_cast<const IndexPath*>(other);
    return o && o->row_ == row_ && o->section_ == section_;
}

} // namespace ui
