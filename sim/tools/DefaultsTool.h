#pragma once
// The device's `defaults` tool, a process of the device (root from SIMDEVICE_ROOT) that reads
// and changes preference domains through the platform's preference layer (cfprefs):
//
//   defaults read <domain> [<key>]          prints the domain, or the key's value, as JSON (dates
//                                           and data in the platform's text form:
//                                           "2027-01-03 13:05:00 +0000", "{length = 2, bytes = 0x0fbd}")
//   defaults write <domain> <key> <value>   value: -string S | -int[eger] N | -float F | -bool[ean] B |
//                                           -date D | -data HEX | a bare value: a property list
//                                           in the old text form if it opens one ("(a, b)",
//                                           "{ k = v; }", "<0fbd>"), else a string; or
//                                           -array V... | -array-add V... (appends) |
//                                           -dict K V... | -dict-add K V... (merges); their
//                                           elements are strings unless typed ("-int 3")
//   defaults delete <domain> [<key>]        removes the key, or every key of the domain
//
// Writes are synchronised before the tool ends, so every process that follows the domain sees
// them; a write that would make the domain unreadable is refused and changes nothing. Arguments
// must be UTF-8. Errors: one line on standard error, arguments quoted, exit status 1 (2 for a
// malformed command line). Warnings, such as an unreadable file kept aside, go to the device's
// log (/var/log/defaults.log), never to standard error.
#include <nlohmann/json.hpp>

#include "objc/objc.h"

#include <string>
#include <vector>

namespace sim {

class DefaultsTool {
public:
    static int main(int argc, char** argv);
    static int run(const std::vector<std::string>& args);

    // A property-list value as JSON (strings, numbers, booleans, arrays, dictionaries).
    static nlohmann::json toJson(const objc::Id& value);
    // Parses the value of `write`: the type flag and its text. Throws std::invalid_argument.
    static objc::Id parseValue(const std::string& type, const std::string& text);
    // Parses a value given without a type flag. Throws std::invalid_argument.
    static objc::Id parseUntypedValue(const std::string& text);
};

} // namespace sim
