#pragma once
// What the property-list writer checks before it writes: that its readers will take the result
// back. A file is only useful if PropertyList::parse accepts it, so a value that would nest
// deeper, hold more objects or grow larger than the reader's limits (PropertyList::maxDepth,
// maxObjects, maxFileSize), or hold text the file cannot carry, is refused with a reason instead
// of being written and lost on the next read. The XML form is checked with checkValue before it
// is made; BinaryPropertyListEncoder makes the same checks as it encodes. Thread-safe.
#include "objc/objc.h"

#include <string>

namespace ns {

class PropertyListWriteCheck {
public:
    // Empty when the value can be written and read back whole; otherwise why not: none, or a
    // root the writer does not produce; nesting beyond maxDepth (a collection that holds itself
    // does); more than maxObjects objects, counting every dictionary key and every reference to
    // a shared object, as the reader counts them; a NUL character in a string or key; two keys
    // of one dictionary that become the same text once malformed UTF-8 is replaced.
    static std::string checkValue(const objc::Id& value);
    // Empty when the bytes the writer produced pass the reader's checks; otherwise why not
    // (larger than maxFileSize, or anything else PropertyListGuard refuses).
    static std::string checkBytes(const std::string& bytes);
};

} // namespace ns
