#pragma once
// Loading a dynamic library by device path (dlopen), resolved under the device root.
#include <string>

namespace ns {

class DynamicLoader {
public:
    // dlopen of the resolved path with the given mode (e.g. RTLD_LAZY | RTLD_GLOBAL). Returns the
    // handle, or none when the path is refused or the library cannot be loaded. A loaded library
    // is never unloaded (it is opened with RTLD_NODELETE as well), so its classes and functions
    // stay valid for the life of the process. Thread-safe.
    static void* open(const std::string& devicePath, int mode);
    // Why the last open on this thread failed; empty after a success. A Mach-O file (a phone's
    // binary) is named as one: "<path> is built for the phone (Mach-O arm64), not for this device".
    static std::string lastError();
};

} // namespace ns
