/*
 * Supplies an NSIndexPath class when the runtime has none, and makes and reads index paths by
 * message, so another layer's objects work too. Some layer must have registered the class before
 * make() looks it up by name.
 */
#include "IndexPath.h"

namespace springboard {

void IndexPath::registerClassIfAbsent() {
    if (objc::getClass("NSIndexPath")) return;
    objc::define<IndexPath>("NSIndexPath", "NSObject")
        .classMethod("indexPathForRow:inSection:",
                     +[](objc::Object*, objc::Sel, int64_t row, int64_t section) -> Id {
                         return objc::make<IndexPath>(row, section);
                     })
        .method<&IndexPath::row>("row")
        .method<&IndexPath::section>("section");
}

Id IndexPath::make(int64_t row, int64_t section) {
    return objc::send<Id>(objc::getClass("NSIndexPath"), "indexPathForRow:inSection:", row, section);
}

bool IndexPath::read(const Id& o, int64_t& row, int64_t& section) {
    if (!objc::isKindOf(o, "NSIndexPath")) return false;
    row = objc::send<int64_t>(o, "row");
    section = objc::send<int64_t>(o, "section");
    return true;
}

std::string IndexPath::description() const {
    // Section is printed first, the reverse of the constructor's order: row 3, section 1 gives
    // "path = 1 - 3".
    return "<NSIndexPath> {length = 2, path = " + std::to_string(section_) + " - " + std::to_string(row_) + "}";
}

bool IndexPath::isEqual(const Object* other) const {
    // Null or an object of another C++ class fails this cast and compares unequal.
    auto* o = dynamic_cast<const IndexPath*>(other);
    return o && o->row_ == row_ && o->section_ == section_;
}

} // namespace springboard
