#pragma once
// What a Mach-O file's header says it was built for. The phone's packages hold Mach-O binaries
// (arm64, arm64e, armv7 for older ones; thin, or universal files of several architectures), which
// this device's loader cannot load; telling the user so beats the loader's own "invalid ELF
// header". The dynamic loader and the injection loader both refuse such a file in these words.
#include <cstddef>
#include <string>

namespace ns {

class MachOHeader {
public:
    // "Mach-O arm64", "Mach-O universal (armv7, arm64)", "Mach-O x86_64"…; empty when the file
    // is no Mach-O (or cannot be read). Reads at most the header and the universal arch table.
    static std::string describe(const std::string& hostPath);
    // The same for a file's first bytes.
    static std::string describe(const unsigned char* bytes, size_t size);
    // Whether the description names an architecture of the phone's (an ARM one).
    static bool isForThePhone(const std::string& description);
    // Why this device cannot load the file: "built for the phone (Mach-O arm64), not for this
    // device", or "built for another system (Mach-O x86_64), …"; empty when it is no Mach-O.
    static std::string whyNotLoadable(const std::string& hostPath);
};

} // namespace ns
