#pragma once
// A bundle's strings table (Localizable.strings and other .strings files) in either of the
// platform's two forms:
//  - a property list (binary or XML) whose root is a dictionary; entries whose value is not a
//    string are left out;
//  - the text form, the OpenStep form of a dictionary of strings (see OpenStepReader): `"key" =
//    "value";` entries, optionally wrapped in one pair of braces; a value that is not a string
//    refuses the table. The text may be UTF-8 (with or without a byte-order mark) or UTF-16
//    with a byte-order mark; invalid sequences become U+FFFD.
// A table that does not parse is refused whole, as the platform refuses it: no partial tables.
#include <map>
#include <optional>
#include <string>

namespace ns {

class StringsFile {
public:
    static constexpr size_t maxFileSize = 1 << 20; // larger files are refused

    using Table = std::map<std::string, std::string>;
    struct Result {
        std::optional<Table> table; // empty on error
        std::string error;
    };
    static Result parse(const std::string& bytes);
    // Reads a host file (not a device path); a missing file is an error like any other.
    static Result readFile(const std::string& hostPath);
};

} // namespace ns
