#pragma once
// The checks a property list's bytes pass before libplist parses them. libplist's parsers recurse
// once per nesting level, its binary parser expands an object each time it is referenced, and it
// stops the process on a NUL in a key or string; so bytes it would choke on, or read in a way
// another reader would not, are refused here with a reason instead. Thread-safe.
#include <string>

namespace ns {

class PropertyListGuard {
public:
    // Whether the bytes claim the binary form ("bplist00"); anything else is read as XML.
    static bool isBinary(const std::string& bytes) noexcept;
    // Empty when libplist may parse the bytes; otherwise why not: empty input, larger than
    // PropertyList::maxFileSize, nested beyond PropertyList::maxDepth, a binary list expanding
    // to more than PropertyList::maxObjects or referring to itself, a NUL character, or markup
    // that is malformed or ambiguous.
    static std::string check(const std::string& bytes);
};

} // namespace ns
