#pragma once
// NSArray and NSMutableArray: ordered lists of objects, never holding none. As on the platform,
// an index past the end raises NSRangeException and none as an element raises
// NSInvalidArgumentException (objc::Exception), whether asked in C++ or by a message.
#include "objc/objc.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace ns {

// The platform's "no such index": the largest signed 64-bit value.
inline constexpr int64_t NSNotFound = INT64_MAX;

using objc::Id;
using objc::Ref;

class Array : public objc::Object {
public:
    static void registerClass();
    Array() = default;
    // Raises when an item is none.
    explicit Array(std::vector<Id> items);
    // Lets go of the items in order, first to last.
    ~Array() override;

    const std::vector<Id>& items() const noexcept { return items_; }
    size_t count() const noexcept { return items_.size(); }
    // objectAtIndex:; raises past the end.
    Id objectAt(size_t i) const;
    // None when empty.
    Id firstObject() const { return items_.empty() ? Id() : items_.front(); }
    Id lastObject() const { return items_.empty() ? Id() : items_.back(); }
    bool containsObject(const Id& o) const;
    std::string description() const override;
    bool isEqual(const Object* other) const override;
    // Equal arrays hash alike, as the platform's do: by their count.
    size_t hash() const override { return items_.size(); }

    // Raises NSRangeException with the platform's reason,
    // "*** -[<className> <selector>]: index 5 beyond bounds [0 .. 2]" ("… for empty array").
    [[noreturn]] static void raiseIndexBeyondBounds(std::string_view className, std::string_view selector,
                                                    uint64_t index, size_t count);
    // A copy of the items, each retained: what copy and mutableCopy hold.
    static std::vector<Id> retainedCopy(const std::vector<Id>& items);

protected:
    std::string className() const;
    std::vector<Id> items_;
};

class MutableArray : public Array {
public:
    static void registerClass();
    using Array::Array;
    // addObject:, insertObject:atIndex: (0 to count) and removeObjectAtIndex: raise as the
    // platform's do: none is never taken, an index past the end is out of range.
    void add(Id o);
    void insert(Id o, size_t index);
    void removeAt(size_t index);
    void remove(const Id& o);        // every element equal to o
    void clear() { items_.clear(); }
    std::vector<Id>& mutableItems() noexcept { return items_; }
};

Ref<Array> array(std::vector<Id> items = {});
Ref<MutableArray> mutableArray(std::vector<Id> items = {});

} // namespace ns
