#pragma once
// What a Mach-O file's header says it was built for. The phone's packages hold Mach-O binaries
// (arm64, arm64e, armv7 for older ones), which this device's loader cannot load; telling the
// user so beats the loader's own "invalid ELF header".
#include <string>

namespace ns {

class MachOHeader {
public:
    // "Mach-O arm64", "Mach-O universal (armv7, arm64)", "Mach-O x86_64"…; empty when the file
    // is no Mach-O (or cannot be read). Reads at most the header and the universal arch table.
    static std::string describe(const std::string& hostPath);
    // Whether the description names an architecture of the phone's (an ARM one).
    static bool isForThePhone(const std::string& description);
};

} // namespace ns
