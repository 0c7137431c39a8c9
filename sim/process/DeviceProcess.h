#pragma once
// What every long-running process of the device shares: it runs under a device root (from
// SIMDEVICE_ROOT), logs to standard error (its log file, set up by launchd), serves a control
// socket at the device's /var/run/<name>.sock from its main run loop, and ends on SIGTERM,
// SIGINT or SIGHUP by leaving the run loop.
//
// Construct it first thing in main(), before any thread starts: it blocks the ending signals so
// that they arrive through the run loop and no other thread takes them.
#include "sim/control/ControlServer.h"
#include "sim/device/DeviceLayout.h"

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
    // Lets the device's screen follow what this process shows without asking it again and again:
    // each time the main run loop is about to sleep, `changed` is asked whether what the process
    // shows differs from the last time, and when it does the screen is notified
    // (ControlProtocol::screenChanged). Also notified once when the process starts serving and
    // when it ends. Nothing runs while nothing happens. Set before run().
    void reportChanges(std::function<bool()> changed) { changed_ = std::move(changed); }
    // Adds a control command; allowed until run().
    void on(const std::string& command, ControlServer::Handler handler);
    void onText(const std::string& command, ControlServer::TextHandler handler);

    // Opens the control socket, posts ControlProtocol::processReady and runs the main run loop
    // until an ending signal; returns the exit status. Every device process answers ping and
    // status (see ControlProtocol), status with the members of the status report too.
    int run();

private:
    std::string name_;
    std::unique_ptr<DeviceLayout> layout_;
    std::function<nlohmann::json()> report_;
    std::function<bool()> changed_;
    std::vector<std::pair<std::string, ControlServer::Handler>> commands_;
    std::vector<std::pair<std::string, ControlServer::TextHandler>> textCommands_;
    int signalFd_ = -1;
};

} // namespace sim
