#pragma once
// Property lists as the platform stores them (binary "bplist00" and XML), converted to and from
// Foundation objects with libplist: dictionaries, arrays, strings, numbers (booleans, integers,
// reals); dates are read as ISO 8601 text ("2021-05-04T12:00:00Z"), data and UIDs are skipped.
// Integers read as signed numbers, unsigned only above the signed range. Thread-safe.
#include "objc/objc.h"

#include <string>

namespace ns {

using objc::Id;

class PropertyList {
public:
    static constexpr size_t maxFileSize = 1 << 20; // larger files are refused
    static constexpr int maxDepth = 64;            // deeper nesting is refused
    // A binary list may refer to one object from many places; one that would expand to more
    // objects than this is refused (no file within maxFileSize needs more without sharing).
    static constexpr size_t maxObjects = 1 << 18;

    struct Result {
        Id value;          // none on error
        std::string error; // empty on success
        bool missing = false; // readFile only: the file does not exist (nothing is wrong with it)
    };
    // Parses binary or XML bytes. Never crashes on bad input: an error comes back instead.
    static Result parse(const std::string& bytes);
    // Reads a host file (not a device path).
    static Result readFile(const std::string& hostPath);
    // Serialises to binary (default) or XML. Objects of other classes are skipped. Empty, with
    // *error saying why when given, when the result could not be read back: the value is none
    // or of another class, or breaks a reader's limit (see PropertyListWriteCheck).
    static std::string serialize(const Id& value, bool xml = false, std::string* error = nullptr);
    // Writes atomically: a hidden temporary file beside the target, flushed to disk, renamed over
    // it, then the directory flushed. Keeps an existing file's mode (0644 for a new file). The
    // directory must exist. False, with the target untouched and *error saying why when given,
    // on any failure, including a value that serialize refuses.
    static bool writeFileAtomically(const std::string& hostPath, const Id& value, bool xml = false,
                                    std::string* error = nullptr);
};

} // namespace ns
