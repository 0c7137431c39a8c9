#pragma once
// NSIndexPath with UIKit's two components: section and row, both signed 64-bit. Registered as
// "NSIndexPath" with +indexPathForRow:inSection:, row, section (the home screen's layer uses the
// same class when UIKit is loaded).
#include "objc/objc.h"

namespace ui {

using objc::Id;
using objc::Ref;

class IndexPath : public objc::Object {
public:
    static void registerClass();
    IndexPath() = default;
    IndexPath(int64_t row, int64_t section) : row_(row), section_(section) {}

    static Ref<IndexPath> make(int64_t row, int64_t section) { return objc::make<IndexPath>(row, section); }
    // Row and section of any NSIndexPath (read through its messages); false when o is not one.
    static bool read(const Id& o, int64_t& row, int64_t& section);

    int64_t row() const { return row_; }
    int64_t section() const { return section_; }
    std::string description() const override;
    bool isEqual(const Object* other) const override;
    size_t hash() const override { return static_cast<size_t>(section_ * 1000003 + row_); }
    bool operator<(const IndexPath& o) const { return section_ != o.section_ ? section_ < o.section_ : row_ < o.row_; }

private:
    int64_t row_ = 0;
    int64_t section_ = 0;
};

} // namespace ui
