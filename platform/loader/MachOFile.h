#pragma once
// Recognises a library built for the phone: a Mach-O file (thin, or a fat file of several
// architectures), which this device's dynamic loader cannot load. The loader refuses such a file
// by name, as a phone refuses a library of another architecture, instead of passing on the
// dynamic loader's "invalid ELF header".
#include <optional>
#include <string>

namespace loader {

class MachOFile {
public:
    // The architectures a Mach-O file at hostPath is built for ("arm64", "arm64e, armv7"), or none
    // when the file is not Mach-O (or cannot be read). Reads only the file's first bytes.
    static std::optional<std::string> architectures(const std::string& hostPath);
    // The same for the file's first bytes.
    static std::optional<std::string> architectures(const unsigned char* bytes, size_t size);
};

} // namespace loader
