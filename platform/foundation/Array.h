#pragma once
// NSArray and NSMutableArray: ordered lists of objects (never holding none).
#include "objc/objc.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ns {

// The platform's "no such index": the largest signed 64-bit value.
inline constexpr int64_t NSNotFound = INT64_MAX;

using objc::Id;
using objc::Ref;

class Array : public objc::Object {
public:
    Array() = default;
    explicit Array(std::vector<Id> items) : items_(std::move(items)) {}

    const std::vector<Id>& items() const noexcept { return items_; }
    size_t count() const noexcept { return items_.size(); }
    // None when the index is past the end (the platform would raise; callers check count first).
    Id objectAt(size_t i) const { return i < items_.size() ? items_[i] : Id(); }
    bool containsObject(const Id& o) const;
    std::string description() const override;
    bool isEqual(const Object* other) const override;

protected:
    std::vector<Id> items_;
};

class MutableArray : public Array {
public:
    using Array::Array;
    void add(Id o);
    void insert(Id o, size_t index); // clamps to the end
    void removeAt(size_t index);
    void remove(const Id& o);        // every element equal to o
    void clear() { items_.clear(); }
    std::vector<Id>& mutableItems() noexcept { return items_; }
};

Ref<Array> array(std::vector<Id> items = {});
Ref<MutableArray> mutableArray(std::vector<Id> items = {});

} // namespace ns
