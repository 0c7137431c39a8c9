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
    // treat an empty result as "no such file". Links on the device are followed as a process of
    // the device sees them, never off the device: the root is their "/" (an absolute link names
    // a path of the device) and ".." stops at the root, so the result has no link left on its way
    // and lies under the root. A last component that is missing keeps its name (a file to
    // create); one that is a link to nothing on the device is no file ("").
    static std::string resolve(const std::string& devicePath);
};

} // namespace ns
