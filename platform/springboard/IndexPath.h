#pragma once
// NSIndexPath with the two components the home screen uses: section (a page, from 0) and row
// (a position on it). Both are signed 64-bit, so an out-of-range page such as -1 is representable
// and reaches the receiver unchanged. Registered only when no other layer has an NSIndexPath.
#include "objc/objc.h"

namespace springboard {

using objc::Id;
using objc::Ref;

class IndexPath : public objc::Object {
public:
    IndexPath() = default;
    IndexPath(int64_t row, int64_t section) : row_(row), section_(section) {}

    static void registerClassIfAbsent();
    // An NSIndexPath object made through the registered class (whichever layer registered it).
    static Id make(int64_t row, int64_t section);
    // Reads row and section of any NSIndexPath through its messages; false when o is not one.
    static bool read(const Id& o, int64_t& row, int64_t& section);

    int64_t row() const { return row_; }
    int64_t section() const { return section_; }
    std::string description() const override;
    bool isEqual(const Object* other) const override;
    size_t hash() const override { return static_cast<size_t>(section_ * 1000003 + row_); }

private:
    int64_t row_ = 0;
    int64_t section_ = 0;
};

} // namespace springboard
