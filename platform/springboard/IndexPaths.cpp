/*
 * Makes and reads index paths through whichever NSIndexPath class is registered, which must happen
 * before make().
 */
#include "IndexPaths.h"

namespace springboard {

Id IndexPaths::make(int64_t row, int64_t section) {
    return objc::send<Id>(objc::getClass("NSIndexPath"), "indexPathForRow:inSection:", row, section);
}

bool IndexPaths::read(const Id& o, int64_t& row, int64_t& section) {
    // On false, row and section keep the caller's values.
    if (!objc::isKindOf(o, "NSIndexPath")) return false;
    row = objc::send<int64_t>(o, "row");
    section = objc::send<int64_t>(o, "section");
    return true;
}

} // namespace springboard
