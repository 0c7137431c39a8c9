#pragma once
// Property lists as the platform stores them (binary "bplist00" and XML), converted to and from
// Foundation objects with libplist: dictionaries, arrays, strings, numbers (booleans, integers,
// reals); dates and data are read as strings/none.
#include "objc/objc.h"

#include <string>

namespace ns {

using objc::Id;

class PropertyList {
public:
    static constexpr size_t maxFileSize = 1 << 20; // larger files are refused
    static constexpr int maxDepth = 64;            // deeper nesting is refused

    struct Result {
        Id value;          // none on error
        std::string error; // empty on success
    };
    // Parses binary or XML bytes. Never crashes on bad input: an error comes back instead.
    static Result parse(const std::string& bytes);
    // Reads a host file (not a device path).
    static Result readFile(const std::string& hostPath);
    // Serialises to binary (default) or XML. Objects of other classes are skipped.
    static std::string serialize(const Id& value, bool xml = false);
    // Writes atomically: temporary file beside the target, flushed to disk, renamed over it.
    static bool writeFileAtomically(const std::string& hostPath, const Id& value, bool xml = false);
};

} // namespace ns
