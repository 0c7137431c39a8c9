#pragma once
// The device root. Every absolute path the deliverables use ("/Library/…", "/var/mobile/…",
// "/usr/bin/killall") is a path on the device and resolves under the root, the way a
// jailbreak's install prefix works. The root comes from the environment variable
// SIMDEVICE_ROOT (set for every process of a device) or from setRoot (tests).
#include <string>

namespace ns {

class Device {
public:
    // The root directory; empty when none is set (paths then resolve to themselves).
    static std::string root();
    static void setRoot(std::string root);
    // The host path of a device path. A path that would leave the root (".." components) is
    // refused: the result is empty.
    static std::string resolve(const std::string& devicePath);
};

} // namespace ns
