#pragma once
// What the running backboardd says about its screen server, in the device's
// /var/run/screen-address.json: {"pid", "url"} once it listens, or {"pid", "error"} when it could
// not. `simdevice boot` waits for the announcement of the backboardd it started and prints the
// address. A stale file (another pid) is ignored by readers.
#include "sim/device/DeviceLayout.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace screen {

struct ScreenAddress {
    pid_t pid = 0;
    std::string url;   // "http://127.0.0.1:8420/", empty when serving failed
    std::string error; // why serving failed, empty when it listens

    static std::string file(const sim::DeviceLayout& layout) { return layout.path("/var/run/screen-address.json"); }
    // Written atomically; failures are ignored (the server serves all the same).
    static void announce(const sim::DeviceLayout& layout, const ScreenAddress& address);
    // The announcement of pid, or none when the file is absent, unreadable or another pid's.
    static std::optional<ScreenAddress> of(const sim::DeviceLayout& layout, pid_t pid);
};

} // namespace screen
