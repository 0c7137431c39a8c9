#pragma once
// The OpenStep (old text) property-list form, which loader filters, Settings entries and strings
// tables in the wild mostly use:
//   { key = value; … }   dictionaries (the ';' after each entry is required; `key;` alone maps
//                        the key to itself, as in strings tables)
//   ( a, b, … )          arrays (a trailing comma is allowed)
//   <0fbd 7777>          data, hex digit pairs with white space anywhere between them
//   "text" or 'text'     quoted strings with escapes \a \b \f \n \r \t \v, \U or \u with four hex
//                        digits (surrogate pairs joined), octal \ooo (a byte of the NeXTSTEP
//                        character set, see NextStepEncoding.h), any other character escaped
//                        standing for itself
//   bare                 unquoted strings of letters, digits and _ $ + / : . -
// with // and /* */ comments. There are no numbers, booleans or dates: `1` and `YES` are strings.
// A file may also be a strings-style dictionary without the outer braces ("a" = "b";), and text
// holding only white space and comments is an empty dictionary. Errors name the line.
// Nesting and object count are bounded by PropertyList::maxDepth and maxObjects. Thread-safe.
#include "objc/objc.h"

#include <string>
#include <string_view>

namespace ns {

using objc::Id;

class OpenStepReader {
public:
    // None with a reason on error; the text is already decoded (see Utf8::decodeText).
    static Id read(std::u32string_view text, std::string& error);
    // Whether decoded text starting (after white space) with '<' is OpenStep data rather than
    // XML markup: '<' then only hex digits and white space up to '>'.
    static bool startsWithData(std::u32string_view text);
};

} // namespace ns
