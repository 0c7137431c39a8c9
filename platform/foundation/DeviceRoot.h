#pragma once
// The device root. Every absolute path the deliverables use ("/Library/…", "/var/mobile/…",
// "/usr/bin/killall") is a path on the device and resolves under the root, the way a
// jailbreak's install prefix works. The root comes from the environment variable
// SIMDEVICE_ROOT (set for every process of a device) or from setRoot (tests).
#include <string>

namespace ns {

class DeviceRoot {
public:
    // The root directory, absolute and without a trailing slash; empty when none is set (paths
    // then resolve to themselves). Thread-safe.
    static std::string root();
    // Replaces the environment's root for this process; "" goes back to the environment's.
    // Thread-safe.
    static void setRoot(std::string root);
    // The host path of a device path, normalised ("//" and "." components drop out). A relative
    // path, or one with a ".." component anywhere, is refused: the result is empty. Callers
    // treat an empty result as "no such file". Symbolic links inside the root are the device
    // owner's and are followed as they are.
    static std::string resolve(const std::string& devicePath);
};

} // namespace ns
