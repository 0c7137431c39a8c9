#pragma once
// Starting the Settings app, as the home screen does when its icon is tapped: the device's
// Preferences process, a child of the calling process (the home screen) that ends with it, so
// a respring or a shutdown closes the Settings app too, as on the platform. The launcher writes
// the app's pid file (removed again when the app ends) and reaps it.
#include "sim/device/DeviceLayout.h"

#include <string>
#include <sys/types.h>

namespace sim {

class SettingsLauncher {
public:
    // The running Settings app's pid, or the pid of one started now. Throws std::runtime_error
    // when it cannot be started. Main thread.
    static pid_t launch(const DeviceLayout& layout);
};

} // namespace sim
