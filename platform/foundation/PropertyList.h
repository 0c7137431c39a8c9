#pragma once
// Property lists as the platform reads them (binary "bplist00", XML in UTF-8, UTF-16 or a
// declared ISO Latin 1, and the OpenStep text form) and writes them (binary or XML), converted
// to and from Foundation objects:
// dictionaries, arrays, strings, numbers (booleans, integers, reals), data (ns::Data), dates
// (ns::Date) and archive UIDs (ns::KeyedArchiverUID), so that what is read is written back
// whole. Integers read as signed numbers, unsigned only above the signed range. Thread-safe.
#include "objc/objc.h"

#include <string>

namespace ns {

using objc::Id;

class PropertyList {
public:
    // Larger files are refused; a phone's largest layouts and domains stay far below it.
    static constexpr size_t maxFileSize = size_t(64) << 20;
    static constexpr int maxDepth = 64; // deeper nesting is refused
    // A list of more objects is refused, and so is a binary list that refers to one object from
    // so many places that it would expand to more: this, not the size, bounds the memory a read
    // takes (a 64 MiB file of short strings holds about as many).
    static constexpr size_t maxObjects = size_t(1) << 21;

    struct Result {
        Id value;          // none on error
        std::string error; // empty on success
        bool missing = false; // readFile only: the file does not exist (nothing is wrong with it)
    };
    // Parses binary, XML or OpenStep bytes. Never crashes on bad input: an error comes back instead.
    static Result parse(const std::string& bytes);
    // Reads a host file (not a device path).
    static Result readFile(const std::string& hostPath);
    // Serialises to binary (default) or XML. Objects of other classes are skipped. Empty, with
    // *error saying why when given, when the result could not be read back: the value is none
    // or of another class, or breaks a reader's limit (see PropertyListWriteCheck, whose checks
    // the binary form's encoder makes as it writes).
    static std::string serialize(const Id& value, bool xml = false, std::string* error = nullptr);
    // Writes atomically: a hidden temporary file beside the target, flushed to disk, renamed over
    // it, then the directory flushed. Keeps an existing file's mode (0644 for a new file). The
    // directory must exist. False, with the target untouched and *error saying why when given,
    // on any failure, including a value that serialize refuses.
    static bool writeFileAtomically(const std::string& hostPath, const Id& value, bool xml = false,
                                    std::string* error = nullptr);
    // Writes the bytes of a property list made elsewhere (serialize, BinaryPropertyListEncoder)
    // as writeFileAtomically does, with the same durability and mode.
    static bool writeBytesAtomically(const std::string& hostPath, const std::string& bytes,
                                     std::string* error = nullptr);
};

} // namespace ns
