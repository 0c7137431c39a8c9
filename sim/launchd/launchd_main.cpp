// The device's launchd (see Launchd.h); started detached by `simdevice boot`.
#include "Launchd.h"
#include "sim/device/Log.h"

#include <cstdlib>
#include <string>

// Refuses an unset, empty or relative root before a layout is built from it. Both refusals return
// 2, while run returns 1 when it cannot take the lock.
int main() {
    sim::Log::setProcessName("launchd");
    const char* root = std::getenv("SIMDEVICE_ROOT");
    if (!root || root[0] != '/') {
        sim::Log::line("not on a device: SIMDEVICE_ROOT must name the device's root directory");
        return 2;
    }
    sim::DeviceLayout layout(root);
    if (!layout.exists()) {
        sim::Log::line(std::string(root) + " is no device root");
        return 2;
    }
    return sim::Launchd(layout).run();
}
