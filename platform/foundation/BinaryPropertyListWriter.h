#pragma once
// The binary property-list form ("bplist00"), written in time and memory linear in the value:
// libplist 2.2's own plist_to_bin grows as the square of the objects.
//
// Every type is written: booleans, integers (signed 64-bit, and unsigned above the signed range
// in the 16-byte form the platform uses for them), reals, dates (seconds since 2001-01-01 as a
// double), data, strings and keys (ASCII as bytes, anything else as UTF-16 big endian; malformed
// UTF-8 becomes U+FFFD), UIDs (in 1, 2, 4 or 8 bytes; the platform's own are 32-bit, and
// libplist 2.2 reads no wider ones), arrays and dictionaries. Equal scalars are written once and
// referred to from every place that holds them, as the platform's writer does; collections are
// never shared. Internal to Foundation, like libplist's header. Thread-safe.
#include "objc/objc.h"

#include <plist/plist.h>

#include <string>

namespace ns {

using objc::Id;

class BinaryPropertyListWriter {
public:
    // A libplist tree. Empty when nothing can be written: no node, a node of no type, or nesting
    // beyond PropertyList::maxDepth. A node of no type inside a collection is left out.
    static std::string write(plist_t root);
    // Foundation's objects, as PropertyListConverter::toNode makes them nodes (strings, numbers,
    // arrays and dictionaries directly, without the detour; any other class through it), with
    // the same result: empty for none, an object no node is made for, or nesting beyond
    // PropertyList::maxDepth (a collection that holds itself); other objects inside a collection
    // are left out.
    static std::string write(const Id& root);
};

} // namespace ns
