#pragma once
// The screen as backboardd serves it: the address chosen at boot (ScreenConfig), the device's
// processes reached through their control sockets, the page's assets from this build. start()
// binds and announces the address (or the reason it could not) in ScreenAddress, so that
// `simdevice boot` can print it; a port picked freely is saved back into the configuration, so
// the next backboardd of this boot (after a respring) serves the same address.
//
// Construct and start on backboardd's main thread after DeviceProcess (its signal mask is then
// inherited by the server's threads); stop before the process ends.
#include "ControlLink.h"
#include "DeviceWatch.h"
#include "ScreenServer.h"
#include "ScreenSession.h"

#include "sim/device/DeviceLayout.h"

#include <memory>

namespace screen {

class ScreenService {
public:
    ScreenService(const sim::DeviceLayout& layout, std::string assetDir);
    ~ScreenService();

    // False when the screen cannot be served; the reason is logged and announced. The process
    // goes on without a screen.
    bool start();
    void stop();
    // The control command `event` {event}: the event applied as if the page sent it; its result
    // with the display afterwards. Throws (an error reply) for a bad or refused event.
    nlohmann::json input(const nlohmann::json& request);

private:
    static void allowConnections();
    static size_t connectionRoom();

    sim::DeviceLayout layout_;
    std::string assetDir_;
    ControlLink link_;
    ScreenSession session_;
    DeviceWatch watch_;
    std::unique_ptr<ScreenServer> server_;
};

} // namespace screen
