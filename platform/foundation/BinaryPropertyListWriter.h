#pragma once
// The binary property-list form ("bplist00") of a whole tree, libplist's or Foundation's, written
// with BinaryPropertyListEncoder in time and memory linear in the value: libplist 2.2's own
// plist_to_bin grows as the square of the objects.
//
// Every type is written: booleans, integers (signed 64-bit, and unsigned above the signed range
// in the 16-byte form the platform uses for them), reals, dates (seconds since 2001-01-01 as a
// double), data, strings and keys (ASCII as bytes, anything else as UTF-16 big endian; malformed
// UTF-8 becomes U+FFFD), UIDs, arrays and dictionaries. Equal scalars are written once and
// referred to from every place that holds them, as the platform's writer does; collections are
// never shared. What the encoder refuses (anything its reader would refuse) is not written.
// Internal to Foundation, like libplist's header. Thread-safe.
#include "objc/objc.h"

#include <plist/plist.h>

#include <string>

namespace ns {

using objc::Id;

class BinaryPropertyListWriter {
public:
    // A libplist tree. Empty, with *error saying why when given, when nothing can be written: no
    // node, a node of no type, or a tree the encoder refuses. A node of no type inside a
    // collection is left out.
    static std::string write(plist_t root, std::string* error = nullptr);
    // Foundation's objects, with the same result as their libplist nodes
    // (PropertyListConverter::toNode) would give: empty for none, an object of another class, or
    // a value the encoder refuses (a collection that holds itself nests too deeply); objects of
    // other classes inside a collection are left out.
    static std::string write(const Id& root, std::string* error = nullptr);
};

} // namespace ns
