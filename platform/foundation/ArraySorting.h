#pragma once
// NSArray's -sortedArrayUsingSelector:: a new array of the same elements, ascending by the
// comparison the selector names (sent to one element with the other as argument; it answers
// an NSComparisonResult), and NSMutableArray's -sortUsingSelector:, the same order in place.
// The sort is stable: elements that compare the same keep their order. An element that does not
// answer the selector raises, as on the platform, and leaves a sorted-in-place array as it was.
//
// Sorting by NSString's localizedCaseInsensitiveCompare: makes one collation key per element
// and compares the keys, the same order in n log n byte compares instead of n log n collations.
// That road is taken only while every element is a string whose class runs Foundation's own
// comparison; a replaced or overridden comparison is always sent.
#include "objc/objc.h"

#include "Array.h"

namespace ns {

class ArraySorting {
public:
    static Ref<Array> sortedUsingSelector(const Array& array, objc::Sel comparator);
    static void sortUsingSelector(MutableArray& array, objc::Sel comparator);

    // Registers the methods on NSArray and NSMutableArray; called once by the Foundation registration.
    static void registerMethods();
};

} // namespace ns
