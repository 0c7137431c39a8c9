#pragma once
// One simulated device, driven from outside its processes: made, booted, shut down and
// resprung, and asked or told through its processes' control sockets. What `simdevice` does once
// its command line is read (see SimDeviceCommand). Every failure throws std::runtime_error with
// one line that says what failed.
#include "DeviceInstaller.h"
#include "DeviceLayout.h"
#include "screen/ScreenConfig.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

class SimDevice {
public:
    // root: absolute and canonical.
    explicit SimDevice(std::string root) : root_(std::move(root)), layout_(root_) {}

    const std::string& root() const noexcept { return root_; }
    bool exists() const { return layout_.exists(); }
    bool booted() const;
    std::string systemVersion() const { return layout_.systemVersion(); }

    // Makes the device; there must be none at its root yet.
    void create(const DeviceOptions& options);

    struct Boot {
        bool wasBooted = false; // found running; nothing was started
        pid_t springBoard = 0;  // the home screen that answers
        std::string screen;     // one line: the screen's address, or why it is not served
    };
    // Boots the device unless it runs, and returns once its home screen answers (within
    // SIMDEVICE_BOOT_TIMEOUT seconds when set, else 90). A screen address applies only at boot:
    // given to a running device, it is an error. A boot that gives up stops what it started
    // before it throws, so the device is down again.
    Boot boot(const std::optional<screen::ScreenConfig>& screenConfig);
    // Whether the device was booted. Boots and shutdowns of one device, from any number of
    // simdevice processes, take turns: a shutdown during a boot waits for it, then shuts down.
    bool shutdown();
    // Restarts the home screen (by ending backboardd, as the settings pane's button does) and
    // returns the new home screen's pid once it answers.
    pid_t respring();
    // The device, its processes and what the loader put into each, the screen's address, whether
    // the home screen is in safe mode, the last crash and the device's model.
    nlohmann::json status();

    // The result of a request to a process of the booted device.
    nlohmann::json call(const std::string& process, const nlohmann::json& request);
    // Brings up the Settings app on the entry's pane and opens each row's pane in turn.
    nlohmann::json openSettings(const std::vector<std::string>& rows);

    // The device's processes that have written a log.
    std::vector<std::string> processesWithLogs() const;
    // Copies the named process's log to out. Only the device's own process names are taken.
    void writeLog(const std::string& process, std::ostream& out) const;
    // Runs the device's own defaults tool with args; its output goes to this process's standard
    // output, and its exit status is returned.
    int runDefaults(const std::vector<std::string>& args) const;

private:
    void requireBooted() const;
    pid_t waitForHomeScreen(pid_t previous);
    std::string screenAddress() const;
    void addCrashState(nlohmann::json& status, const nlohmann::json& processes) const;
    nlohmann::json modelDescription() const;

    std::string root_;
    DeviceLayout layout_;
};

} // namespace sim
