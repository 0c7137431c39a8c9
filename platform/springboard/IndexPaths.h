#pragma once
// The home screen's use of NSIndexPath (UIKit's class: section = a page from 0, row = a position
// on it, both signed 64-bit, so an out-of-range page such as -1 reaches the receiver unchanged).
// Index paths are made and read through their messages, whichever layer registered the class.
#include "objc/objc.h"

namespace springboard {

using objc::Id;

class IndexPaths {
public:
    static Id make(int64_t row, int64_t section);
    // False when o is not an NSIndexPath.
    static bool read(const Id& o, int64_t& row, int64_t& section);
};

} // namespace springboard
