#pragma once
// The binary property-list form ("bplist00") written from libplist's nodes, in time and memory
// linear in the tree: libplist 2.2's own plist_to_bin grows as the square of the objects.
//
// Every node type is written: booleans, integers (signed 64-bit, and unsigned above the signed
// range as the 16-byte form the platform writes for them), reals, dates (seconds since
// 2001-01-01 as a double), data, strings and keys (ASCII as bytes, anything else as UTF-16 big
// endian; malformed UTF-8 becomes U+FFFD), UIDs (in 1, 2, 4 or 8 bytes; the platform's own are 32-bit,
// and libplist 2.2 reads no wider ones), arrays and dictionaries. Equal scalars are
// written once and referred to from every place that holds them, as the platform's writer does;
// collections are never shared. Internal to Foundation, like libplist's header. Thread-safe.
#include <plist/plist.h>

#include <string>

namespace ns {

class BinaryPropertyListWriter {
public:
    // Empty when nothing can be written: no node, a node of no type, or nesting beyond
    // PropertyList::maxDepth. A node of no type inside a collection is left out.
    static std::string write(plist_t root);
};

} // namespace ns
