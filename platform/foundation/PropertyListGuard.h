#pragma once
// What a property list's bytes pass before libplist parses them. libplist's parsers recurse once
// per nesting level, its binary parser expands an object each time it is referenced, it stops the
// process on a NUL in a key or string, and its XML reader differs from the platform's (octal
// integers, no byte-order mark); so binary bytes are checked, and XML is rewritten into the plain
// form libplist reads as the platform reads the original, or refused with a reason. Thread-safe.
#include <string>
#include <string_view>

namespace ns {

class PropertyListGuard {
public:
    // Whether the bytes claim the binary form ("bplist00").
    static bool isBinary(const std::string& bytes) noexcept;
    // Empty when libplist may parse the binary bytes; otherwise why not: larger than
    // PropertyList::maxFileSize, nested beyond PropertyList::maxDepth, expanding to more than
    // PropertyList::maxObjects objects or referring to itself, a NUL in a string, bad offsets.
    static std::string checkBinary(const std::string& bytes);
    // XML text (UTF-8, any byte-order mark already removed) rewritten into `out` with the same
    // meaning: comments, processing instructions and the DOCTYPE dropped (markup inside them is
    // theirs), CDATA turned into escaped text, attributes dropped, integers in plain decimal,
    // <true></true> as <true/>. Empty on success; otherwise why the list is not valid (a tag of
    // no property list, mismatched or unclosed tags, a bad integer, text between elements, a NUL,
    // nesting or object count beyond the limits), with the line.
    static std::string prepareXml(std::string_view utf8, std::string& out);
};

} // namespace ns
