#pragma once
// Conversion between libplist's nodes and Foundation's objects, both ways: dictionaries, arrays,
// strings, numbers (booleans, signed and unsigned integers, reals), data, dates (seconds since
// 2001 as a double, any year) and archive UIDs; libplist's nulls are not read. Text is repaired to valid UTF-8 in both directions, since libplist reads XML
// text without checking it and writes binary text it cannot read back. Internal to Foundation:
// libplist's header is not visible to the layers above. Thread-safe.
#include "objc/objc.h"

#include <plist/plist.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace ns {

using objc::Id;

class PropertyListConverter {
public:
    struct NodeDeleter {
        void operator()(plist_t node) const { plist_free(node); }
    };
    using Node = std::unique_ptr<std::remove_pointer_t<plist_t>, NodeDeleter>;

    // None for a node that is not read. The node's nesting must already be bounded (the guard
    // checks it): the conversion recurses once per level.
    static Id toObject(plist_t node);
    // An empty node for an object of another class (its container skips it); nullopt when the
    // value cannot be written at all: nesting beyond PropertyList::maxDepth, which also catches a
    // collection that contains itself.
    static std::optional<Node> toNode(const Id& value);
};

} // namespace ns
