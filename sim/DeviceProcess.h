#pragma once
// What every long-running process of the device shares: it runs under a device root (from
// SIMDEVICE_ROOT), logs to standard error (its log file, set up by launchd), serves a control
// socket at the device's /var/run/<name>.sock from its main run loop, and ends on SIGTERM,
// SIGINT or SIGHUP by leaving the run loop.
//
// Construct it first thing in main(), before any thread starts: it blocks the ending signals so
// that they arrive through the run loop and no other thread takes them.
#include "ControlServer.h"
#include "DeviceLayout.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace sim {

class DeviceProcess {
public:
    explicit DeviceProcess(std::string name);

    // False (with a logged reason) when the process does not run on a device.
    bool onDevice() const noexcept { return layout_ != nullptr; }
    const DeviceLayout& layout() const { return *layout_; }
    const std::string& name() const noexcept { return name_; }

    // Adds the object's members to what `status` answers (the loader's record of this process).
    void setStatusReport(std::function<nlohmann::json()> report) { report_ = std::move(report); }
    // Adds a control command; allowed until run().
    void on(const std::string& command, ControlServer::Handler handler);

    // Opens the control socket and runs the main run loop until an ending signal; returns the
    // exit status. Every device process answers ping and status (see ControlProtocol), status with
    // the members of the status report too.
    int run();

private:
    std::string name_;
    std::unique_ptr<DeviceLayout> layout_;
    std::function<nlohmann::json()> report_;
    std::vector<std::pair<std::string, ControlServer::Handler>> commands_;
    int signalFd_ = -1;
};

} // namespace sim
